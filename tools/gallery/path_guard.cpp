/*
 * Decides whether a file name taken from data may be used in a folder, and reads regular files up
 * to a size limit. A name first passes a test of its spelling, then Target resolves symbolic links
 * and compares real paths. CheckInside goes on to look at the file's type only, while ReadInside
 * hands the resolved path to ReadRegularFile. Missing is kept apart from Refused so that callers
 * can tolerate it, and it leaves why unset.
 */
#include "tools/gallery/path_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace gallery {
namespace {

// Fixed ASCII ranges, so the locale has no say. Spaces, quotes, '%', the backslash and all
// non-ASCII bytes are left out.
bool PortableByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+' || c == '/';
}

const char* NotRegular(mode_t mode) {
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISDIR(mode)) return "is a folder, not a regular file";
  return "is not a regular file";
}

// With a null buffer realpath allocates the result, which is freed here. On failure errno is left
// for the caller, who reads it.
std::string Resolved(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return "";
  std::string out = real;
  std::free(real);
  return out;
}

// Both paths must already be resolved. The slash test keeps "/a/gal" from matching
// "/a/gallery/x.png"; the root needs its own case because it already ends in a slash. The folder
// itself does not count as within.
bool Within(const std::string& folder, const std::string& path) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (folder == "/" || path[folder.size()] == '/');
}

// The file `name` resolves to, checked to lie inside `dir`; empty with `why` or `missing` set otherwise.
std::string Target(const std::string& dir, const std::string& name, bool* missing, std::string* why) {
  *missing = false;
  if (!IsPlainRelativePath(name)) {
    *why = "is not a relative path of the gallery's folder";
    return "";
  }
  // The folder is resolved too, as otherwise one reached through a symbolic link would not be a
  // prefix of the resolved target.
  const std::string folder = Resolved(dir);
  if (folder.empty()) {
    *why = std::string("the folder cannot be resolved: ") + std::strerror(errno);
    return "";
  }
  const std::string joined = folder + "/" + name;
  const std::string target = Resolved(joined);
  if (target.empty()) {
    if (errno == ENOENT) {
      // A dangling symbolic link is no file of the folder either.
      struct stat link {};
      // lstat looks at the link itself, so it succeeds for a link whose target is gone and fails
      // when there is no entry at all.
      if (lstat(joined.c_str(), &link) == 0) {
        *why = "is a symbolic link to nothing";
        return "";
      }
      *missing = true;
      return "";
    }
    *why = std::string("cannot be resolved: ") + std::strerror(errno);
    return "";
  }
  // Needed although ".." is already refused: a link inside the folder can still point elsewhere.
  if (!Within(folder, target)) {
    *why = "leads outside the gallery's folder";
    return "";
  }
  return target;
}

}  // namespace

bool IsPlainRelativePath(std::string_view name) {
  if (name.empty() || name.size() > PATH_MAX || name.front() == '/') return false;
  size_t start = 0;
  // With <= a trailing slash is caught: "a/" leaves start at 2, the size, and the empty part found
  // there is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (!PortableByte(c)) return false;
    start = end + 1;
  }
  return true;
}

PathCheck CheckInside(const std::string& dir, const std::string& name, std::string* why) {
  bool missing = false;
  const std::string target = Target(dir, name, &missing, why);
  // Target returns an empty string in both cases, so missing must be tested before the empty
  // target.
  if (missing) return PathCheck::Missing;
  if (target.empty()) return PathCheck::Refused;
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) {
    *why = std::string("cannot be read: ") + std::strerror(errno);
    return PathCheck::Refused;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = NotRegular(st.st_mode);
    return PathCheck::Refused;
  }
  return PathCheck::Inside;
}

PathCheck ReadRegularFile(const std::string& path, size_t cap, std::string* bytes, std::string* why) {
  // Opened without blocking (a FIFO would otherwise wait for a writer), then what was opened is
  // checked: a regular file of at most `cap` bytes.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return PathCheck::Missing;
    *why = std::string("cannot be read: ") + std::strerror(errno);
    return PathCheck::Refused;
  }
  struct stat st {};
  PathCheck result = PathCheck::Inside;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = NotRegular(st.st_mode);
    result = PathCheck::Refused;
  } else if (static_cast<unsigned long long>(st.st_size) > cap) {
    *why = "is larger than " + std::to_string(cap >> 20) + " MiB";
    result = PathCheck::Refused;
  } else {
    // The size taken above fixes how much is read, so bytes added to the file afterwards are
    // ignored and cap still holds.
    bytes->assign(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    // Cleared so that the message below can tell a read error from an early end of file, where
    // read returns 0 and sets no errno.
    errno = 0;
    while (got < bytes->size()) {
      const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
      // A signal arrived before any data; the read is simply tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    // After a failure here bytes still has its full size, partly zeros, so it must not be used.
    if (got != bytes->size()) {
      *why = std::string("cannot be read whole: ") + (errno ? std::strerror(errno) : "it shrank while read");
      result = PathCheck::Refused;
    }
  }
  close(fd);
  return result;
}

PathCheck ReadInside(const std::string& dir, const std::string& name, size_t cap, std::string* bytes,
                     std::string* why) {
  bool missing = false;
  const std::string target = Target(dir, name, &missing, why);
  if (missing) return PathCheck::Missing;
  if (target.empty()) return PathCheck::Refused;
  // Opens the resolved target, not the name as given, so the path read is the one that was
  // compared with the folder.
  return ReadRegularFile(target, cap, bytes, why);
}

}  // namespace gallery
