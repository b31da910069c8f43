// The six technique families on a user's text: the entries the gallery runs for them
// (textways-family with the text file and the face), which characters each family draws from the
// face asked for, from a fallback face, or not at all, and each family's text against the shaped
// reference, cluster by cluster.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/gallery/options.h"
#include "tools/gallery/picture.h"
#include "tools/gallery/program_table.h"
#include "tools/gallery/quality.h"

namespace gallery {

// The arguments after the family's name for textways-family and textways-scaling.
std::vector<std::string> FamilyArguments(const CustomText& text, const std::string& textPath);

// One entry per family, in the sweep's order, drawing the text in `textPath`.
std::vector<ProgramEntry> FamilyEntries(const CustomText& text, const std::string& textPath);

// The characters the family's face lacks: {"fallback": [{"char", "face"}...], "missing": [...]}.
nlohmann::json CharacterCoverage(const std::string& family, const CustomText& text);

// The family's text against the shaped reference: the quality (with the reference picture), and
// the clusters whose coverage error is largest, worst first.
struct ShapedQuality {
  TextQuality quality;
  nlohmann::json clusters = nlohmann::json::array();
};
ShapedQuality MeasureShaped(const Picture& window, const ReferenceText& listed);

}  // namespace gallery
