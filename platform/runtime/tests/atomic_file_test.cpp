// AtomicFile: the target holds all of a committed write or what it held before; nothing else is
// left beside it; the target keeps its mode and, as a symbolic link, stays a link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/atomic_file.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Writes files through AtomicFile and WriteWholeFile in a scratch folder, then checks the content,
// mode, link and number of entries left on disk. Each test gets its folder from Fresh and removes
// it at the end. Leftover temporary files show up only as a higher count from Entries, so a test
// must account for each file it creates there itself. Read gives an empty string for a file it
// cannot open, so a missing target looks like an empty one.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id keeps concurrent runs apart and the tag keeps the tests of one run apart.
// Clearing the folder first matters when an id comes round again after a run that stopped early:
// its files would upset the counts.
fs::path Fresh(const char* tag) {
  fs::path dir = fs::temp_directory_path() / ("textways-atomic-" + std::to_string(getpid()) + "-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Counts direct children only; hidden names are included, so a temporary file starting with a dot
// is noticed too.
size_t Entries(const fs::path& dir) { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }

TEST(AtomicFile, CommittedWholeAbandonedUntouched) {
  const fs::path dir = Fresh("whole");
  const fs::path target = dir / "out.txt";
  std::ofstream(target) << "before";
  chmod(target.c_str(), 0640);
  std::string error;
  {
    // No commit is made in this scope, so the destructor alone has to discard the half-written
    // text.
    files::AtomicFile f;
    ASSERT_TRUE(f.Open(target.string(), &error)) << error;
    std::fputs("half of it", f.Stream());
    EXPECT_EQ(Read(target), "before") << "nothing shows before the commit";
  }  // abandoned
  EXPECT_EQ(Read(target), "before");
  EXPECT_EQ(Entries(dir), 1u) << "the temporary file is left";
  ASSERT_TRUE(files::WriteWholeFile(target.string(), "after", &error)) << error;
  EXPECT_EQ(Read(target), "after");
  struct stat st {};
  stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the mode it had";
  EXPECT_EQ(Entries(dir), 1u);

  // Through a link: the file it names is replaced, the link stays.
  const fs::path link = dir / "link.txt";
  // The link's text is relative, so it has to be resolved against the link's own folder, not the
  // working directory.
  fs::create_symlink("out.txt", link);
  ASSERT_TRUE(files::WriteWholeFile(link.string(), "through the link", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target), "through the link");
  fs::remove_all(dir);
}

TEST(AtomicFile, WhatCannotBeWrittenIsRefusedAndLeftAsItWas) {
  const fs::path dir = Fresh("refused");
  std::ofstream(dir / "read-only.txt") << "kept";
  // The folder stays writable, so a rename over this file would succeed; the refusal has to come
  // from the target's own mode.
  chmod((dir / "read-only.txt").c_str(), 0444);
  fs::create_directories(dir / "folder");
  struct Case {
    const char* what;
    std::string path, error;
  } cases[] = {
      {"a read-only file", (dir / "read-only.txt").string(), "cannot open for writing: Permission denied"},
      {"a folder", (dir / "folder").string(), "cannot open for writing: Is a directory"},
      {"in a missing folder", (dir / "missing" / "x.txt").string(), "cannot open for writing: No such file or directory"},
      {"a full device", "/dev/full", "cannot write: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(files::WriteWholeFile(c.path, std::string(100000, 'x'), &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(Read(dir / "read-only.txt"), "kept");
  // The two are read-only.txt and folder; the missing folder must not have been created either.
  EXPECT_EQ(Entries(dir), 2u) << "a temporary file is left";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tw::test
