// The gallery and its page generator against what an attacker or an unlucky user gives them: a
// report naming files outside its folder, devices, FIFOs, links off the machine, nesting without
// end, text that would end the page's scripts; a full disk, the file-size limit, a closed pipe, a
// read-only report, a bad TMPDIR, too little memory, an interrupt. Whatever fails leaves the output
// folder byte for byte as it was and says, in a line, which file and why.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/program_run.h"
#include "tests/support/sanitizers.h"
#include "tests/support/tmpfs.h"

namespace tw::test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every file and link under `dir`: its bytes, or what it is.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = fs::relative(it->path(), dir).string();
    const fs::file_status st = it->symlink_status(ec);
    if (fs::is_symlink(st)) files[name] = "link to " + fs::read_symlink(it->path(), ec).string();
    else if (fs::is_regular_file(st)) files[name] = ReadFile(it->path().string());
    else if (fs::is_directory(st)) files[name] = "folder";
    else files[name] = "special";
  }
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

using Outcome = ScriptOutcome;

// Runs the bash `script` with stdout on `stdoutFd` (-1: /dev/null), stderr into a file, for at
// most 120 s.
Outcome RunScript(const std::string& script, int stdoutFd = -1) { return RunBashScript("hostile", script, 120, stdoutFd); }

std::string Q(const std::string& s) { return "'" + s + "'"; }  // the test's own paths hold no quote

// Fills the file system of `dir` but for about `room` bytes.
void Fill(const fs::path& dir, size_t room) {
  const std::string filler = (dir / "filler").string();
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> block(65536, 'x');
  off_t size = 0;
  for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) size += n;
  if (ftruncate(fd, size > off_t(room) ? size - off_t(room) : 0) != 0) ADD_FAILURE() << "ftruncate " << std::strerror(errno);
  close(fd);
}

json ReadJson(const fs::path& p) { return json::parse(ReadFile(p.string())); }
void WriteJson(const fs::path& p, const json& j) { std::ofstream(p) << j.dump(1); }

// Sets `field` of the report's program `index` to `value`.
void SetField(const fs::path& dir, size_t index, const char* field, const json& value) {
  json report = ReadJson(dir / "report.json");
  report["programs"][index][field] = value;
  WriteJson(dir / "report.json", report);
}

// Counts of `needle` in `text`.
int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

enum class Tool { Page, Gallery };

struct Case {
  const char* what;
  Tool tool;
  // Alters the copy of a gallery folder at `dir` (and may mount one there first); returns what is
  // put before the command (settings, limits); sets `skip` when the machine cannot give the case.
  std::function<std::string(const fs::path& dir, std::string* skip)> prepare;
  int exitCode;
  std::string message;     // part of the line on stderr
  bool changes = false;    // the run may and must write the folder
};

class Hostile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = new fs::path(TempPath("hostile-base"));
    // One measuring run a program: these cases are about what the gallery reads and writes.
    const std::string run =
        BinDir() + "/textways-gallery --runs 1 --out " + base_->string() + " > " + base_->string() + ".log 2>&1";
    status_ = std::system(run.c_str());
  }
  static void TearDownTestSuite() { delete base_; }
  void SetUp() override { ASSERT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << ReadFile(base_->string() + ".log"); }

  // A fresh copy of the gallery folder.
  static fs::path Copy(const std::string& tag, const fs::path& into = {}) {
    const fs::path dir = into.empty() ? fs::path(TempPath("hostile-" + tag)) : into;
    std::error_code ec;
    if (into.empty()) fs::remove_all(dir, ec);  // a mount point is already empty
    fs::create_directories(dir, ec);
    fs::copy(*base_, dir, fs::copy_options::recursive);
    return dir;
  }

  static std::string Command(Tool tool, const fs::path& dir) {
    return tool == Tool::Page ? BinDir() + "/textways-gallery-page " + Q(dir.string())
                              : BinDir() + "/textways-gallery --runs 1 --out " + Q(dir.string());
  }

  static fs::path* base_;
  static int status_;
};
fs::path* Hostile::base_ = nullptr;
int Hostile::status_ = -1;

TEST_F(Hostile, EachCaseIsRefusedOrFailsWithOneLineAndTheFolderAsItWas) {
  std::vector<Tmpfs> mounts(4);
  int mountsUsed = 0;
  auto fullDisk = [&](const fs::path& dir, size_t room, std::string* skip) {
    std::string why;
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!mounts[mountsUsed++].Mount(dir, 6 * 1024, &why)) {
      *skip = "cannot mount a tmpfs here (" + why + "): the file-size limit cases stand in for a full disk";
      return std::string();
    }
    Copy("", dir);
    Fill(dir, room);
    return std::string();
  };
  const Case cases[] = {
      {"outside path", Tool::Page, [](const fs::path& d, std::string*) { SetField(d, 0, "crop", "/etc/passwd"); return ""; },
       2, "\"crop\": '/etc/passwd' is not a relative path of the gallery's folder"},
      {"climbing path", Tool::Page,
       [](const fs::path& d, std::string*) { SetField(d, 1, "crop", "../../../../../../etc/hostname"); return ""; }, 2,
       "\"crop\": '../../../../../../etc/hostname' is not a relative path"},
      {"climbing path through a link", Tool::Page,
       [](const fs::path& d, std::string*) {
         fs::create_symlink("../../../../../../../../etc/hostname", d / "up.png");
         SetField(d, 2, "referencePicture", "up.png");
         return "";
       },
       2, "\"referencePicture\": 'up.png' leads outside the gallery's folder"},
      {"device file", Tool::Page, [](const fs::path& d, std::string*) { SetField(d, 3, "crop", "/dev/zero"); return ""; }, 2,
       "\"crop\": '/dev/zero' is not a relative path"},
      {"device file inside the folder", Tool::Page,
       [](const fs::path& d, std::string* skip) {
         if (mknod((d / "zero.png").c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) *skip = "mknod: " + std::string(std::strerror(errno));
         SetField(d, 3, "crop", "zero.png");
         return "";
       },
       2, "\"crop\": 'zero.png' is a device, not a regular file"},
      {"FIFO", Tool::Page,
       [](const fs::path& d, std::string*) {
         mkfifo((d / "pipe.png").c_str(), 0644);
         SetField(d, 4, "crop", "pipe.png");
         return "";
       },
       2, "\"crop\": 'pipe.png' is a FIFO, not a regular file"},
      {"deep nesting", Tool::Page,
       [](const fs::path& d, std::string*) {
         std::string text = ReadFile((d / "report.json").string());
         text.insert(text.rfind('}'), ", \"deep\": " + std::string(100000, '[') + std::string(100000, ']'));
         std::ofstream(d / "report.json") << text;
         return "";
       },
       2, "report.json' is not a gallery report: it nests deeper than 64 levels"},
      {"javascript: link", Tool::Page, [](const fs::path& d, std::string*) { SetField(d, 5, "trace", "javascript:alert(1)"); return ""; },
       2, "\"trace\": 'javascript:alert(1)' is not a relative path"},
      {"web link", Tool::Page,
       [](const fs::path& d, std::string*) { SetField(d, 6, "picture", "https://example.com/x.png"); return ""; }, 2,
       "\"picture\": 'https://example.com/x.png' is not a relative path"},
      {"host-relative web link", Tool::Page,
       [](const fs::path& d, std::string*) { SetField(d, 6, "wireframePicture", "//example.com/x.png"); return ""; }, 2,
       "\"wireframePicture\": '//example.com/x.png' is not a relative path"},
      {"comment-and-script text", Tool::Page,
       [](const fs::path& d, std::string*) {
         SetField(d, 7, "failure", "<!--<script>alert(1)</script>--></script><script>alert(2)</script>");
         return "";
       },
       0, "", true},
      {"full disk, the page", Tool::Page, [&](const fs::path& d, std::string* skip) { return fullDisk(d, 64 << 10, skip); }, 1,
       "index.html': cannot write: No space left on device"},
      {"full disk, the gallery", Tool::Gallery, [&](const fs::path& d, std::string* skip) { return fullDisk(d, 256 << 10, skip); },
       1, "cannot write: No space left on device"},
      {"file-size limit, the page", Tool::Page, [](const fs::path&, std::string*) { return "ulimit -f 100;"; }, 1,
       "index.html': cannot write: File too large"},
      {"file-size limit, the gallery", Tool::Gallery, [](const fs::path&, std::string*) { return "ulimit -f 100;"; }, 1,
       "cannot write: File too large"},
      {"read-only report, the gallery", Tool::Gallery,
       [](const fs::path& d, std::string*) {
         chmod((d / "report.json").c_str(), 0444);
         return "";
       },
       1, "report.json': it is read-only"},
      {"read-only table, the gallery", Tool::Gallery,
       [](const fs::path& d, std::string*) {
         chmod((d / "report.csv").c_str(), 0444);
         return "";
       },
       1, "report.csv': it is read-only"},
      {"read-only page, the page", Tool::Page,
       [](const fs::path& d, std::string*) {
         chmod((d / "index.html").c_str(), 0444);
         return "";
       },
       1, "index.html': cannot open for writing: Permission denied"},
      {"missing TMPDIR", Tool::Gallery, [](const fs::path&, std::string*) { return "TMPDIR=/nonexistent-textways-folder"; }, 2,
       "TMPDIR '/nonexistent-textways-folder' is not a folder it can write into: No such file or directory"},
      {"TMPDIR a file", Tool::Gallery,
       [](const fs::path& d, std::string*) { return "TMPDIR=" + Q((d / "report.json").string()); }, 2,
       "report.json' is not a folder it can write into: Not a directory"},
      {"TMPDIR holding a space", Tool::Gallery,
       [](const fs::path& d, std::string*) {
         fs::create_directories(d.string() + " tmp");
         return "TMPDIR=" + Q(d.string() + " tmp");
       },
       2, " tmp' holds a character a script's file name cannot (a space, ';', '#' or a control byte)"},
      {"no memory", Tool::Gallery,
       [](const fs::path&, std::string* skip) {
         if (kAddressSanitizer) *skip = kAddressSpaceLimitSkip;
         return "ulimit -v 150000;";
       },
       2, "not enough memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tag = c.what;
    for (char& ch : tag) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
    const fs::path dir = TempPath("hostile-" + tag);
    std::string skip;
    if (std::string(c.what).rfind("full disk", 0) != 0) Copy(tag);
    const std::string before = c.prepare(dir, &skip);
    if (!skip.empty()) {
      std::printf("[ skipped  ] %s: %s\n", c.what, skip.c_str());
      continue;
    }
    const auto previous = Snapshot(dir);
    const Outcome o = RunScript(before + " exec " + Command(c.tool, dir));
    EXPECT_EQ(o.signal, 0) << o.errorText;
    EXPECT_EQ(o.exitCode, c.exitCode) << o.errorText;
    const std::vector<std::string> lines = Lines(o.errorText);
    if (c.tool == Tool::Page) {
      EXPECT_EQ(lines.size(), c.exitCode ? 1u : 0u) << o.errorText;
    }
    if (!c.message.empty()) {
      EXPECT_NE(o.errorText.find(c.message), std::string::npos) << o.errorText;
    }
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 400u) << line;
      for (char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << line;
    }
    const auto after = Snapshot(dir);
    if (!c.changes) {
      EXPECT_TRUE(after == previous) << "the folder changed";
      for (const auto& [name, bytes] : after)
        if (previous.count(name) == 0 || previous.at(name) != bytes) ADD_FAILURE() << name << " changed or appeared";
    } else {
      // The page holds as many script elements and comments as the page of a harmless report.
      const std::string page = ReadFile((dir / "index.html").string()), plain = ReadFile((*base_ / "index.html").string());
      for (const char* marker : {"<script", "</script", "<!--", "-->"})
        EXPECT_EQ(Count(page, marker), Count(plain, marker)) << marker;
    }
  }
}

// A closed pipe on the gallery's stdout loses its progress lines, not its outputs; a closed pipe on
// the page generator's stderr loses its message, not its exit code.
TEST_F(Hostile, AClosedPipeIsNotTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  const fs::path dir = Copy("closed-pipe");
  fs::remove(dir / "index.html");
  Outcome o = RunScript("exec " + Command(Tool::Gallery, dir), fds[1]);
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.exitCode, 0) << o.errorText;
  EXPECT_TRUE(fs::exists(dir / "index.html"));

  SetField(dir, 0, "crop", "/etc/passwd");
  const auto previous = Snapshot(dir);
  o = RunScript("exec 2>&1; exec " + Command(Tool::Page, dir), fds[1]);
  close(fds[1]);
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_TRUE(Snapshot(dir) == previous);
}

// SIGINT and SIGTERM end the gallery by that signal, with its temporary folders removed, the
// programs it had started ended with their process groups, and the output folder as it was.
TEST_F(Hostile, AnInterruptRemovesWhatTheGalleryMadeAndEndsItsPrograms) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    const fs::path dir = Copy("interrupt-" + std::to_string(sig));
    const fs::path temp = TempPath("interrupt-tmp-" + std::to_string(sig));
    fs::create_directories(temp);
    const auto previous = Snapshot(dir);
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      setenv("TMPDIR", temp.c_str(), 1);
      const std::string gallery = BinDir() + "/textways-gallery";
      execl(gallery.c_str(), gallery.c_str(), "--out", dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Interrupted while its programs run: once a program has left a trace in the working folder.
    bool running = false;
    for (int waited = 0; waited < 20000 && !running; waited += 5) {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(temp, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        running = running || it->path().extension() == ".trace";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(running);
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(fs::is_empty(temp)) << "the temporary folder is left";
    EXPECT_TRUE(Snapshot(dir) == previous) << "the output folder changed";
    // No process of the gallery's is left: each inherited its TMPDIR.
    const std::string mark = "TMPDIR=" + temp.string();
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string environ = ReadFile((entry.path() / "environ").string());
      for (size_t at = 0; at < environ.size(); at = environ.find('\0', at) + 1) {
        if (environ.compare(at, mark.size() + 1, mark + '\0') == 0)
          ADD_FAILURE() << "process " << entry.path().filename() << " is still running";
        if (environ.find('\0', at) == std::string::npos) break;
      }
    }
  }
}

}  // namespace

}  // namespace tw::test
