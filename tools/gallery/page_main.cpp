// textways-gallery-page DIR: writes DIR/index.html again from DIR/report.json and the pictures
// beside it, without running the programs. Exit codes: 0 written; 1 the page could not be written
// (the previous one is untouched); 2 the report was refused (not a report, or naming a file outside
// DIR, a device, a FIFO, ...) or there was no memory for it.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "tools/gallery/page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: textways-gallery-page DIR\n");
    return 2;
  }
  // A full disk, the file-size limit or a closed pipe is a failed write, reported as such.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string dir = argv[1];
  try {
    switch (gallery::WritePage(dir, dir + "/report.json", dir + "/index.html")) {
      case gallery::PageResult::Written: return 0;
      case gallery::PageResult::NotWritten: return 1;
      case gallery::PageResult::Refused: return 2;
    }
  } catch (const std::bad_alloc&) {
    std::fputs("textways-gallery-page: not enough memory for the report and its pictures\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "textways-gallery-page: %s\n", e.what());
  }
  return 2;
}
