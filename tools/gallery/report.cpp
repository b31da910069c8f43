#include "tools/gallery/report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace gallery {
namespace {

nlohmann::json CountsJson(const CallCounts& c) {
  return {{"gdi", c.gdi}, {"d3d9", c.d3d9}, {"d3dx", c.d3dx}, {"locks", c.locks}, {"draws", c.draws},
          {"textureCreations", c.textureCreations}};
}

}  // namespace

bool WriteJson(const std::string& path, const std::vector<ProgramResult>& results) {
  nlohmann::json programs = nlohmann::json::array();
  for (const ProgramResult& r : results) {
    nlohmann::json p = {
        {"name", r.entry->name},
        {"group", r.entry->group},
        {"technique", r.entry->technique},
        {"ok", r.ok},
        {"exitCode", r.run.exitCode},
        {"picture", r.picture},
        {"crop", r.cropPicture},
        {"trace", r.traceFile},
        {"frames", r.trace.frames.size()},
        {"frameCostMicroseconds", r.costMicroseconds},
        {"callsPerFrame", r.callsPerFrame},
        {"calls", CountsJson(r.trace.total)},
        {"peakMemoryKb", r.run.peakMemoryKb},
        {"liveGdiAtExit", r.trace.liveGdiAtExit},
        {"liveComAtExit", r.trace.liveComAtExit},
    };
    if (!r.ok) p["failure"] = r.failure;
    if (!r.wireframePicture.empty()) p["wireframePicture"] = r.wireframePicture;
    programs.push_back(std::move(p));
  }
  std::ofstream out(path);
  out << nlohmann::json{{"programs", programs}}.dump(2) << "\n";
  return static_cast<bool>(out);
}

}  // namespace gallery
