// atomic_file: a file written whole or not at all. The bytes go to a temporary file beside the
// target, which replaces the target by a rename once every byte is written and synced; a failed or
// abandoned write removes the temporary file and leaves the target as it was. A target that exists
// and is not a regular file (a device, a FIFO) is written in place: a FIFO with no reader is
// refused at once instead of blocking. An existing target that is read-only is refused, as a
// program writing it in place would be refused.
//
// Errors read "cannot open for writing: <reason>" or "cannot write: <reason>", the reason the
// system's ("No space left on device", "File too large", "Permission denied", ...).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tw::files {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() { Abandon(); }

  // Starts writing `path`; false, with `error` set, when it cannot be written.
  bool Open(const std::string& path, std::string* error);
  // The stream to write; null when not open.
  FILE* Stream() const { return file_; }
  // Ends the write: the target holds every byte written, or, on false, is untouched.
  bool Commit(std::string* error);
  // Ends the write leaving the target untouched (for a device or FIFO: what was written stays written).
  void Abandon();

 private:
  FILE* file_ = nullptr;
  std::string target_, temporary_;  // temporary_ empty: written in place
};

// `bytes` as the whole of `path`.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

// Opens `path` for writing as fopen(path, "w") does, except that a FIFO with no reader is refused
// at once (errno ENXIO) instead of blocking until one comes; null with errno set on failure.
FILE* OpenForWriting(const std::string& path);

// The reason for `error` (an errno value) as a message says it.
std::string Reason(int error);

}  // namespace tw::files
