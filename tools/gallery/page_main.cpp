// textways-gallery-page DIR: writes DIR/index.html again from DIR/report.json and the pictures
// beside it, without running the programs.
#include <cstdio>
#include <string>

#include "tools/gallery/page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: textways-gallery-page DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  return gallery::WritePage(dir, dir + "/report.json", dir + "/index.html") ? 0 : 1;
}
