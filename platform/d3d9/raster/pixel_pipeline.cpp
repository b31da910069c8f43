// Compiling the per-pixel path; see pixel_pipeline.h.
#include "d3d9/raster/pixel_pipeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/interpolate.h"
#include "d3d9/raster/simd.h"
#include "d3d9/raster/spans.h"
#include "d3d9/raster/textured_rows.h"

namespace tw::d3d::raster {
namespace {

namespace TA = TextureArg;

const TextureLevel kNoTexture{};

bool Usable(const TextureLevel* t) { return t && t->texels && t->width > 0 && t->height > 0 && TexelBytes(t->format) > 0; }
bool IsPoint(TextureFilter f) { return f == TextureFilter::Point || f == TextureFilter::None; }
bool IsDiffuse(uint32_t arg) { return arg == TA::Diffuse || arg == TA::Current; }  // stage 0: CURRENT is diffuse
// The arguments are the texture and the diffuse colour, in either order.
bool TextureAndDiffuse(uint32_t a, uint32_t b) { return (a == TA::Texture && IsDiffuse(b)) || (b == TA::Texture && IsDiffuse(a)); }

// Which stage-0 combination the textured fast path reproduces; false when it cannot.
bool FastStage(const StageState& s, bool& colorModulate, bool& alphaModulate, bool& alphaFromTexture) {
  if (s.colorOp == TextureOp::Modulate && TextureAndDiffuse(s.colorArg1, s.colorArg2)) colorModulate = true;
  else if (s.colorOp == TextureOp::SelectArg1 && s.colorArg1 == TA::Texture) colorModulate = false;
  else if (s.colorOp == TextureOp::SelectArg2 && s.colorArg2 == TA::Texture) colorModulate = false;
  else return false;
  uint32_t selected = s.alphaOp == TextureOp::SelectArg1 ? s.alphaArg1 : s.alphaArg2;
  if (s.alphaOp == TextureOp::Disable) {
    alphaModulate = true, alphaFromTexture = false;
  } else if (s.alphaOp == TextureOp::Modulate && TextureAndDiffuse(s.alphaArg1, s.alphaArg2)) {
    alphaModulate = true, alphaFromTexture = true;
  } else if ((s.alphaOp == TextureOp::SelectArg1 || s.alphaOp == TextureOp::SelectArg2) && selected == TA::Texture) {
    alphaModulate = false, alphaFromTexture = true;
  } else if ((s.alphaOp == TextureOp::SelectArg1 || s.alphaOp == TextureOp::SelectArg2) && IsDiffuse(selected)) {
    alphaModulate = true, alphaFromTexture = false;
  } else {
    return false;
  }
  return true;
}

// Which stage-0 combination the diffuse plan reproduces without a texture (TEXTURE reads opaque
// white): the colour is the diffuse colour's or white, the alpha the diffuse alpha or 255.
bool PassesDiffuse(const StageState& s, bool& diffuseColor, bool& diffuseAlpha) {
  auto selected = [](TextureOp op, uint32_t arg1, uint32_t arg2) {
    return op == TextureOp::SelectArg1 ? arg1 : op == TextureOp::SelectArg2 ? arg2 : ~0u;
  };
  const uint32_t color = selected(s.colorOp, s.colorArg1, s.colorArg2);
  if (s.colorOp == TextureOp::Modulate && TextureAndDiffuse(s.colorArg1, s.colorArg2)) diffuseColor = true;
  else if (IsDiffuse(color)) diffuseColor = true;
  else if (color == TA::Texture) diffuseColor = false;
  else return false;
  const uint32_t alpha = selected(s.alphaOp, s.alphaArg1, s.alphaArg2);
  if (s.alphaOp == TextureOp::Disable) diffuseAlpha = true;
  else if (s.alphaOp == TextureOp::Modulate && TextureAndDiffuse(s.alphaArg1, s.alphaArg2)) diffuseAlpha = true;
  else if (IsDiffuse(alpha)) diffuseAlpha = true;
  else if (alpha == TA::Texture) diffuseAlpha = false;
  else return false;
  return true;
}

// std::hypot, without the call when a side is zero (an axis-aligned mapping's).
double Length(double a, double b) { return b == 0 ? std::fabs(a) : a == 0 ? std::fabs(b) : std::hypot(a, b); }

// LinearReadsWholeTexels below along one plane (u or v) of a texture `size` texels long.
bool ReadsWholeTexelsAlong(const Plane& plane, double size, double x0, double x1, double y0, double y1) {
  constexpr double kTolerance = 1.0 / 1024, kLargest = 1 << 20;
  // A whole number near d, |d| < 2^62 (which one at a half does not matter here).
  auto near = [](double d) { return double(int64_t(d < 0 ? d - 0.5 : d + 0.5)); };
  const double sx = plane.dx * size, sy = plane.dy * size;
  if (!(std::fabs(sx) < kLargest && std::fabs(sy) < kLargest)) return false;
  const double kx = near(sx), ky = near(sy);
  const double t0 = plane.At(x0, y0) * size - 0.5;
  if (!(std::fabs(t0) < kLargest)) return false;
  const double g0 = t0 - kx * x0 - ky * y0, whole = near(g0);
  if (!(std::fabs(g0 - whole) <= kTolerance)) return false;
  // g at the corner (x, y) within the tolerance of the same whole number.
  auto nearWhole = [&](double x, double y) {
    const double t = plane.At(x, y) * size - 0.5;
    if (!(std::fabs(t) < kLargest)) return false;
    return std::fabs(t - kx * x - ky * y - whole) <= kTolerance;
  };
  // A zero step leaves t the same along its axis, so those corners repeat the others.
  if (plane.dx != 0 && !nearWhole(x1, y0)) return false;
  if (plane.dy != 0 && !nearWhole(x0, y1)) return false;
  return plane.dx == 0 || plane.dy == 0 || nearWhole(x1, y1);
}

// Whether every pixel centre in the primitive's bounds samples within 1/1024 texel of a texel
// centre on both axes (affine planes). Then the bilinear weights, round(fraction * 256), are all 0
// or 256 and the filter returns exactly the texel under the centre, which point sampling reads.
// At a pixel centre (x, y), whole numbers, the texel coordinate t = plane * size - 0.5 has the
// fraction of g = t - kx * x - ky * y for any whole kx, ky; with kx, ky the nearest whole numbers
// to the plane's steps g barely varies, and being affine it is within its corners' range.
#if defined(TW_RASTER_X86)
// ReadsWholeTexelsAlong of u (lane 0) and v (lane 1) at once, each lane the same sums. Every
// corner is judged: where a step is zero, a corner the scalar form skips has the value of one it
// judges (up to the sign of a zero), so it gives the same answer. The nearest whole number is
// trunc(d +- 0.5), which is int64_t(d +- 0.5) but for the sign of a zero, and no zero's sign
// changes a distance or a comparison here.
__attribute__((target("avx2"))) bool ReadsWholeTexelsAvx2(const Plane& u, const Plane& v, double width, double height,
                                                          double x0, double x1, double y0, double y1) {
  const __m128d tolerance = _mm_set1_pd(1.0 / 1024), largest = _mm_set1_pd(1 << 20), half = _mm_set1_pd(0.5);
  const __m128d signBit = _mm_set1_pd(-0.0);
  auto abs = [&](__m128d d) __attribute__((target("avx2"))) { return _mm_andnot_pd(signBit, d); };
  auto near = [&](__m128d d) __attribute__((target("avx2"))) {
    // d < 0 ? d - 0.5 : d + 0.5, then truncated: -0.5 for the negative lanes (not -0).
    const __m128d negative = _mm_cmplt_pd(d, _mm_setzero_pd());
    return _mm_round_pd(_mm_add_pd(d, _mm_or_pd(half, _mm_and_pd(negative, signBit))), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  };
  const __m128d c = _mm_setr_pd(u.c, v.c), dx = _mm_setr_pd(u.dx, v.dx), dy = _mm_setr_pd(u.dy, v.dy);
  const __m128d size = _mm_setr_pd(width, height);
  const __m128d sx = _mm_mul_pd(dx, size), sy = _mm_mul_pd(dy, size);
  __m128d ok = _mm_and_pd(_mm_cmplt_pd(abs(sx), largest), _mm_cmplt_pd(abs(sy), largest));
  const __m128d kx = near(sx), ky = near(sy);
  // t = plane.At(x, y) * size - 0.5, At's sums in At's order.
  auto t = [&](double x, double y) __attribute__((target("avx2"))) {
    const __m128d at = _mm_add_pd(_mm_add_pd(c, _mm_mul_pd(dx, _mm_set1_pd(x))), _mm_mul_pd(dy, _mm_set1_pd(y)));
    return _mm_sub_pd(_mm_mul_pd(at, size), half);
  };
  auto g = [&](__m128d tv, double x, double y) __attribute__((target("avx2"))) {
    return _mm_sub_pd(_mm_sub_pd(tv, _mm_mul_pd(kx, _mm_set1_pd(x))), _mm_mul_pd(ky, _mm_set1_pd(y)));
  };
  const __m128d t0 = t(x0, y0);
  ok = _mm_and_pd(ok, _mm_cmplt_pd(abs(t0), largest));
  const __m128d g0 = g(t0, x0, y0), whole = near(g0);
  ok = _mm_and_pd(ok, _mm_cmple_pd(abs(_mm_sub_pd(g0, whole)), tolerance));
  const double corners[3][2] = {{x1, y0}, {x0, y1}, {x1, y1}};
  for (const auto& corner : corners) {
    const __m128d tc = t(corner[0], corner[1]);
    ok = _mm_and_pd(ok, _mm_cmplt_pd(abs(tc), largest));
    ok = _mm_and_pd(ok, _mm_cmple_pd(abs(_mm_sub_pd(g(tc, corner[0], corner[1]), whole)), tolerance));
  }
  return _mm_movemask_pd(ok) == 3;
}
#endif

bool LinearReadsWholeTexels(const Primitive& prim, double width, double height) {
  if (!prim.boundsKnown) return false;
  const double x0 = prim.minX, x1 = prim.maxX, y0 = prim.minY, y1 = prim.maxY;
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return ReadsWholeTexelsAvx2(prim.u, prim.v, width, height, x0, x1, y0, y1);
#endif
  return ReadsWholeTexelsAlong(prim.u, width, x0, x1, y0, y1) && ReadsWholeTexelsAlong(prim.v, height, x0, x1, y0, y1);
}

// Per pixel of f: 1 where the texture of size (width, height) is minified at the pixel centre
// (the longer of the footprints along x and y exceeds one texel), else 0. The footprint is the
// perspective-correct derivative of (u, v) at the centre; where rhw is not positive, `fallback`.
void MinifiedPixels(const Primitive& prim, const Fragments& f, double width, double height, uint8_t fallback,
                    uint8_t* out) {
  constexpr double kLimit = (1.0 + 1e-9) * (1.0 + 1e-9);
  const Plane &U = prim.u, &V = prim.v, &W = prim.rhw;
  for (int k = 0; k < f.n; ++k) {
    const double x = f.x0 + k, y = f.y, w = W.At(x, y);
    if (!(w > 0)) {
      out[k] = fallback;
      continue;
    }
    const double u = U.At(x, y) / w, v = V.At(x, y) / w;
    const double ux = (U.dx - u * W.dx) / w * width, vx = (V.dx - v * W.dx) / w * height;
    const double uy = (U.dy - u * W.dy) / w * width, vy = (V.dy - v * W.dy) / w * height;
    out[k] = std::max(ux * ux + vx * vx, uy * uy + vy * vy) > kLimit;
  }
}

}  // namespace

void PixelPipeline::Compile(const PipelineState& s, const RenderTarget& t, const DepthBuffer* d) {
  state = s;
  shortcuts = ShortcutsOn();
  target = t;
  stages = CompileStages(s);
  for (int i = 0; i < 2; ++i) {
    const TextureLevel& level = Usable(s.textures[i]) ? *s.textures[i] : kNoTexture;
    if (!Usable(s.textures[i])) state.textures[i] = nullptr;
    sample[i][0] = ChooseSampler(level, s.samplers[i], s.samplers[i].magFilter);
    sample[i][1] = ChooseSampler(level, s.samplers[i], s.samplers[i].minFilter);
    sample[i][2] = ChooseSampler(level, s.samplers[i], TextureFilter::Point);
  }
  alphaTest = s.alphaTest ? ChooseAlphaTest(s.alphaFunc) : nullptr;

  useDepth = s.zEnable && d && d->data && d->width > 0 && d->height > 0;
  depthTest = nullptr;
  depthWrite = nullptr;
  depthRowTest = nullptr;
  depthRowWrite = nullptr;
  if (useDepth) {
    depth = *d;
    depthScale = DepthScale(d->format);
    depthTest = ChooseDepthTest(d->format, s.zFunc);
    depthWrite = s.zWrite ? ChooseDepthWrite(d->format) : nullptr;
    depthRowTest = ChooseDepthRowTest(d->format, s.zFunc);
    depthRowWrite = s.zWrite ? ChooseDepthRowWrite(d->format) : nullptr;
    useDepth = depthTest || depthWrite;
  }

  blend = BlendState{};
  blend.src = s.srcBlend;
  blend.dst = s.dstBlend;
  blend.op = s.blendOp;
  blend.factor = s.blendFactor;
  uint32_t writeMask = ((s.colorWriteMask & 1) ? 0x00FF0000u : 0) | ((s.colorWriteMask & 2) ? 0x0000FF00u : 0) |
                       ((s.colorWriteMask & 4) ? 0x000000FFu : 0) | ((s.colorWriteMask & 8) ? 0xFF000000u : 0);
  blend.keepMask = ~writeMask;
  if (!t.hasAlpha) {
    blend.keepMask &= 0x00FFFFFF;
    blend.destAlphaFill = blend.forceAlpha = 0xFF000000;
  }
  merge = ChooseMerge(blend, s.blend);
  blendSrcAlpha = s.blend && blend.op == BlendOp::Add && blend.src == Blend::SrcAlpha && blend.dst == Blend::InvSrcAlpha;

  // The alpha test as the interval of alphas that pass.
  const int ref = s.alphaRef;
  alphaInterval = true;
  alphaLo = 0, alphaHi = 255;
  if (alphaTest) {
    switch (s.alphaFunc) {
      case CompareFunc::Never: alphaLo = 1, alphaHi = 0; break;
      case CompareFunc::Less: alphaHi = ref - 1; break;
      case CompareFunc::Equal: alphaLo = alphaHi = ref; break;
      case CompareFunc::LessEqual: alphaHi = ref; break;
      case CompareFunc::Greater: alphaLo = ref + 1; break;
      case CompareFunc::GreaterEqual: alphaLo = ref; break;
      default: alphaInterval = false; break;  // NotEqual
    }
  }
  linearFilter[0] = !IsPoint(s.samplers[0].magFilter);
  linearFilter[1] = !IsPoint(s.samplers[0].minFilter);
  bool alphaFromTexture = false;
  stageTexturesDiffuse = state.textures[0] && FastStage(s.stages[0], colorModulate, alphaModulate, alphaFromTexture);
  stagePassesDiffuse = !state.textures[0] && PassesDiffuse(s.stages[0], diffuseColor, diffuseAlpha);
  gather = nullptr;
  texelRows32 = texelRows16 = false;
  if (state.textures[0]) {
    gather = ChooseGather(state.textures[0]->format);
    texelRows32 = state.textures[0]->format == TexelFormat::A8R8G8B8 || state.textures[0]->format == TexelFormat::X8R8G8B8;
    texelRows16 = state.textures[0]->format == TexelFormat::A4R4G4B4;
  }
  for (int m = 0; m < 2; ++m)
    for (int b = 0; b < 2; ++b) {
      shadeRow[m][b] = ChooseShadeRow(m != 0, b != 0, alphaTest != nullptr);
      shadeRow16[m][b] = ChooseShadeRowA4R4G4B4(m != 0, b != 0, alphaTest != nullptr);
      shadeRows[m][b] = ChooseShadeRows(m != 0, b != 0, alphaTest != nullptr);
    }
  texelOr = (!alphaFromTexture || (state.textures[0] && state.textures[0]->format == TexelFormat::X8R8G8B8)) ? 0xFF000000u : 0;
}

void PixelPipeline::Shade(const Primitive& prim, Fragments& f) const {
  if ((stages.readsTexture[0] && state.textures[0]) || (stages.readsTexture[1] && state.textures[1])) InterpolateUV(prim, f);
  InterpolateColors(prim, f);
  for (int s = 0; s < 2; ++s) {
    if (!stages.readsTexture[s]) continue;
    const TextureLevel& level = state.textures[s] ? *state.textures[s] : kNoTexture;
    if (prim.perspective && sample[s][0] != sample[s][1]) {
      // The footprint changes across the primitive: each pixel takes its own filter, in runs.
      uint8_t minified[kChunk];
      MinifiedPixels(prim, f, level.width, level.height, prim.minify[s], minified);
      for (int a = 0, b = 0; a < f.n; a = b) {
        while (b < f.n && minified[b] == minified[a]) ++b;
        sample[s][minified[a]](level, state.samplers[s], f.u + a, f.v + a, b - a, f.texel[s] + a);
      }
      continue;
    }
    if (prim.pointSample[s]) Took(Shortcut::WholeTexels, uint64_t(f.n));
    sample[s][prim.pointSample[s] ? 2 : prim.minify[s]](level, state.samplers[s], f.u, f.v, f.n, f.texel[s]);
  }
  RunStages(stages, f);
  if (state.specularEnable) {
    for (int k = 0; k < f.n; ++k) {
      uint32_t c = f.color[k], sp = f.specular[k] | 0xFF000000;
      f.color[k] = PerChannel(c, sp, [](uint32_t a, uint32_t b) { return std::min(255u, a + b); }) & 0x00FFFFFF;
      f.color[k] |= c & 0xFF000000;
    }
  }
  if (alphaTest) alphaTest(f, state.alphaRef);
}

bool PixelPipeline::JudgeFootprint(Primitive& prim, bool stepsKnown) const {
  bool textured = false;
  for (int s = 0; s < 2; ++s) {
    if (!stepsKnown) prim.minify[s] = false;
    if (!stages.readsTexture[s] || !state.textures[s]) continue;
    textured = true;
    double w = state.textures[s]->width, h = state.textures[s]->height;
    if (!stepsKnown) {
      const Plane &U = prim.u, &V = prim.v;
      double dudx = U.dx, dudy = U.dy, dvdx = V.dx, dvdy = V.dy;
      if (prim.perspective) {
        double rw = prim.rhw.At(prim.refX, prim.refY);
        if (rw > 0) {
          double u = U.At(prim.refX, prim.refY) / rw, v = V.At(prim.refX, prim.refY) / rw;
          dudx = (U.dx - u * prim.rhw.dx) / rw, dudy = (U.dy - u * prim.rhw.dy) / rw;
          dvdx = (V.dx - v * prim.rhw.dx) / rw, dvdy = (V.dy - v * prim.rhw.dy) / rw;
        }
      }
      double footprint = std::max(Length(dudx * w, dvdx * h), Length(dudy * w, dvdy * h));
      prim.minify[s] = footprint > 1.0 + 1e-9;
    }
    const TextureFilter filter = prim.minify[s] ? state.samplers[s].minFilter : state.samplers[s].magFilter;
    prim.pointSample[s] = Uses(Shortcut::WholeTexels) && !IsPoint(filter) && !prim.perspective &&
                          LinearReadsWholeTexels(prim, w, h);
  }
  return textured;
}

bool PixelPipeline::PointSamplesOnTexelCentres(const Primitive& prim) const {
  const TextureFilter filter = prim.minify[0] ? state.samplers[0].minFilter : state.samplers[0].magFilter;
  return Uses(Shortcut::WholeTexels) && !IsPoint(filter) && !prim.perspective;
}

bool PixelPipeline::Prepare(Primitive& prim, bool planKnown) const {
  const bool textured = JudgeFootprint(prim, false);
  if (planKnown) return true;  // the footprint is the spans' to read; the plan does not depend on it

  const bool varies = textured || (!prim.diffuseConstant && stages.readsDiffuse) ||
                      (!prim.specularConstant && (stages.readsSpecular || state.specularEnable));
  if (!varies) {
    Fragments f;
    f.n = 1;
    f.x0 = int(prim.refX);
    f.y = int(prim.refY);
    f.live[0] = 1;
    Primitive flat = prim;
    flat.diffuseConstant = flat.specularConstant = true;
    Shade(flat, f);
    if (!f.live[0]) return false;  // the alpha test rejects the whole primitive
    prim.constantColor = f.color[0];
  }
  const uint32_t d = prim.diffuseValue;
  prim.modulate = (alphaModulate ? d & 0xFF000000 : 0xFF000000) | (colorModulate ? d & 0x00FFFFFF : 0x00FFFFFF);
  Plan color = Plan::General;
  prim.plan = ChoosePlan(prim, varies, &color);
  prim.rows = nullptr;
  prim.fallback = &GeneralSpan;
  switch (prim.plan == Plan::DepthTested ? color : prim.plan) {
    case Plan::General: prim.span = &GeneralSpan; break;
    case Plan::ConstantFill: prim.span = &ConstantFillSpan; break;
    case Plan::ConstantBlend: prim.span = &ConstantSrcAlphaSpan; break;
    case Plan::ConstantMerge: prim.span = &ConstantMergeSpan; break;
    case Plan::Diffuse: prim.span = &DiffuseSpan; break;
    case Plan::Textured: prim.span = &TexturedSpan<false, false>, prim.rows = &TexturedRows<false, false>; break;
    case Plan::TexturedModulate: prim.span = &TexturedSpan<true, false>, prim.rows = &TexturedRows<true, false>; break;
    case Plan::TexturedBlend: prim.span = &TexturedSpan<false, true>, prim.rows = &TexturedRows<false, true>; break;
    case Plan::TexturedModulateBlend: prim.span = &TexturedSpan<true, true>, prim.rows = &TexturedRows<true, true>; break;
    case Plan::DepthTested: break;
  }
  if (prim.plan == Plan::DepthTested) {
    prim.colorSpan = prim.span;
    prim.span = &DepthTestedSpan;
    prim.rows = nullptr;
    prim.fallback = &DepthPassedSpan;
  }
  return true;
}

Plan PixelPipeline::ChoosePlan(const Primitive& prim, bool varies, Plan* color) const {
  if (GeneralPlanForced()) return Plan::General;
  const bool store = blend.keepMask == 0 && !state.blend;       // every channel stored as shaded
  const bool storeSrcAlpha = blend.keepMask == 0 && blendSrcAlpha;  // ... or blended SrcAlpha / InvSrcAlpha
  // The colours' plan, depth aside.
  Plan plan = Plan::General;
  const bool oneStage = stages.count == 1 && !state.specularEnable;
  if (!varies) {
    plan = store ? Plan::ConstantFill : storeSrcAlpha ? Plan::ConstantBlend : Plan::ConstantMerge;
  } else if (oneStage && stageTexturesDiffuse && alphaInterval && (store || storeSrcAlpha) && !prim.perspective &&
             prim.diffuseConstant) {
    const bool modulate = prim.modulate != 0xFFFFFFFF;
    if (blendSrcAlpha) plan = modulate ? Plan::TexturedModulateBlend : Plan::TexturedBlend;
    else plan = modulate ? Plan::TexturedModulate : Plan::Textured;
  } else if (oneStage && stagePassesDiffuse && !alphaTest && store) {
    plan = Plan::Diffuse;
  }
  if (!useDepth) return plan;
  // The alpha test decides which pixels write depth: only the general plan runs it before.
  if (plan == Plan::General || alphaTest) return Plan::General;
  *color = plan;
  return Plan::DepthTested;
}

}  // namespace tw::d3d::raster
