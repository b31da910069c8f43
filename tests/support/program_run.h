// Test support: runs one of the programs headless as its own process and reads what it left
// behind: the exit code, stderr, the trace and the PNG captures its script asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::test {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads an 8-bit RGB or RGBA PNG. Returns false when the file is missing or not a PNG.
bool ReadPng(const std::string& path, Image* out);

struct RunResult {
  int exitCode = -1;              // -1 when the process did not exit normally
  std::string errorText;          // what it wrote on stderr
  std::vector<std::string> trace; // the trace lines
};

// Runs build/bin/<program> headless with TEXTWAYS_SCRIPT=script and TEXTWAYS_TRACE set to a
// temporary file, plus `env` (NAME=VALUE entries; they override), with `workDir` (default
// build/bin) as the working directory.
RunResult RunProgram(const std::string& program, const std::string& script,
                     const std::vector<std::string>& env = {}, const std::string& workDir = "");

// A fresh path for `fileName` in this test process's temporary folder.
std::string TempPath(const std::string& fileName);

// Lines of `trace` containing `needle`.
int CountLines(const std::vector<std::string>& trace, const std::string& needle);

// The directory holding the built programs.
std::string BinDir();

}  // namespace tw::test
