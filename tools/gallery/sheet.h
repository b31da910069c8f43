// sheet.png: every program's window in one labelled grid, grouped by technique.
#pragma once

#include <string>
#include <vector>

#include "tools/gallery/report.h"

namespace gallery {

bool WriteSheet(const std::string& outDir, const std::vector<ProgramResult>& results, const std::string& path,
                std::string* error = nullptr);

}  // namespace gallery
