/*
 * Runs Chromium headless on one page through the shell and gives back its wait status, the DOM it
 * dumped and its log. FindChromium finds an executable, or returns an empty string, and
 * OpenHeadless builds the command, whose output goes to temporary files that are read once the
 * shell returns. UnescapeHtml turns escaped text from such a dump back into plain characters.
 */
#include "tests/support/browser.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/support/program_run.h"

namespace tw::test {

namespace fs = std::filesystem;

namespace {

// An inner quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string FindChromium() {
  if (const char* set = std::getenv("CHROMIUM"); set && *set) return set;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    for (const char* name : {"chromium", "chromium-browser"})
      if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
  return "";
}

Browser OpenHeadless(const std::string& chromium, const std::string& url, const std::string& tag) {
  const std::string profile = TempPath("chromium-profile-" + tag);
  fs::create_directories(profile);
  const std::string dom = TempPath(tag + ".dom"), log = TempPath(tag + ".log");
  std::string command = "timeout 120 " + Quote(chromium) +
                        " --headless --disable-gpu --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --user-data-dir=" + Quote(profile);
  if (geteuid() == 0) command += " --no-sandbox";  // Chromium refuses to run as root inside its sandbox
  command += " --window-size=1400,900 --virtual-time-budget=10000 --enable-logging=stderr --v=0 --dump-dom " +
             Quote(url) + " > " + Quote(dom) + " 2> " + Quote(log);
  Browser b;
  // This is the raw wait status, not the exit code: when `timeout` ends the browser it exits with
  // 124, which reads here as 31744.
  b.status = std::system(command.c_str());
  b.dom = ReadFile(dom);
  b.log = ReadFile(log);
  return b;
}

std::string UnescapeHtml(std::string s) {
  // `&amp;` comes last so that text is unescaped only once: `&amp;lt;` becomes `&lt;`, not `<`.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

}  // namespace tw::test
