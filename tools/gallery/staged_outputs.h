// staged_outputs: the gallery's outputs are written into a hidden folder of their own inside the
// output folder, then moved into place by renames once every one of them is whole: a run that fails
// or is interrupted leaves the output folder as it was. index.html and report.json move last and
// together: the page never describes another run than its report.
#pragma once

#include <mutex>
#include <string>

namespace gallery {

// A folder made with mkdtemp from `pattern` (ending in XXXXXX), removed with what it holds when
// this goes.
class OwnedFolder {
 public:
  OwnedFolder() = default;
  OwnedFolder(const OwnedFolder&) = delete;
  OwnedFolder& operator=(const OwnedFolder&) = delete;
  ~OwnedFolder() { Remove(); }
  // False with `error` set (the system's reason) when it cannot be made.
  bool Make(const std::string& pattern, std::string* error);
  void Remove();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class StagedOutputs {
 public:
  // Stages into a new hidden folder of `outDir`.
  bool Begin(const std::string& outDir, std::string* error);
  // Where the outputs are written, under the names they will have in the output folder.
  const std::string& Dir() const { return stage_.Path(); }

  // An output that could not be written (from any thread): the run then commits nothing.
  void Failed(const std::string& file, const std::string& error);
  bool AnyFailed() const;
  // The first failure's line: the file quoted and the reason.
  std::string FirstFailure() const;

  // Moves every staged file into the output folder, report.json and index.html last. False, with
  // `error` naming the file and the reason, when a file there may not be replaced (a folder in
  // its place, a read-only file): then nothing was moved.
  bool Commit(std::string* error);

 private:
  std::string outDir_;
  OwnedFolder stage_;
  mutable std::mutex mutex_;
  std::string firstFailure_;
  int failures_ = 0;
};

}  // namespace gallery
