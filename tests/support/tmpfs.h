// A tmpfs mounted for a test that needs a full disk; root only (a test skips its cases where the
// mount is refused).
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace tw::test {

// A tmpfs of `kb` KiB at `at`, unmounted when this goes.
class Tmpfs {
 public:
  Tmpfs() = default;
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  bool Mount(const std::filesystem::path& at, int kb, std::string* why) {
    std::filesystem::create_directories(at);
    const std::string options = "size=" + std::to_string(kb) + "k";
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      *why = std::strerror(errno);
      return false;
    }
    at_ = at;
    return true;
  }
  ~Tmpfs() {
    if (!at_.empty()) umount2(at_.c_str(), MNT_DETACH);
  }

 private:
  std::filesystem::path at_;
};

}  // namespace tw::test
