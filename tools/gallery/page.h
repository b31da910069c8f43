// index.html: the report as one static page that works from the file system. The report and the
// text crops (with their FreeType references) are embedded, the crops as data: URIs so that the
// page's script may read their pixels; window pictures are files beside the page.
//
// The report is input like any other: every file name in it must be a relative path inside the
// page's folder (path_guard.h), pictures read from it regular files of bounded size, its nesting
// bounded; its strings reach the page only inside script elements, escaped for them (script_json.h),
// and the page's script puts them into the document as text and attribute values only.
#pragma once

#include <string>

namespace gallery {

extern const char kPageStyle[];
extern const char kPageScript[];

enum class PageResult {
  Written,
  Refused,     // the report is not a gallery report, or names a file it may not (nothing written)
  NotWritten,  // the page could not be written (the previous page, if any, is untouched)
};

// Reads `reportPath` (report.json) and the pictures it names in `outDir`, writes `htmlPath` whole
// or not at all. Anything but Written comes with one line on stderr naming the file and the reason.
PageResult WritePage(const std::string& outDir, const std::string& reportPath, const std::string& htmlPath);

}  // namespace gallery
