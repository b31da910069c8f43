// index.html: the report as one static page that works from the file system. The report and the
// text crops (with their FreeType references) are embedded, the crops as data: URIs so that the
// page's script may read their pixels; window pictures are files beside the page.
#pragma once

#include <string>

namespace gallery {

extern const char kPageStyle[];
extern const char kPageScript[];

// Reads `reportPath` (report.json) and the pictures it names in `outDir`, writes `htmlPath`.
// Returns false, with a line on stderr, when the report cannot be read or the page not written.
bool WritePage(const std::string& outDir, const std::string& reportPath, const std::string& htmlPath);

}  // namespace gallery
