// Opens a page in headless Chromium as a reader would, for the tests of the gallery's pages.
#pragma once

#include <string>

namespace tw::test {

// CHROMIUM names the browser; otherwise chromium or chromium-browser on PATH; empty when none.
std::string FindChromium();

struct Browser {
  std::string dom, log;  // the page's DOM once it settled, and the browser's log
  int status = -1;       // std::system's status
};

// Opens `url` in a fresh headless profile named by `tag`, 1400 x 900, and returns the DOM once
// the page has settled (--no-sandbox only when running as root, where Chromium needs it).
Browser OpenHeadless(const std::string& chromium, const std::string& url, const std::string& tag);

// The text of an HTML text node as the DOM dump escapes it, unescaped.
std::string UnescapeHtml(std::string s);

}  // namespace tw::test
