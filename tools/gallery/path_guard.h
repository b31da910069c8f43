// path_guard: the file names a report gives, held to the gallery's own folder. A name is a relative
// path of portable characters (letters, digits, '.', '_', '-', '+', '/'), with no empty, "." or ".."
// part, so that it is also a relative URL naming that file and nothing else (no scheme, no host, no
// query). A file read through it must resolve, symbolic links followed, to a regular file inside
// the folder of at most a given size: devices, FIFOs and files elsewhere are refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gallery {

enum class PathCheck { Inside, Missing, Refused };

// Whether `name` has the form of a file name of the gallery folder (see above).
bool IsPlainRelativePath(std::string_view name);

// `name` under `dir`: Inside when it is there and may be read, Missing when no such file exists
// (the form of the name is still checked), Refused otherwise with `why` set.
PathCheck CheckInside(const std::string& dir, const std::string& name, std::string* why);

// Reads the regular file `path` whole into `bytes` when it holds at most `cap` bytes; a device, a
// FIFO (never waited on), a folder or a larger file is Refused with `why` set, no file Missing.
PathCheck ReadRegularFile(const std::string& path, size_t cap, std::string* bytes, std::string* why);

// Reads `dir`/`name` whole into `bytes` when CheckInside says Inside and it holds at most `cap`
// bytes; a read that fails is Refused with the system's reason in `why`.
PathCheck ReadInside(const std::string& dir, const std::string& name, size_t cap, std::string* bytes, std::string* why);

}  // namespace gallery
