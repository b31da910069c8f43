/*
 * Collects a run's output files in a temporary folder inside the output folder and moves them into
 * place together at the end. Begin makes the stage, writers report problems through Failed, and
 * Commit renames the files to their final paths. Commit does not look at the recorded failures, so
 * a caller that wants to hold back a faulty run asks AnyFailed first. The stage lies inside the
 * output folder because a rename cannot cross file systems.
 */
#include "tools/gallery/staged_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "runtime/quote.h"

namespace fs = std::filesystem;

namespace gallery {
namespace {

// Why the file at `path` may not be replaced, or "" when it may (or is not there).
std::string Unreplaceable(const std::string& path) {
  struct stat st {};
  // A symbolic link is examined itself, not its target, since a rename replaces the link.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a folder is in its place";
  // A rename needs write permission on the folder, not on the file, so a read-only file has to be
  // caught here. The mode bits are tested as well because access lets root write to such a file.
  if (S_ISREG(st.st_mode) && (access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0))
    return "it is read-only";
  return "";
}

bool Moved(const std::string& from, const std::string& to, std::string* error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = "cannot replace " + tw::Quoted(to) + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool OwnedFolder::Make(const std::string& pattern, std::string* error) {
  Remove();
  std::string name = pattern;
  // Replaces the trailing XXXXXX in name with the characters that make it unique, hence the
  // writable copy of the pattern.
  if (!mkdtemp(name.data())) {
    *error = std::strerror(errno);
    return false;
  }
  path_ = name;
  return true;
}

void OwnedFolder::Remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  path_.clear();
}

bool StagedOutputs::Begin(const std::string& outDir, std::string* error) {
  outDir_ = outDir;
  if (stage_.Make(outDir + "/.textways-gallery-XXXXXX", error)) return true;
  *error = "cannot write into " + tw::Quoted(outDir) + ": " + *error;
  return false;
}

void StagedOutputs::Failed(const std::string& file, const std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the first failure keeps its text; later ones are just counted, so three failures end in
  // "(and 2 more)". The lock lets several threads report.
  if (failures_++ == 0) {
    // Named as it would be in the output folder, which is named apart: each is quoted to 80 bytes.
    std::string shown = file;
    if (shown.rfind(stage_.Path() + "/", 0) == 0) shown = shown.substr(stage_.Path().size() + 1);
    firstFailure_ = tw::Quoted(shown) + " in " + tw::Quoted(outDir_) + ": " + error;
  }
}

bool StagedOutputs::AnyFailed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_ > 0;
}

std::string StagedOutputs::FirstFailure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failures_ <= 1) return firstFailure_;
  return firstFailure_ + " (and " + std::to_string(failures_ - 1) + " more)";
}

bool StagedOutputs::Commit(std::string* error) {
  // Listed before the old report is linked into the stage below, so that link is not itself moved
  // to the output.
  std::vector<std::string> files;  // relative to the stage
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(stage_.Path(), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), stage_.Path(), ec).string());
  if (ec) {
    *error = "cannot read the staged outputs in " + tw::Quoted(stage_.Path()) + ": " + ec.message();
    return false;
  }
  // The page and its report go last, the page after its report.
  auto rank = [](const std::string& f) { return f == "index.html" ? 2 : f == "report.json" ? 1 : 0; };
  std::stable_sort(files.begin(), files.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  for (const std::string& f : files) {
    const fs::path to = fs::path(outDir_) / f;
    if (to.parent_path() != fs::path(outDir_)) {
      fs::create_directories(to.parent_path(), ec);
      if (ec) {
        *error = "cannot make " + tw::Quoted(to.parent_path().string()) + ": " + ec.message();
        return false;
      }
    }
    // Every destination is checked before the first move, so an obstacle found here leaves the
    // existing files as they were.
    if (const std::string why = Unreplaceable(to.string()); !why.empty()) {
      *error = "cannot replace " + tw::Quoted(to.string()) + ": " + why;
      return false;
    }
  }
  const std::string report = outDir_ + "/report.json", previous = stage_.Path() + "/.previous-report.json";
  // A hard link keeps the old report's contents reachable after the new report is renamed over its
  // name, without copying them.
  const bool kept = link(report.c_str(), previous.c_str()) == 0;
  for (const std::string& f : files) {
    if (Moved(stage_.Path() + "/" + f, outDir_ + "/" + f, error)) continue;
    // A report without its page would describe another run than the page does.
    if (f == "index.html") {
      // The new report is already in place because it sorts before the page. The old one is put
      // back, or, if none was kept, the new one is removed.
      if (kept) std::rename(previous.c_str(), report.c_str());
      else unlink(report.c_str());
    }
    return false;
  }
  return true;
}

}  // namespace gallery
