// The two texture stages: each combines its arguments with its colour op (red, green, blue) and
// its alpha op (alpha) into CURRENT. CURRENT starts as the diffuse colour; stage 0 reads DIFFUSE
// for CURRENT. A stage whose colour op is DISABLE ends the chain (stage 0 disabled leaves the
// diffuse colour); an alpha op of DISABLE under an enabled colour op keeps CURRENT's alpha.
#pragma once

#include <cstdint>

#include "d3d9/raster/fragments.h"
#include "d3d9/raster/raster_types.h"

namespace tw::d3d::raster {

// out = op(arg1, arg2) per channel; `factor` supplies the alpha the blend ops weigh with.
using CombineFn = void (*)(const uint32_t* arg1, const uint32_t* arg2, const uint32_t* factor, int n,
                           uint32_t* out);

struct CompiledStage {
  uint32_t colorArg[2], alphaArg[2];
  CombineFn color = nullptr, alpha = nullptr;  // alpha null: CURRENT's alpha is kept
  uint32_t factorSource = 0;                   // TextureArg source whose alpha the blend ops weigh with
  uint32_t constant = 0;
  bool readsTexture = false;
};

struct CompiledStages {
  int count = 0;  // stages that run (0 to 2)
  CompiledStage stage[2];
  uint32_t textureFactor = 0xFFFFFFFF;
  bool readsTexture[2] = {false, false};
  bool readsDiffuse = false, readsSpecular = false;
};

CompiledStages CompileStages(const PipelineState& state);

// f.color = the stages' result for f's diffuse, specular and texel arrays.
void RunStages(const CompiledStages& stages, Fragments& f);

}  // namespace tw::d3d::raster
