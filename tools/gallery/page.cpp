/*
 * Turns a JSON report into one HTML page. WritePage reads and checks the report, then passes each
 * program entry through ProgramFiles, which loads the pictures to embed and checks the names to
 * link. Only when every entry has passed is the page put together in memory and written, so a
 * refused name leaves the output file untouched. A picture that is not there is no error: it
 * becomes null in the page's data.
 */
#include "tools/gallery/page.h"

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/atomic_file.h"
#include "runtime/quote.h"
#include "tools/gallery/bounded_json.h"
#include "tools/gallery/path_guard.h"
#include "tools/gallery/script_json.h"

namespace gallery {
namespace {

constexpr size_t kReportCap = size_t(64) << 20;
// The limit is for one picture, not for the sum of them.
constexpr size_t kPictureCap = size_t(16) << 20;
constexpr int kMaxNesting = 64;  // a gallery report nests five deep

// Packs three bytes into 24 bits and cuts them into four 6-bit digits, with '=' for digits that
// have no input. The single byte "M" (0x4D) gives 19 and 16, so "TQ==".
std::string Base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Without the cast to uint8_t a byte from 0x80 up could be sign-extended where char is signed,
    // and spoil the bits above it.
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// Treats a non-object, an absent key and a JSON null alike, so callers need one test. The pointer
// leads into the object and is good only while that lives unchanged.
const nlohmann::json* Field(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A value of another type also gives the empty string, so a program whose name is a number counts
// as having no name.
std::string StringField(const nlohmann::json& object, const char* key) {
  const nlohmann::json* f = Field(object, key);
  return f && f->is_string() ? f->get<std::string>() : std::string();
}

// One line naming the report, the program and the field, the value quoted.
bool Refuse(const std::string& reportPath, const std::string& program, const std::string& field,
            const std::string& value, const std::string& why) {
  // The result is always false, which lets the checks below report and fail in one return
  // statement.
  std::fprintf(stderr, "textways-gallery: %s: program %s, \"%s\": %s %s\n", tw::Quoted(reportPath).c_str(),
               tw::Quoted(program).c_str(), field.c_str(), tw::Quoted(value).c_str(), why.c_str());
  return false;
}

// The files a program's entry names. Those the page embeds are read here; those it links are only
// checked, and may be missing.
class ProgramFiles {
 public:
  ProgramFiles(const std::string& dir, const std::string& reportPath, const nlohmann::json& program)
      : dir_(dir), reportPath_(reportPath), program_(program), name_(StringField(program, "name")) {}

  // A picture as a data: URI (null when the report names none or the file is not there).
  bool Embedded(const char* field, const std::string& file, nlohmann::json* uri) const {
    *uri = nullptr;
    // An empty name is how Named reports an absent field, so it means no picture and not a bad
    // path.
    if (file.empty()) return true;
    std::string bytes, why;
    switch (ReadInside(dir_, file, kPictureCap, &bytes, &why)) {
      case PathCheck::Missing: return true;
      case PathCheck::Refused: return Refuse(reportPath_, name_, field, file, why);
      // The bytes are labelled PNG without being looked at.
      case PathCheck::Inside: *uri = "data:image/png;base64," + Base64(bytes); return true;
    }
    return true;
  }

  // A field the page turns into a link or an image: absent, null, or a file name of the folder.
  bool Linked(const char* field) const {
    const nlohmann::json* f = Field(program_, field);
    if (!f) return true;
    // The replace handler keeps dump from throwing on invalid UTF-8, so the message can still be
    // printed.
    if (!f->is_string()) return Refuse(reportPath_, name_, field, f->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "is not a file name");
    std::string why;
    return CheckInside(dir_, f->get<std::string>(), &why) != PathCheck::Refused ||
           Refuse(reportPath_, name_, field, f->get<std::string>(), why);
  }

  // A field naming a file that is embedded: absent, null, or a string.
  bool Named(const nlohmann::json& object, const char* field, std::string* file) const {
    // The object is a parameter because some names sit in nested objects such as quality, while
    // the message still names the program.
    const nlohmann::json* f = Field(object, field);
    if (f && !f->is_string()) return Refuse(reportPath_, name_, field, f->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "is not a file name");
    *file = f ? f->get<std::string>() : std::string();
    return true;
  }

  const std::string& Name() const { return name_; }

 private:
  // These three refer to the caller's objects, so the strings and the report must outlive this one
  // and the report must not change meanwhile. The name is a copy.
  const std::string& dir_;
  const std::string& reportPath_;
  const nlohmann::json& program_;
  const std::string name_;
};

}  // namespace

PageResult WritePage(const std::string& outDir, const std::string& reportPath, const std::string& htmlPath) {
  std::string text, why;
  nlohmann::json report;
  const PathCheck read = ReadRegularFile(reportPath, kReportCap, &text, &why);
  // ReadRegularFile leaves why unset for a missing file, so the reason is supplied here.
  if (read == PathCheck::Missing) why = "does not exist";
  if (read != PathCheck::Inside) {
    std::fprintf(stderr, "textways-gallery: %s %s\n", tw::Quoted(reportPath).c_str(), why.c_str());
    return PageResult::Refused;
  }
  // The order matters: contains needs an object, and report["programs"] would insert a null entry
  // if the key had not been found first.
  if (!ParseBounded(text, kMaxNesting, &report, &why) || !report.is_object() || !report.contains("programs") ||
      !report["programs"].is_array()) {
    if (why.empty()) why = "it has no list of programs";
    std::fprintf(stderr, "textways-gallery: %s is not a gallery report: %s\n", tw::Quoted(reportPath).c_str(), why.c_str());
    return PageResult::Refused;
  }
  // Crops by program; the reference is <name>-reference.png unless the report names another file.
  nlohmann::json pixels = nlohmann::json::object();
  // An entry that is not an object is not refused: Field finds nothing in it, so its name and file
  // names come out empty.
  for (const nlohmann::json& p : report["programs"]) {
    const ProgramFiles files(outDir, reportPath, p);
    std::string crop, reference;
    if (!files.Named(p, "crop", &crop) || !files.Named(p, "referencePicture", &reference))
      return PageResult::Refused;
    // The reference is looked for in three places: referencePicture, then quality.reference, then
    // the name built from the program's own.
    if (reference.empty()) {
      const nlohmann::json* quality = Field(p, "quality");
      if (quality && quality->is_object() && !files.Named(*quality, "reference", &reference)) return PageResult::Refused;
    }
    const bool named = !reference.empty();
    // A program name that makes no plain path, such as one with a space, just goes without a
    // reference. Passing it on would have the whole page refused for a file the report never
    // named.
    if (!named && IsPlainRelativePath(files.Name() + "-reference.png")) reference = files.Name() + "-reference.png";
    nlohmann::json cropUri, referenceUri;
    // When the file name was built from the program's name, a refusal blames the "name" field, as
    // that is what the report holds.
    if (!files.Embedded("crop", crop, &cropUri) ||
        !files.Embedded(named ? "referencePicture" : "name", reference, &referenceUri))
      return PageResult::Refused;
    // These stay files beside the page, so only their names are checked and nothing is read. The
    // page gets them from the embedded report.
    for (const char* linked : {"picture", "spacePicture", "wireframePicture", "trace"})
      if (!files.Linked(linked)) return PageResult::Refused;
    std::string second;
    const nlohmann::json* quality = Field(p, "quality");
    const nlohmann::json* secondQuality = quality && quality->is_object() ? Field(*quality, "second") : nullptr;
    if (secondQuality && secondQuality->is_object() && !files.Named(*secondQuality, "reference", &second))
      return PageResult::Refused;
    nlohmann::json secondUri;
    if (!files.Embedded("quality.second.reference", second, &secondUri)) return PageResult::Refused;
    // Keyed by name, so a later entry with the same name replaces the earlier one. The three keys
    // are there for every program, null where there is no picture.
    pixels[files.Name()] = {{"crop", cropUri}, {"reference", referenceUri}, {"second", secondUri}};
  }
  // The two JSON blocks and the page element come before the last script, so they are already in
  // the document when it runs. Their type keeps the browser from executing them.
  const std::string page =
      std::string("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width\">\n<title>textways gallery</title>\n"
                  // Installed first, so that an error in the page's own script is caught and shown.
                  "<script>window.pageErrors=[];addEventListener('error',function(e){pageErrors.push(String(e.message||e));},true);"
                  "addEventListener('unhandledrejection',function(e){pageErrors.push('unhandled: '+e.reason);});"
                  "(function(){var f=console.error;console.error=function(){pageErrors.push([].join.call(arguments,' '));"
                  "return f.apply(console,arguments);};})();</script>\n<style>\n") +
      kPageStyle + "</style>\n</head><body>\n<script type=\"application/json\" id=\"report\">" + ScriptJson(report) +
      "</script>\n<script type=\"application/json\" id=\"pixels\">" + ScriptJson(pixels) +
      "</script>\n<noscript>This page draws its tables and charts with a script; "
      "the figures are in report.json beside it.</noscript>\n<div id=\"page\"></div>\n<script>\n" +
      kPageScript + "</script>\n</body></html>\n";
  std::string error;
  // Nothing is refused past this point; the only failure left is the write itself.
  if (!tw::files::WriteWholeFile(htmlPath, page, &error)) {
    std::fprintf(stderr, "textways-gallery: %s: %s\n", tw::Quoted(htmlPath).c_str(), error.c_str());
    return PageResult::NotWritten;
  }
  return PageResult::Written;
}

}  // namespace gallery
