// Texture stage combining; see texture_stages.h.
#include "d3d9/raster/texture_stages.h"

#include <algorithm>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/pixel_blocks.h"

namespace tw::d3d::raster {
namespace {

namespace TA = TextureArg;

// Per-channel operations: a = arg1, b = arg2, f = the weighing alpha (blend ops only).
struct OpArg1 { static uint32_t Ch(uint32_t a, uint32_t, uint32_t) { return a; } };
struct OpArg2 { static uint32_t Ch(uint32_t, uint32_t b, uint32_t) { return b; } };
struct OpModulate { static uint32_t Ch(uint32_t a, uint32_t b, uint32_t) { return Mul255(a, b); } };
// Doubles the already rounded product, then clamps: 200 and 128 give 100, then 200.
struct OpModulate2x { static uint32_t Ch(uint32_t a, uint32_t b, uint32_t) { return std::min(255u, 2 * Mul255(a, b)); } };
struct OpModulate4x { static uint32_t Ch(uint32_t a, uint32_t b, uint32_t) { return std::min(255u, 4 * Mul255(a, b)); } };
struct OpAdd { static uint32_t Ch(uint32_t a, uint32_t b, uint32_t) { return std::min(255u, a + b); } };
// Treats 128 as zero, so 200 and 100 give 172. The sum becomes int before the subtraction because
// it can go negative, as with 100 + 20 - 128 = -8.
struct OpAddSigned { static uint32_t Ch(uint32_t a, uint32_t b, uint32_t) { return Sat255(int(a + b) - 128); } };
// Doubles before saturating, so the clamp sees the full range: 100 and 100 give 72, then 144.
struct OpAddSigned2x { static uint32_t Ch(uint32_t a, uint32_t b, uint32_t) { return Sat255(2 * (int(a + b) - 128)); } };
struct OpSubtract { static uint32_t Ch(uint32_t a, uint32_t b, uint32_t) { return Sat255(int(a) - int(b)); } };
// Adds b scaled by the room left above a: 128 and 128 give 128 + 64 = 192.
struct OpAddSmooth { static uint32_t Ch(uint32_t a, uint32_t b, uint32_t) { return std::min(255u, a + Mul255(b, 255 - a)); } };
// The weights f and 255 - f sum to 255, so f = 255 yields a, f = 0 yields b, and the result needs
// no clamp.
struct OpBlendAlpha {
  static uint32_t Ch(uint32_t a, uint32_t b, uint32_t f) { return Div255(a * f + b * (255 - f)); }
};
// Takes a as already multiplied by its alpha, so only b is weighed. The clamp is needed because
// nothing holds a to at most f: a = 255, b = 255, f = 0 would reach 510.
struct OpBlendAlphaPM { static uint32_t Ch(uint32_t a, uint32_t b, uint32_t f) { return std::min(255u, a + Mul255(b, 255 - f)); } };

// Applies Op to all four channels; RunStages later keeps either the colour or the alpha part.
// `factor` is read for every op, even those that ignore f, so it must hold n valid entries.
template <class Op>
void Combine(const uint32_t* a, const uint32_t* b, const uint32_t* factor, int n, uint32_t* out) {
  for (int k = 0; k < n; ++k) {
    uint32_t f = factor[k] >> 24;
    out[k] = PerChannel(a[k], b[k], [f](uint32_t x, uint32_t y) { return Op::Ch(x, y, f); });
  }
}

// The block pass handles whole groups of four and returns how many pixels it did; the scalar loop
// finishes the rest. With n = 10, blocks that cover 0 to 7 leave 8 and 9, and nothing past n is
// touched.
void CombineModulate(const uint32_t* a, const uint32_t* b, const uint32_t*, int n, uint32_t* out) {
  const int k = WithBlocks([&]<class B>() {
    int i = 0;
    for (; i + 4 <= n; i += 4) B::Store(out + i, B::ModulateBlocks(B::Load(a + i), B::Load(b + i)));
    return i;
  });
  for (int i = k; i < n; ++i) out[i] = Modulate(a[i], b[i]);
}
void CombineArg1(const uint32_t* a, const uint32_t*, const uint32_t*, int n, uint32_t* out) {
  std::copy(a, a + n, out);
}
void CombineArg2(const uint32_t*, const uint32_t* b, const uint32_t*, int n, uint32_t* out) {
  std::copy(b, b + n, out);
}

// Never returns null, so a null combine function can stand for a disabled alpha op. Callers deal
// with Disable themselves, since here it would fall through to arg1.
CombineFn ChooseCombine(TextureOp op) {
  switch (op) {
    case TextureOp::SelectArg2: return &CombineArg2;
    case TextureOp::Modulate: return &CombineModulate;
    case TextureOp::Modulate2x: return &Combine<OpModulate2x>;
    case TextureOp::Modulate4x: return &Combine<OpModulate4x>;
    case TextureOp::Add: return &Combine<OpAdd>;
    case TextureOp::AddSigned: return &Combine<OpAddSigned>;
    case TextureOp::AddSigned2x: return &Combine<OpAddSigned2x>;
    case TextureOp::Subtract: return &Combine<OpSubtract>;
    case TextureOp::AddSmooth: return &Combine<OpAddSmooth>;
    case TextureOp::BlendDiffuseAlpha: case TextureOp::BlendTextureAlpha: case TextureOp::BlendFactorAlpha:
    case TextureOp::BlendCurrentAlpha: return &Combine<OpBlendAlpha>;
    case TextureOp::BlendTextureAlphaPM: return &Combine<OpBlendAlphaPM>;
    default: return &CombineArg1;  // SelectArg1 and the ops this rasterizer does not implement
  }
}

// Non-blend ops also get CURRENT: their weight is ignored, but RunStages still needs a readable
// array, and CURRENT requires no fill.
uint32_t FactorSource(TextureOp op) {
  switch (op) {
    case TextureOp::BlendDiffuseAlpha: return TA::Diffuse;
    case TextureOp::BlendTextureAlpha: case TextureOp::BlendTextureAlphaPM: return TA::Texture;
    case TextureOp::BlendFactorAlpha: return TA::TFactor;
    default: return TA::Current;
  }
}

// Which arguments an op reads: bit 0 arg1, bit 1 arg2.
int ArgsRead(TextureOp op) {
  switch (op) {
    case TextureOp::SelectArg1: return 1;
    case TextureOp::SelectArg2: return 2;
    // Depends on the enum's order: ops beyond BlendCurrentAlpha fall back to arg1 in
    // ChooseCombine. If one of them gains a real combine that uses arg2, this must change too, or
    // arg2's source goes unrecorded.
    default: return op > TextureOp::BlendCurrentAlpha ? 1 : 3;
  }
}

bool IsBlendOp(TextureOp op) { return op >= TextureOp::BlendDiffuseAlpha && op <= TextureOp::BlendCurrentAlpha; }

}  // namespace

// Resolves the state once into function pointers, arguments and flags for the inputs the stages
// read, so RunStages does not have to switch on ops for each chunk.
CompiledStages CompileStages(const PipelineState& state) {
  CompiledStages out;
  out.textureFactor = state.textureFactor;
  auto note = [&](int s, uint32_t arg) {
    uint32_t sel = arg & TA::SelectMask;
    if (sel == TA::Texture) out.readsTexture[s] = true;
    // CURRENT is diffuse only at stage 0, where RunStages seeds it; at stage 1 it is stage 0's
    // result, whose inputs are already noted.
    if (sel == TA::Diffuse || (sel == TA::Current && s == 0)) out.readsDiffuse = true;
    if (sel == TA::Specular) out.readsSpecular = true;
  };
  for (int s = 0; s < 2; ++s) {
    const StageState& in = state.stages[s];
    // Ends the chain rather than skipping a stage, so the active stages always run from 0 to count
    // - 1.
    if (in.colorOp == TextureOp::Disable) break;
    CompiledStage& cs = out.stage[s];
    cs.colorArg[0] = in.colorArg1; cs.colorArg[1] = in.colorArg2;
    cs.alphaArg[0] = in.alphaArg1; cs.alphaArg[1] = in.alphaArg2;
    cs.constant = in.constant;
    cs.color = ChooseCombine(in.colorOp);
    cs.alpha = in.alphaOp == TextureOp::Disable ? nullptr : ChooseCombine(in.alphaOp);
    // Both ops of a stage weigh with the same source only when they agree; the colour op's wins.
    cs.factorSource = IsBlendOp(in.colorOp) ? FactorSource(in.colorOp) : FactorSource(in.alphaOp);
    int colorArgs = ArgsRead(in.colorOp), alphaArgs = cs.alpha ? ArgsRead(in.alphaOp) : 0;
    for (int a = 0; a < 2; ++a) {
      if (colorArgs & (1 << a)) note(s, cs.colorArg[a]);
      if (alphaArgs & (1 << a)) note(s, cs.alphaArg[a]);
    }
    if (IsBlendOp(in.colorOp) || (cs.alpha && IsBlendOp(in.alphaOp))) note(s, cs.factorSource);
    if (s == 0 && !cs.alpha) out.readsDiffuse = true;  // CURRENT's alpha is the diffuse alpha
    cs.readsTexture = out.readsTexture[s];
    out.count = s + 1;
  }
  // With no active stage, RunStages leaves just its seed, the diffuse colour.
  if (out.count == 0) out.readsDiffuse = true;
  return out;
}

// Runs the compiled stages over one chunk and leaves the result in f.color, which doubles as
// CURRENT between stages. f.n must not exceed kChunk, the size of the local arrays.
void RunStages(const CompiledStages& stages, Fragments& f) {
  const int n = f.n;
  uint32_t* current = f.color;
  std::copy(f.diffuse, f.diffuse + n, current);
  // One buffer per argument plus one for the factor, which has to last through both the colour and
  // the alpha call.
  uint32_t scratch[5][kChunk];
  // Results are held apart from `current` because the alpha arguments may read CURRENT after the
  // colour op has run, and must see the value from before this stage.
  uint32_t colorOut[kChunk], alphaOut[kChunk];
  for (int s = 0; s < stages.count; ++s) {
    const CompiledStage& cs = stages.stage[s];
    auto fill = [n](uint32_t* buffer, uint32_t value) {
      std::fill(buffer, buffer + n, value);
      return buffer;
    };
    // The array an argument reads, its modifiers applied into `buffer` when it has any.
    auto source = [&](uint32_t arg, uint32_t* buffer) -> const uint32_t* {
      const uint32_t* src;
      switch (arg & TA::SelectMask) {
        case TA::Diffuse: src = f.diffuse; break;
        case TA::Texture: src = f.texel[s]; break;
        case TA::TFactor: src = fill(buffer, stages.textureFactor); break;
        case TA::Specular: src = f.specular; break;
        case TA::Constant: src = fill(buffer, cs.constant); break;
        case TA::Current: src = current; break;
        default: src = fill(buffer, 0); break;  // TEMP and unknown sources read 0
      }
      // Modified values go to `buffer`, so shared inputs such as f.diffuse stay intact for other
      // arguments. With both modifiers, 0x80FF8040 becomes 0x80808080, then 0x7F7F7F7F.
      if (arg & (TA::Complement | TA::AlphaReplicate)) {
        uint32_t invert = (arg & TA::Complement) ? 0xFFFFFFFFu : 0u;
        bool replicate = arg & TA::AlphaReplicate;
        for (int k = 0; k < n; ++k) {
          uint32_t x = src[k];
          if (replicate) x = (x >> 24) * 0x01010101u;
          buffer[k] = x ^ invert;
        }
        src = buffer;
      }
      return src;
    };
    const uint32_t* factor = source(cs.factorSource, scratch[4]);
    cs.color(source(cs.colorArg[0], scratch[0]), source(cs.colorArg[1], scratch[1]), factor, n, colorOut);
    if (cs.alpha) {
      cs.alpha(source(cs.alphaArg[0], scratch[2]), source(cs.alphaArg[1], scratch[3]), factor, n, alphaOut);
      // Each op computed all four channels; here 0x80802008 from colour and 0xFF804020 from alpha
      // merge into 0xFF802008.
      for (int k = 0; k < n; ++k) current[k] = (colorOut[k] & 0x00FFFFFF) | (alphaOut[k] & 0xFF000000);
    } else {
      // Without an alpha op, the incoming alpha carries through: diffuse alpha at stage 0, stage
      // 0's alpha at stage 1.
      for (int k = 0; k < n; ++k) current[k] = (colorOut[k] & 0x00FFFFFF) | (current[k] & 0xFF000000);
    }
  }
}

}  // namespace tw::d3d::raster
