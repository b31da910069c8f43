/*
 * Turns a command line into what a text family needs to draw: SplitCommandLine cuts it into
 * arguments, ParseJob fills a FamilyJob from them, ReadTextLines loads the named text and JobFont
 * scales the font to the screen. Where a step can fail it returns false with the reason in *error,
 * and its output may by then be partly filled. Nothing is kept between calls except the private
 * font that JobFont registers in the process.
 */
#include "tools/gallery/family_job.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace families {

bool ParseJob(const std::vector<std::string>& args, FamilyJob* job, std::string* error) {
  if (args.empty()) {
    *error = "no family named";
    return false;
  }
  job->family = args[0];
  auto number = [&](const std::string& flag, const std::string& text, int low, int high, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // "16px" fails on *end. Empty text needs its own test, because strtol then leaves end on the
    // terminator. A number too big for long is saturated by strtol and so fails the range check.
    if (text.empty() || *end || v < low || v > high) {
      *error = flag + ": bad value '" + text + "' (" + std::to_string(low) + " to " + std::to_string(high) + ")";
      return false;
    }
    *out = int(v);
    return true;
  };
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Settled before a branch reads args[++i], so a flag in last place cannot read past the list.
    const bool hasValue = i + 1 < args.size();
    if (a == "--italic") {
      job->italic = true;
    } else if (!hasValue) {
      *error = "unknown or incomplete argument '" + a + "'";
      return false;
    } else if (a == "--text-file") {
      job->textFile = args[++i];
    } else if (a == "--font-file") {
      job->fontFile = args[++i];
    } else if (a == "--font") {
      const std::string& name = args[++i];
      const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), int(name.size()), nullptr, 0);
      // The count is 0 for an empty name or invalid UTF-8. LF_FACESIZE includes the terminator, so
      // 31 units is the longest name accepted.
      if (n <= 0 || n >= LF_FACESIZE) {
        *error = "--font: not a face name";
        return false;
      }
      job->face.resize(size_t(n));
      MultiByteToWideChar(CP_UTF8, 0, name.data(), int(name.size()), reinterpret_cast<LPWSTR>(job->face.data()), n);
    } else if (a == "--size") {
      if (!number(a, args[++i], 4, 400, &job->sizePixels)) return false;
    } else if (a == "--weight") {
      if (!number(a, args[++i], 1, 1000, &job->weight)) return false;
    } else {
      *error = "unknown argument '" + a + "'";
      return false;
    }
  }
  return true;
}

std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> args;
  const char* p = line ? line : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return args;
    std::string arg;
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
      size_t slashes = 0;
      while (*p == '\\') ++slashes, ++p;
      if (*p == '"') {
        // Three backslashes and a quote give one backslash and a literal quote; two and a quote
        // give one backslash, and the quote opens or closes a group.
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else {
          quoted = !quoted;
        }
        continue;
      }
      arg.append(slashes, '\\');
      // Backslashes ended the line: leave before the loop's ++p steps over the terminator.
      if (!*p) break;
      if (!quoted && (*p == ' ' || *p == '\t')) break;
      arg += *p;
    }
    args.push_back(arg);
    if (!*p) return args;
  }
}

bool ReadTextLines(const std::string& path, std::vector<std::u16string>* lines, std::string* error) {
  constexpr long kMostBytes = 1 << 20;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = "cannot open the text file '" + path + "'";
    return false;
  }
  std::string bytes;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && long(bytes.size()) <= kMostBytes) bytes.append(chunk, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // Reading stops within one chunk of passing the limit, so a huge file is refused without being
  // loaded whole.
  if (failed || long(bytes.size()) > kMostBytes) {
    *error = failed ? "cannot read the text file" : "the text file is larger than 1 MiB";
    return false;
  }
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  lines->clear();
  if (bytes.empty()) return true;
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
  if (units <= 0) {
    *error = "the text file is not UTF-8";
    return false;
  }
  std::u16string text(size_t(units), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), reinterpret_cast<LPWSTR>(text.data()), units);
  size_t start = 0;
  // With <=, text ending in a newline yields one last empty line: "a\r\nb\n" gives "a", "b" and
  // "", and the loop below drops the "". Blank lines at the start or between others stay.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines->push_back(line);
    start = end + 1;
  }
  while (!lines->empty() && lines->back().empty()) lines->pop_back();
  return true;
}

bool JobFont(const FamilyJob& job, FamilyFont* font, std::string* error) {
  if (!job.fontFile.empty()) {
    std::u16string path(job.fontFile.size() + 1, u'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, job.fontFile.c_str(), -1, reinterpret_cast<LPWSTR>(path.data()),
                                      int(path.size()));
    if (n <= 0 || AddFontResourceExW(reinterpret_cast<LPCWSTR>(path.c_str()), FR_PRIVATE, nullptr) == 0) {
      *error = "the font file '" + job.fontFile + "' adds no face";
      return false;
    }
  }
  font->face = job.face;
  font->weight = job.weight;
  font->italic = job.italic;
  HDC screen = GetDC(nullptr);
  // At 120 pixels per inch a size of 16 becomes 16 * 120 / 96 = 20.
  font->emPixels = MulDiv(job.sizePixels, GetDeviceCaps(screen, LOGPIXELSY), 96);
  ReleaseDC(nullptr, screen);
  return true;
}

}  // namespace families
