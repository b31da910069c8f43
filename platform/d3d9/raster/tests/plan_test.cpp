// Each fast plan against the general one: the state and primitive it is made for must be drawn by
// it, and give the general plan's pixels bit for bit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "d3d9/raster/row_bands.h"
#include "d3d9/raster/simd.h"
#include "d3d9/raster/tests/raster_fixture.h"

namespace tw::test {
using namespace d3d::raster;
namespace {

std::vector<uint32_t> Noise(int n, uint32_t seed, uint32_t orBits = 0) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(((uint32_t(i) + seed) * 2654435761u ^ seed << 7) | orBits);
  return out;
}

TEST(Plans, EachFastPlanDrawsItsCaseAsTheGeneralPlanDoes) {
  const Texture argb(16, 8, Noise(16 * 8, 3));
  const Texture xrgb(16, 8, Noise(16 * 8, 5), TexelFormat::X8R8G8B8);
  std::vector<uint16_t> nibbles;
  for (uint32_t i = 0; i < 16 * 8; ++i) nibbles.push_back(uint16_t(i * 40503u >> 3));
  Texture a4(1, 1, {0});
  a4.level = TextureLevel{reinterpret_cast<const uint8_t*>(nibbles.data()), 16, 8, 32, TexelFormat::A4R4G4B4};
  std::vector<uint8_t> l8;
  for (int i = 0; i < 16 * 8; ++i) l8.push_back(uint8_t(i * 37));
  Texture lum(1, 1, {0});
  lum.level = TextureLevel{l8.data(), 16, 8, 16, TexelFormat::L8};

  auto blended = [](PipelineState& s) {
    s.blend = true;
    s.srcBlend = Blend::SrcAlpha;
    s.dstBlend = Blend::InvSrcAlpha;
  };
  auto textured = [](const Texture& t, TextureFilter filter = TextureFilter::Point) {
    return [&t, filter](PipelineState& s) {
      s.textures[0] = &t.level;
      s.samplers[0].minFilter = s.samplers[0].magFilter = filter;
    };
  };
  struct Case {
    const char* name;
    std::function<void(PipelineState&)> setup;
    std::vector<Vertex> vertices;
    Plan plan;
  };
  const std::vector<Vertex> gouraud = {V(0.5f, 0.25f, 0x10FF2080), V(30.75f, 3, 0xF0004010), V(3, 19.5f, 0x80A0FF00)};
  // 16 x 8 texels one to one at (2, 3); the same texels stretched over 28 x 13 pixels.
  const std::vector<Vertex> exact = Quad(2, 3, 18, 11, 0xFFFFFFFF), stretched = Quad(1, 2, 29, 15, 0xFFFFFFFF);
  const std::vector<Vertex> tinted = Quad(2, 3, 18, 11, 0x90C08040);
  const std::vector<Vertex> centred = Quad(1.5f, 2.5f, 17.5f, 10.5f, 0xFFFFFFFF);  // linear reads whole texels
  // Magnified, every pixel's four texels inside the texture.
  const std::vector<Vertex> inner = Quad(1, 2, 29, 15, 0xFFFFFFFF, 0.1f, 0.15f, 0.9f, 0.85f);
  const std::vector<Vertex> innerTinted = Quad(1, 2, 29, 15, 0x90C08040, 0.1f, 0.15f, 0.9f, 0.85f);
  const Case cases[] = {
      {"a constant colour", [](PipelineState& s) { s = DiffuseState(); }, Quad(3, 2, 27, 18, 0xFF336699), Plan::ConstantFill},
      {"a constant colour blended", [&](PipelineState& s) { s = DiffuseState(); blended(s); },
       Quad(3, 2, 27, 18, 0x80336699), Plan::ConstantBlend},
      {"a constant colour added", [](PipelineState& s) { s = DiffuseState(); s.blend = true; s.srcBlend = s.dstBlend = Blend::One; },
       Quad(3, 2, 27, 18, 0x80336699), Plan::ConstantMerge},
      {"a constant colour, red masked", [](PipelineState& s) { s = DiffuseState(); s.colorWriteMask = 0xE; },
       Quad(3, 2, 27, 18, 0x80336699), Plan::ConstantMerge},
      {"Gouraud", [](PipelineState& s) { s = DiffuseState(); s.cull = CullMode::None; }, gouraud, Plan::Diffuse},
      {"Gouraud, white modulated", [](PipelineState& s) { s.cull = CullMode::None; }, gouraud, Plan::Diffuse},
      {"a texture", [&](PipelineState& s) { s = TextureState(argb); }, exact, Plan::Textured},
      {"a texture stretched", [&](PipelineState& s) { s = TextureState(argb); }, stretched, Plan::Textured},
      {"an X8R8G8B8 texture", [&](PipelineState& s) { s = TextureState(xrgb); }, exact, Plan::Textured},
      {"an A4R4G4B4 texture", [&](PipelineState& s) { s = TextureState(a4); }, exact, Plan::Textured},
      {"an L8 texture", [&](PipelineState& s) { s = TextureState(lum); }, stretched, Plan::Textured},
      {"linear on texel centres", [&](PipelineState& s) { s = TextureState(argb, TextureAddress::Clamp, TextureFilter::Linear); },
       centred, Plan::Textured},
      {"linear, magnified", [&](PipelineState& s) { s = TextureState(argb, TextureAddress::Wrap, TextureFilter::Linear); },
       inner, Plan::Textured},
      {"linear, clamped past the edges", [&](PipelineState& s) { s = TextureState(argb, TextureAddress::Clamp, TextureFilter::Linear); },
       Quad(1, 2, 29, 15, 0xFFFFFFFF, -0.25f, -0.3f, 1.25f, 1.3f), Plan::Textured},
      {"linear, rotated and minified", [&](PipelineState& s) {
         s = TextureState(argb, TextureAddress::Clamp, TextureFilter::Linear);
         s.cull = CullMode::None;
       }, {V(1, 1, 0xFFFFFFFF, -0.5f, 0.2f), V(31, 6, 0xFFFFFFFF, 2.5f, -0.4f), V(4, 19, 0xFFFFFFFF, 0.3f, 2.1f)}, Plan::Textured},
      {"linear, A4R4G4B4 magnified", [&](PipelineState& s) { s = TextureState(a4, TextureAddress::Clamp, TextureFilter::Linear); },
       inner, Plan::Textured},
      {"linear, modulated and blended", [&](PipelineState& s) { textured(xrgb, TextureFilter::Linear)(s); blended(s); },
       innerTinted, Plan::TexturedModulateBlend},
      {"a texture modulated", textured(argb), tinted, Plan::TexturedModulate},
      {"A4R4G4B4 modulated", textured(a4), tinted, Plan::TexturedModulate},
      {"a texture blended", [&](PipelineState& s) { textured(argb)(s); blended(s); }, exact, Plan::TexturedBlend},
      {"a texture modulated and blended", [&](PipelineState& s) { textured(argb)(s); blended(s); }, tinted,
       Plan::TexturedModulateBlend},
      {"the atlas state", [&](PipelineState& s) {
         textured(a4)(s);
         blended(s);
         s.alphaTest = true;
         s.alphaFunc = CompareFunc::GreaterEqual;
         s.alphaRef = 8;
       }, tinted, Plan::TexturedModulateBlend},
      {"the sprite state", [&](PipelineState& s) {
         textured(argb, TextureFilter::Linear)(s);
         blended(s);
         s.alphaTest = true;
         s.alphaFunc = CompareFunc::Greater;
       }, centred, Plan::TexturedBlend},
  };
  for (const Case& k : cases) {
    Canvas canvas[2] = {Canvas(32, 20, 0xFF204060), Canvas(32, 20, 0xFF204060)};
    uint64_t written[2] = {};
    for (int general = 0; general < 2; ++general) {
      GeneralPlanScope force(general == 1);
      PipelineState s;
      k.setup(s);
      Rasterizer r;
      r.SetTarget(canvas[general].Target(), nullptr);
      r.SetState(s);
      DrawList(r, k.vertices);
      written[general] = r.PixelsWritten();
      const Plan want = general ? Plan::General : k.plan;
      EXPECT_GT(r.PixelsDrawn(want), 0u) << k.name << " by " << PlanName(want);
      EXPECT_EQ(r.PixelsDrawn(want), r.PixelsWritten()) << k.name << " by " << PlanName(want);
    }
    EXPECT_EQ(canvas[0].pixels, canvas[1].pixels) << k.name;
    EXPECT_EQ(written[0], written[1]) << k.name;
  }
}

TEST(Plans, DepthTestedRowsWhosePixelsAllPassTakeTheColourPlan) {
  // A textured quad depth tested LessEqual over a D16 buffer whose rows 4 and up are nearer in
  // their left half: rows 0 to 3 pass whole and are the depth-tested plan's, the others the
  // general plan's. Pixels and depth agree with the general plan alone, in every state.
  const Texture t(16, 8, Noise(16 * 8, 11));
  struct Case {
    const char* name;
    std::function<void(PipelineState&)> setup;
    uint32_t diffuse;
  };
  const Case cases[] = {
      {"a constant colour", [](PipelineState& s) { s = DiffuseState(); }, 0xFF336699},
      {"a texture", [&](PipelineState& s) { s = TextureState(t); }, 0xFFFFFFFF},
      {"a texture modulated and blended", [&](PipelineState& s) {
         s.textures[0] = &t.level;
         s.blend = true;
         s.srcBlend = Blend::SrcAlpha;
         s.dstBlend = Blend::InvSrcAlpha;
       }, 0x90C08040},
      {"Gouraud, depth not written", [](PipelineState& s) { s = DiffuseState(); s.zWrite = false; }, 0},
  };
  for (const Case& k : cases) {
    Canvas canvas[2] = {Canvas(16, 8, 0xFF204060), Canvas(16, 8, 0xFF204060)};
    std::vector<uint16_t> depth[2];
    for (int general = 0; general < 2; ++general) {
      depth[general].assign(16 * 8, 0xFFFF);
      for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 8; ++x) depth[general][size_t(y) * 16 + x] = 0x1000;
      DepthBuffer db{depth[general].data(), 16, 8, 32, DepthFormat::D16};
      GeneralPlanScope force(general == 1);
      PipelineState s;
      k.setup(s);
      s.zEnable = true;
      Rasterizer r;
      r.SetTarget(canvas[general].Target(), &db);
      r.SetState(s);
      std::vector<Vertex> quad = Quad(0, 0, 16, 8, k.diffuse, 0, 0, 1, 1, 0.5f);
      if (k.diffuse == 0)
        for (size_t i = 0; i < quad.size(); ++i) quad[i].diffuse = 0xFF000000u | uint32_t(0x4080C0u * (i % 4 + 1));
      DrawList(r, quad);
      if (general == 0 && k.diffuse != 0) {  // one rectangle
        EXPECT_EQ(r.PixelsDrawn(Plan::DepthTested), 16u * 4u) << k.name;
        EXPECT_EQ(r.PixelsDrawn(Plan::General), 8u * 4u) << k.name;
      } else if (general == 0) {  // two triangles: the rows of each that pass whole
        EXPECT_GT(r.PixelsDrawn(Plan::DepthTested), 16u * 4u) << k.name;
        EXPECT_EQ(r.PixelsDrawn(Plan::DepthTested) + r.PixelsDrawn(Plan::General), 16u * 8u - 8u * 4u) << k.name;
      }
    }
    EXPECT_EQ(canvas[0].pixels, canvas[1].pixels) << k.name;
    EXPECT_EQ(depth[0], depth[1]) << k.name;
  }
}

TEST(Plans, LargePrimitivesShadedInBandsMatchOneThread) {
  // Full-target primitives large enough to be split over threads: the pixels, the depth and the
  // per-plan counts are those of one thread.
  const int w = 800, h = 600;
  const Texture t(64, 64, Noise(64 * 64, 13));
  struct Case {
    const char* name;
    std::function<void(PipelineState&)> setup;
    uint32_t diffuse;
  };
  const Case cases[] = {
      {"Gouraud", [](PipelineState& s) { s = DiffuseState(); s.cull = CullMode::None; }, 0},
      {"depth tested", [&](PipelineState& s) { s = TextureState(t); s.zEnable = true; }, 0xFFFFFFFF},
      {"linear, blended", [&](PipelineState& s) {
         s = TextureState(t, TextureAddress::Clamp, TextureFilter::Linear);
         s.blend = true;
         s.srcBlend = Blend::SrcAlpha;
         s.dstBlend = Blend::InvSrcAlpha;
       }, 0xFFFFFFFF},
      {"general", [&](PipelineState& s) { s = TextureState(t, TextureAddress::Mirror, TextureFilter::Linear); s.specularEnable = true; },
       0xC0FFFFFF},
  };
  for (const Case& k : cases) {
    Canvas canvas[2] = {Canvas(w, h, 0xFF204060), Canvas(w, h, 0xFF204060)};
    std::vector<uint32_t> depth[2];
    uint64_t drawn[2][kPlanCount] = {};
    for (int one = 0; one < 2; ++one) {
      LimitRasterThreads(one ? 1 : 64);
      depth[one].assign(size_t(w) * h, 0xFFFFFF00);
      DepthBuffer db{depth[one].data(), w, h, w * 4, DepthFormat::D24S8};
      PipelineState s;
      k.setup(s);
      Rasterizer r;
      r.SetTarget(canvas[one].Target(), &db);
      r.SetState(s);
      std::vector<Vertex> quad = Quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, k.diffuse, 0, 0, 1.25f, 1.25f, 0.25f);
      if (k.diffuse == 0)
        for (size_t i = 0; i < quad.size(); ++i) quad[i].diffuse = 0xFF000000u | uint32_t(0x4080C0u * (i % 4 + 1));
      quad[4].z = 0.75f;  // z varies along rows
      DrawList(r, quad);
      for (int p = 0; p < kPlanCount; ++p) drawn[one][p] = r.PixelsDrawn(Plan(p));
    }
    LimitRasterThreads(64);
    EXPECT_EQ(canvas[0].pixels, canvas[1].pixels) << k.name;
    EXPECT_EQ(depth[0], depth[1]) << k.name;
    for (int p = 0; p < kPlanCount; ++p) EXPECT_EQ(drawn[0][p], drawn[1][p]) << k.name << " " << PlanName(Plan(p));
    uint64_t fast = 0;
    for (int p = 1; p < kPlanCount; ++p) fast += drawn[0][p];
    EXPECT_EQ(fast > 0, std::string(k.name) != "general") << k.name;
  }
}

// Glyph cells as the atlas font and the font object draw them: many texel-for-pixel rectangles in
// one draw from an atlas, modulated, blended and alpha tested, 1 to 19 pixels wide, over empty
// texel runs.
TEST(Plans, GlyphCellsDrawnAsTheGeneralPlanDoes) {
  constexpr int kW = 64, kH = 32;  // powers of two: texel-for-pixel u and v are exact in float
  std::vector<uint16_t> atlas(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)  // ink in a band of each row, nothing (alpha 0) around it
      atlas[size_t(y * kW + x)] = (x + y) % 13 < 5 ? 0 : uint16_t((uint32_t(x * 7 + y * 3) * 40503u) >> 4 | 0x1000);
  Texture a4(1, 1, {0});
  a4.level = TextureLevel{reinterpret_cast<const uint8_t*>(atlas.data()), kW, kH, kW * 2, TexelFormat::A4R4G4B4};
  std::vector<uint32_t> wide;  // the same texels widened, as the font object's 32-bit atlas holds them
  for (uint16_t texel : atlas) wide.push_back(WidenA4R4G4B4(texel));
  const Texture a8(kW, kH, wide);
  // The atlas font's A4R4G4B4 atlas point sampled; a 32-bit one filtered on texel centres.
  const PipelineState states[] = {GlyphState(a4, TextureFilter::Point), GlyphState(a8, TextureFilter::Linear)};
  // A cell of w x h pixels at (x, y) reading texels from (tx, ty), rows scaled by rowScale.
  auto cell = [&](float x, float y, int w, int h, int tx, int ty, float rowScale = 1) {
    const float u0 = float(tx) / kW, v0 = float(ty) / kH;
    return Quad(x - 0.5f, y - 0.5f, x + w - 0.5f, y + h - 0.5f, 0xF0FF00FF, u0, v0, u0 + float(w) / kW,
                v0 + float(h) * rowScale / kH);
  };
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
  };
  std::vector<Vertex> line;
  for (int i = 0, x = 1; i < 12; x += 1 + i % 19, ++i) {
    const std::vector<Vertex> q = cell(float(x), 2, 1 + i % 19, 20 - i, i * 3 % 21, i % 4);
    line.insert(line.end(), q.begin(), q.end());
  }
  const Case cases[] = {
      {"a line of cells", line},
      {"rows stretched: texel rows repeat", cell(3, 1, 9, 22, 2, 0, 0.5f)},
      {"rows shrunk: texel rows skipped", cell(3, 1, 9, 12, 2, 0, 2)},
      {"rows past the atlas's last row, wrapped", cell(4, 0, 17, 23, 5, 19)},
      {"above the atlas's first row", cell(2, 3, 11, 14, 1, -4)},
  };
  for (const PipelineState& state : states)
    for (const Case& k : cases) {
      const std::string name = std::string(k.name) + (state.textures[0] == &a4.level ? ", A4R4G4B4" : ", A8R8G8B8");
      Canvas canvas[2] = {Canvas(130, 24, 0xFF204060), Canvas(130, 24, 0xFF204060)};
      uint64_t written[2] = {}, fast = 0;
      for (int general = 0; general < 2; ++general) {
        GeneralPlanScope force(general == 1);
        Rasterizer r;
        r.SetTarget(canvas[general].Target(), nullptr);
        r.SetState(state);
        DrawList(r, k.vertices);
        written[general] = r.PixelsWritten();
        if (!general) fast = r.PixelsDrawn(Plan::TexturedModulateBlend);
      }
      EXPECT_GT(fast, 0u) << name;
      EXPECT_EQ(canvas[0].pixels, canvas[1].pixels) << name;
      EXPECT_EQ(written[0], written[1]) << name;
    }
}

// Rectangles of one draw share their setup while only u and v tell them apart: each must still get
// its own colours, its own alpha test outcome and its own filter choice.
TEST(Plans, RectanglesOfOneDrawEachDrawnByTheirOwnAttributes) {
  const Texture t(16, 8, Noise(16 * 8, 11));
  auto join = [](std::initializer_list<std::vector<Vertex>> quads) {
    std::vector<Vertex> all;
    for (const std::vector<Vertex>& q : quads) all.insert(all.end(), q.begin(), q.end());
    return all;
  };
  PipelineState tested = DiffuseState();
  tested.alphaTest = true;
  tested.alphaFunc = CompareFunc::GreaterEqual;
  tested.alphaRef = 0x80;
  PipelineState modulated = TextureState(t);
  modulated.stages[0].colorOp = modulated.stages[0].alphaOp = TextureOp::Modulate;
  modulated.stages[0].colorArg2 = modulated.stages[0].alphaArg2 = TextureArg::Diffuse;
  PipelineState filters = TextureState(t, TextureAddress::Wrap);
  filters.samplers[0].magFilter = TextureFilter::Linear;  // minified point sampled, magnified linear
  // 8 x 4 pixels from u, a texel a pixel (whole texels under the pixel centres; half a texel
  // off across for u = -1/32); the same triangles' corners in other slots; the second triangle's
  // copy of a shared corner with another u; the bottom-left corner moved a pixel (its u kept);
  // left and right swapped with their u (the other winding, drawn since nothing is culled).
  auto glyph = [](float x, float y, float u) {
    return Quad(x, y, x + 8, y + 4, 0xFFFFFFFF, u + 1.0f / 32, 1.0f / 16, u + 1.0f / 32 + 0.5f, 1.0f / 16 + 0.5f);
  };
  auto reorder = [](std::vector<Vertex> q) { return std::vector<Vertex>{q[4], q[1], q[0], q[2], q[0], q[1]}; };
  auto apart = [](std::vector<Vertex> q) {
    q[3].u += 1.0f / 16;
    return q;
  };
  auto slide = [](std::vector<Vertex> q) {
    q[2].x += 1;
    return q;
  };
  auto mirror = [](std::vector<Vertex> q) {
    const float sum = q[0].x + q[4].x, uSum = q[0].u + q[4].u;
    for (Vertex& v : q) v.x = sum - v.x, v.u = uSum - v.u;
    return q;
  };
  PipelineState bothWays = filters;
  bothWays.cull = CullMode::None;
  struct Case {
    const char* name;
    PipelineState state;
    std::vector<Vertex> vertices;
  };
  const Case cases[] = {
      {"colours alternating", modulated,
       join({Quad(1, 1, 9, 7, 0xFF2040FF, 0, 0, 0.5f, 0.75f), Quad(9, 1, 17, 7, 0x80FF8000, 0.5f, 0, 1, 0.75f),
             Quad(17, 1, 25, 7, 0xFF2040FF, 0, 0.25f, 0.5f, 1), Quad(25, 1, 31, 9, 0xFF2040FF, 0.25f, 0, 0.625f, 1)})},
      {"the alpha test failing, passing, failing", tested,
       join({Quad(1, 1, 9, 9, 0x40FF0000), Quad(9, 1, 17, 9, 0x40FF0000, 0.5f, 0.5f, 1, 1),
             Quad(17, 1, 25, 9, 0xC000FF00), Quad(25, 1, 31, 9, 0x40FF0000)})},
      {"minified, magnified, minified", filters,
       join({Quad(1, 1, 5, 5, 0xFFFFFFFF, 0, 0, 1, 1), Quad(5, 1, 29, 15, 0xFFFFFFFF, 0.1f, 0.2f, 0.6f, 0.9f),
             Quad(1, 15, 7, 19, 0xFFFFFFFF, 0, 0, 1, 1)})},
      // Texel for pixel, the same steps throughout: later rectangles may take the first's shape.
      // Each odd one after one of the shape it breaks.
      {"corners moved between slots, a shared corner apart, a corner moved, half a texel off, mirrored", bothWays,
       join({glyph(1, 1, 0), reorder(glyph(9, 1, 0.5f)), glyph(17, 1, 0), apart(glyph(25, 1, 0)), glyph(1, 7, 0),
             slide(glyph(9, 7, 0.25f)), glyph(17, 7, 0.5f), glyph(25, 7, -1.0f / 32), glyph(1, 13, 0.25f),
             mirror(glyph(9, 13, 0)), glyph(17, 13, 0.5f)})},
  };
  // One draw of them all; a draw for each, by the fast plans; a draw for each by the general plan.
  for (const Case& k : cases) {
    std::vector<Canvas> canvas(3, Canvas(32, 20, 0xFF204060));
    for (int way = 0; way < 3; ++way) {
      GeneralPlanScope force(way == 2);
      Rasterizer r;
      r.SetTarget(canvas[size_t(way)].Target(), nullptr);
      r.SetState(k.state);
      if (way == 0) DrawList(r, k.vertices);
      else for (size_t i = 0; i < k.vertices.size(); i += 6) r.Draw(Topology::TriangleList, &k.vertices[i], 6);
      if (way < 2) {
        EXPECT_GT(FastPixels(r), 0u) << k.name;
      }
    }
    EXPECT_EQ(canvas[0].pixels, canvas[1].pixels) << k.name << ": one draw against a draw each";
    EXPECT_EQ(canvas[1].pixels, canvas[2].pixels) << k.name << ": fast against general";
  }
}

// Stretched axis-aligned rectangles wider than one run of pixels, some runs and rows reaching
// outside the texture: the fast plan's texels where it reads them, the general plan's elsewhere.
TEST(Plans, StretchedRectanglesReadTheGeneralPlansTexels) {
  const Texture t(16, 8, Noise(16 * 8, 13));
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    TextureAddress address;
    bool general;  // some pixels need the general plan's addressing
  };
  const std::vector<Vertex> below = Quad(5, 3, 150, 40, 0xFFFFFFFF, 0, 0.2f, 1, 1.5f);
  const Case cases[] = {
      {"inside", Quad(2, 1, 190, 37, 0xFFFFFFFF, 0, 0, 1, 1), TextureAddress::Wrap, false},
      {"shrunk", Quad(3, 2, 12, 7, 0xFFFFFFFF, 0.1f, 0, 0.9f, 1), TextureAddress::Wrap, false},
      {"runs past the right edge", Quad(0, 0, 200, 20, 0xFFFFFFFF, 0, 0, 1.4f, 1), TextureAddress::Wrap, true},
      {"left of the left edge", Quad(1, 4, 181, 30, 0xFFFFFFFF, -0.3f, 0, 0.8f, 1), TextureAddress::Clamp, true},
      // A row's texel row is addressed once for the row: only the border colour is left over.
      {"rows past the bottom edge, wrapped", below, TextureAddress::Wrap, false},
      {"rows past the bottom edge, mirrored", below, TextureAddress::Mirror, false},
      {"rows past the bottom edge, clamped", below, TextureAddress::Clamp, false},
      {"rows past the bottom edge, bordered", below, TextureAddress::Border, true},
      {"rows above the top edge, mirrored once", Quad(5, 3, 150, 40, 0xFFFFFFFF, 0, -0.6f, 1, 0.7f),
       TextureAddress::MirrorOnce, false},
  };
  for (const Case& k : cases) {
    Canvas canvas[2] = {Canvas(200, 40, 0xFF204060), Canvas(200, 40, 0xFF204060)};
    for (int general = 0; general < 2; ++general) {
      GeneralPlanScope force(general == 1);
      Rasterizer r;
      r.SetTarget(canvas[general].Target(), nullptr);
      PipelineState state = TextureState(t, k.address);
      state.samplers[0].borderColor = 0xFF00FF00;
      r.SetState(state);
      DrawList(r, k.vertices);
      if (!general) {
        EXPECT_GT(r.PixelsDrawn(Plan::Textured), 0u) << k.name;
        EXPECT_EQ(r.PixelsDrawn(Plan::General) > 0, k.general) << k.name;
      }
    }
    EXPECT_EQ(canvas[0].pixels, canvas[1].pixels) << k.name;
  }
}

// A quad is one rectangle only when its triangles are one plane: with the top-right corner's u
// 1/256 short of the others' plane, the second triangle's pixels, whose centres lie on texel
// edges, read the texel before; drawn as one rectangle they would read the first triangle's.
TEST(Plans, AQuadWhoseCornersLieOffOnePlaneIsDrawnAsItsTwoTriangles) {
  const Texture t(16, 8, Noise(16 * 8, 17));
  for (float shortBy : {0.0f, 1.0f / 256}) {
    std::vector<Vertex> quad = Quad(0, 0, 16, 8);  // tl, br, bl, tl, tr, br: tr is the second's alone
    quad[4].u -= shortBy;
    Canvas canvas[2] = {Canvas(20, 10, 0xFF204060), Canvas(20, 10, 0xFF204060)};
    uint64_t rectangle = 0;
    for (int general = 0; general < 2; ++general) {
      GeneralPlanScope force(general == 1);
      Rasterizer r;
      r.SetTarget(canvas[general].Target(), nullptr);
      r.SetState(TextureState(t, TextureAddress::Wrap));
      DrawList(r, quad);
      if (!general) rectangle = r.PixelsByShortcut(Shortcut::RectangleFit);
    }
    EXPECT_EQ(rectangle, shortBy == 0 ? 16u * 8u : 0u) << shortBy;
    EXPECT_EQ(canvas[0].pixels, canvas[1].pixels) << shortBy;
  }
}

TEST(Plans, TexturedRowsThatNeedAddressingAreDrawnByTheGeneralPlan) {
  // Wrapped twice across: no row lies inside the texture, every one is the general plan's.
  const Texture t(4, 4, Noise(16, 9));
  Canvas fast(16, 8), general(16, 8);
  for (Canvas* c : {&fast, &general}) {
    GeneralPlanScope force(c == &general);
    Rasterizer r;
    r.SetTarget(c->Target(), nullptr);
    r.SetState(TextureState(t, TextureAddress::Wrap));
    DrawList(r, Quad(0, 0, 16, 8, 0xFFFFFFFF, 0, 0, 2, 2));
    EXPECT_EQ(r.PixelsDrawn(Plan::General), 16u * 8u);
  }
  EXPECT_EQ(fast.pixels, general.pixels);
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// Every depth function, depth writes on and off, D16 and D24S8, textured or not, texture
// coordinates inside [0, 1) or reaching past it: the fast plans' pixels and depths are the general
// plan's. The depth buffer holds bands of rows where every function has rows that pass whole (the
// depth-tested plan's) and rows that pass in part: far, near, equal to the quad's own depth, and
// far and near in alternate runs of eight columns. Reaching past [0, 1), the quad's left run of
// pixels reads inside the texture and its right one needs addressing.
TEST(Plans, DepthTestedDrawsOfEveryFunctionMatchTheGeneralPlan) {
  constexpr int kW = 136, kH = 72;
  const Texture t(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  const CompareFunc funcs[] = {CompareFunc::Never,   CompareFunc::Less,     CompareFunc::Equal,
                               CompareFunc::LessEqual, CompareFunc::Greater, CompareFunc::NotEqual,
                               CompareFunc::GreaterEqual, CompareFunc::Always};
  for (DepthFormat format : {DepthFormat::D16, DepthFormat::D24S8})
    for (CompareFunc func : funcs)
      for (bool write : {true, false})
        for (bool textured : {true, false})
          for (bool outside : {false, true}) {
            const std::string name = std::string(format == DepthFormat::D16 ? "D16" : "D24S8") + ", function " +
                                     std::to_string(int(func)) + (write ? ", written" : ", not written") +
                                     (textured ? ", textured" : ", untextured") +
                                     (outside ? ", coordinates outside [0, 1)" : ", coordinates inside [0, 1)");
            const int bytes = format == DepthFormat::D16 ? 2 : 4;
            std::vector<uint8_t> depth[2];
            Canvas canvas[2] = {Canvas(kW, kH, 0xFF99D249), Canvas(kW, kH, 0xFF99D249)};
            uint64_t fast = 0;
            for (int general = 0; general < 2; ++general) {
              std::vector<uint8_t>& d = depth[general];
              d.assign(size_t(kW) * kH * bytes, 0xFF);  // far everywhere
              DepthBuffer db{d.data(), kW, kH, kW * bytes, format};
              {
                // Rows 22 to 39 near (0), rows 40 to 57 the quad's own depth, rows 58 and down
                // near in every other run of eight columns.
                GeneralPlanScope force;
                PipelineState fill = DiffuseState();
                fill.zEnable = true;
                fill.zFunc = CompareFunc::Always;
                Rasterizer r;
                r.SetTarget(canvas[general].Target(), &db);
                r.SetState(fill);
                DrawList(r, Quad(0, 22, kW, 40, 0xFF000000, 0, 0, 1, 1, 0.0f));
                DrawList(r, Quad(0, 40, kW, 58, 0xFF000000, 0, 0, 1, 1, 0.25f));
                for (int x = 0; x < kW; x += 16) DrawList(r, Quad(float(x), 58, float(x + 8), kH, 0xFF000000, 0, 0, 1, 1, 0.0f));
                std::fill(canvas[general].pixels.begin(), canvas[general].pixels.end(), 0xFF99D249);
              }
              GeneralPlanScope force(general == 1);
              PipelineState s = textured ? TextureState(t, TextureAddress::Wrap) : DiffuseState();
              s.zEnable = true;
              s.zFunc = func;
              s.zWrite = write;
              Rasterizer r;
              r.SetTarget(canvas[general].Target(), &db);
              r.SetState(s);
              const float u0 = outside ? 0.25f : 0, v0 = outside ? -2.75f : 0;
              DrawList(r, Quad(4, 4, 132, 68, 0xFF0000FF, u0, v0, u0 + 1, v0 + 1, 0.25f));
              if (!general) fast = FastPixels(r);
            }
            EXPECT_EQ(fast > 0, func != CompareFunc::Never) << name;
            EXPECT_EQ(canvas[0].pixels, canvas[1].pixels) << name;
            EXPECT_EQ(depth[0], depth[1]) << name;
          }
}

}  // namespace
}  // namespace tw::test
