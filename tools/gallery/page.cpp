#include "tools/gallery/page.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace gallery {
namespace {

bool ReadFile(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return static_cast<bool>(in);
}

std::string Base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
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

// The picture as a data: URI, or null when the report names none or the file is not there.
nlohmann::json Embedded(const fs::path& dir, const std::string& file) {
  std::string bytes;
  if (file.empty() || !ReadFile(dir / file, &bytes)) return nullptr;
  return "data:image/png;base64," + Base64(bytes);
}

std::string StringField(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// JSON inside <script>: "</" would end the element, so it is written "<\/".
std::string ScriptSafe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    out += json[i];
    if (json[i] == '<' && i + 1 < json.size() && json[i + 1] == '/') out += '\\';
  }
  return out;
}

// The reference in the second FreeType rendering mode, when the report names one.
std::string SecondReference(const nlohmann::json& program) {
  auto q = program.find("quality");
  if (q == program.end() || !q->is_object()) return "";
  auto second = q->find("second");
  return second != q->end() && second->is_object() ? StringField(*second, "reference") : std::string();
}

}  // namespace

bool WritePage(const std::string& outDir, const std::string& reportPath, const std::string& htmlPath) {
  std::string text;
  nlohmann::json report;
  if (!ReadFile(reportPath, &text) || (report = nlohmann::json::parse(text, nullptr, false)).is_discarded() ||
      !report.contains("programs") || !report["programs"].is_array()) {
    std::fprintf(stderr, "textways-gallery: %s is not a gallery report\n", reportPath.c_str());
    return false;
  }
  // Crops by program; the reference is <name>-reference.png unless the report names another file.
  nlohmann::json pixels = nlohmann::json::object();
  for (const nlohmann::json& p : report["programs"]) {
    const std::string name = StringField(p, "name");
    std::string reference = StringField(p, "referencePicture");
    if (reference.empty() && p.contains("quality") && p["quality"].is_object())
      reference = StringField(p["quality"], "reference");
    if (reference.empty()) reference = name + "-reference.png";
    pixels[name] = {{"crop", Embedded(outDir, StringField(p, "crop"))}, {"reference", Embedded(outDir, reference)},
                    {"second", Embedded(outDir, SecondReference(p))}};
  }
  std::ofstream out(htmlPath);
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width\">\n<title>textways gallery</title>\n"
         // Installed first, so that an error in the page's own script is caught and shown.
         "<script>window.pageErrors=[];addEventListener('error',function(e){pageErrors.push(String(e.message||e));},true);"
         "addEventListener('unhandledrejection',function(e){pageErrors.push('unhandled: '+e.reason);});"
         "(function(){var f=console.error;console.error=function(){pageErrors.push([].join.call(arguments,' '));"
         "return f.apply(console,arguments);};})();</script>\n<style>\n"
      << kPageStyle << "</style>\n</head><body>\n<script type=\"application/json\" id=\"report\">"
      << ScriptSafe(report.dump()) << "</script>\n<script type=\"application/json\" id=\"pixels\">"
      << ScriptSafe(pixels.dump()) << "</script>\n<noscript>This page draws its tables and charts with a script; "
      << "the figures are in report.json beside it.</noscript>\n<div id=\"page\"></div>\n<script>\n"
      << kPageScript << "</script>\n</body></html>\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "textways-gallery: cannot write %s\n", htmlPath.c_str());
    return false;
  }
  return true;
}

}  // namespace gallery
