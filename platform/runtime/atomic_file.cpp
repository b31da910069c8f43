/*
 * Writes a file by way of a temporary beside it and renames that over the target once the bytes
 * are synced. Open resolves links, picks between the temporary and writing in place, and leaves a
 * stream; Commit flushes, syncs, closes and renames, while Abandon closes and unlinks. An empty
 * temporary_ tells those later steps that there is nothing to sync, rename or remove.
 * WriteWholeFile runs the sequence for one buffer.
 */
#include "runtime/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tw::files {
namespace {

// A name beside `target` that no other writer picks: ".<name>.<16 hex digits>".
std::string TemporaryName(const std::string& target) {
  // The slash stays with the directory: "saves/a.txt" gives "saves/" and "a.txt". The temporary
  // must share the target's directory, since a rename cannot cross file systems.
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  unsigned char random[8] = {};
  // Without random bytes, the process id, a counter and an address stand in; a clash costs only
  // another attempt, because Open creates with O_EXCL.
  if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
    static unsigned counter = 0;
    const unsigned long mixed = (unsigned long)getpid() * 2654435761u ^ ++counter ^ (unsigned long)&counter;
    std::memcpy(random, &mixed, sizeof random < sizeof mixed ? sizeof random : sizeof mixed);
  }
  char hex[17];
  // Each call writes two digits and a NUL that the next one overwrites; the last NUL lands in
  // hex[16].
  for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02x", random[i]);
  return dir + "." + name.substr(0, 200) + "." + hex;
}

// Opens `path` for writing without blocking on a FIFO, then makes the descriptor blocking.
int OpenDescriptor(const std::string& path, int flags, mode_t mode) {
  const int fd = open(path.c_str(), flags | O_WRONLY | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  const int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    // close may change errno, and the caller reports the first failure.
    const int why = errno;
    close(fd);
    errno = why;
    return -1;
  }
  return fd;
}

// Takes over the descriptor: when no stream can be made on it, it is closed here.
FILE* StreamOn(int fd) {
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  if (!f) {
    const int why = errno;
    close(fd);
    errno = why;
  }
  return f;
}

// A zero reason becomes EIO, so that a failure is never reported as success.
bool Fail(std::string* error, const char* what, int why) {
  if (error) *error = std::string(what) + Reason(why ? why : EIO);
  return false;
}

}  // namespace

std::string Reason(int error) {
  if (error == ENXIO) return "no process reads it (a FIFO with no reader)";
  return std::strerror(error);
}

FILE* OpenForWriting(const std::string& path) {
  return StreamOn(OpenDescriptor(path, O_CREAT | O_TRUNC, 0666));
}

bool AtomicFile::Open(const std::string& path, std::string* error) {
  Abandon();
  if (path.empty()) return Fail(error, "cannot open for writing: ", ENOENT);
  // A symbolic link stays: the file it names is replaced.
  target_ = path;
  // realpath fails for a file that does not exist yet; the path is then used as given.
  if (char* resolved = realpath(path.c_str(), nullptr)) {
    target_ = resolved;
    std::free(resolved);
  }
  struct stat existing {};
  const bool exists = stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Fail(error, "cannot open for writing: ", EISDIR);
  // Renaming over a device or FIFO would replace the node by a regular file, so it is written
  // directly and temporary_ stays empty.
  if (exists && !S_ISREG(existing.st_mode)) {
    file_ = StreamOn(OpenDescriptor(target_, O_TRUNC, 0));
    if (!file_) return Fail(error, "cannot open for writing: ", errno);
    return true;
  }
  // Read-only stays read-only, also for a user whom permissions do not stop.
  if (exists && (access(target_.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0))
    return Fail(error, "cannot open for writing: ", errno == EROFS ? EROFS : EACCES);
  // Only a name already taken is tried again; other errors return at once.
  for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
    temporary_ = TemporaryName(target_);
    const int fd = OpenDescriptor(temporary_, O_CREAT | O_EXCL, exists ? (existing.st_mode & 07777) : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      const int why = errno;
      temporary_.clear();
      return Fail(error, "cannot open for writing: ", why);
    }
    if (exists) {  // the mode it had, whatever the umask, and its owner where this process may give it
      (void)fchmod(fd, existing.st_mode & 07777);
      if (existing.st_uid != geteuid() || existing.st_gid != getegid()) (void)fchown(fd, existing.st_uid, existing.st_gid);
    }
    file_ = StreamOn(fd);
    if (!file_) {
      const int why = errno;
      unlink(temporary_.c_str());
      temporary_.clear();
      return Fail(error, "cannot open for writing: ", why);
    }
  }
  if (!file_) {
    temporary_.clear();
    return Fail(error, "cannot open for writing: ", EEXIST);
  }
  return true;
}

bool AtomicFile::Commit(std::string* error) {
  if (!file_) return Fail(error, "cannot write: ", EBADF);
  errno = 0;
  int why = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) why = errno ? errno : EIO;
  // The sync comes before the rename, so that the target's name never passes to bytes still
  // waiting to reach the disk.
  if (!why && !temporary_.empty() && fsync(fileno(file_)) != 0) why = errno;
  errno = 0;
  // fclose releases the stream even when it fails, so file_ is cleared either way; an earlier
  // error is kept.
  if (std::fclose(file_) != 0 && !why) why = errno ? errno : EIO;
  file_ = nullptr;
  if (!why && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) why = errno;
  if (why) {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    return Fail(error, "cannot write: ", why);
  }
  temporary_.clear();
  return true;
}

void AtomicFile::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    // Saved first, because Abandon's own calls may change errno.
    const int why = errno ? errno : EIO;
    file.Abandon();
    return Fail(error, "cannot write: ", why);
  }
  return file.Commit(error);
}

}  // namespace tw::files
