// Random primitives, states and indices, each drawn by the plans the rasterizer picks and again by
// the general plan alone: both give the same pixels and depth, nothing is written outside the
// viewport, nothing read outside the vertices, indices or texels (the sanitizer build checks the
// reads), and every plan draws some of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "d3d9/raster/tests/raster_fixture.h"

namespace tw::test {
namespace {

// The seed is fixed, so a failing round comes back on the next run of the same build. State,
// vertices and indices are made once a round and shared by both passes; adding or dropping a pick
// shifts the scenes after it.
TEST(Robustness, RandomDrawsMatchTheGeneralPlanAndStayInsideTheViewport) {
  std::mt19937 rng(1234);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  // One call in eight gives a value from -1e9 to 9.99e8, one a NaN and one a whole number from -4
  // to 35. The other five give hundredths from -4 to 35.99, between centres and across the
  // canvas's left and top edges.
  auto coordinate = [&]() -> float {
    switch (pick(8)) {
      case 0: return float(pick(2000) - 1000) * 1e6f;  // far outside
      case 1: return std::nanf("");
      case 2: return float(pick(40) - 4);              // on centres
      default: return float(pick(4000)) / 100.0f - 4.0f;
    }
  };
  std::vector<uint32_t> varied;
  for (uint32_t i = 0; i < 256; ++i) varied.push_back(i * 2654435761u);
  std::vector<uint16_t> nibbles(varied.begin(), varied.end());
  // The single texel only satisfies the constructor: the level set next points into nibbles, 16
  // two-byte texels or 32 bytes a row. The copy in the array below keeps that pointer, so nibbles
  // must outlive the draws.
  Texture a4(1, 1, {0});
  a4.level = TextureLevel{reinterpret_cast<const uint8_t*>(nibbles.data()), 16, 16, 32, TexelFormat::A4R4G4B4};
  const Texture textures[] = {Texture(3, 5, std::vector<uint32_t>(15, 0x80FF8040)),
                              Texture(16, 16, std::vector<uint32_t>(256, 0xFF102030), TexelFormat::X8R8G8B8),
                              Texture(16, 16, varied), a4};
  constexpr int kTextures = 4;
  uint64_t drawn[kPlanCount] = {};
  for (int round = 0; round < 3000; ++round) {
    // Even rounds: any state. Odd rounds: the states the fast plans are made for, varied.
    const bool nearFast = round % 2 == 1;
    PipelineState s;
    // 1 + pick(n) gives 1 to n, so a value added to one of these enums is not covered until its
    // count here grows.
    s.fill = FillMode(1 + pick(3));
    s.shade = ShadeMode(1 + pick(2));
    s.cull = CullMode(1 + pick(3));
    s.zEnable = pick(2);
    s.zFunc = CompareFunc(1 + pick(8));
    s.alphaTest = pick(2);
    s.alphaFunc = CompareFunc(1 + pick(8));
    s.alphaRef = uint8_t(pick(256));
    s.blend = pick(2);
    s.srcBlend = Blend(1 + pick(15));
    s.dstBlend = Blend(1 + pick(15));
    s.blendOp = BlendOp(1 + pick(5));
    s.colorWriteMask = uint32_t(pick(16));
    s.specularEnable = pick(2);
    for (int st = 0; st < 2; ++st) {
      s.stages[st].colorOp = TextureOp(1 + pick(16));
      s.stages[st].alphaOp = TextureOp(1 + pick(16));
      s.stages[st].colorArg1 = uint32_t(pick(7)) | (pick(2) ? TextureArg::Complement : 0);
      s.stages[st].colorArg2 = uint32_t(pick(7)) | (pick(2) ? TextureArg::AlphaReplicate : 0);
      s.stages[st].alphaArg1 = uint32_t(pick(7));
      s.stages[st].alphaArg2 = uint32_t(pick(7));
      s.samplers[st].addressU = TextureAddress(1 + pick(5));
      s.samplers[st].addressV = TextureAddress(1 + pick(5));
      s.samplers[st].minFilter = TextureFilter(pick(3));
      s.samplers[st].magFilter = TextureFilter(pick(3));
      // pick(5) gives 0 to 4, and 4 leaves the stage without a texture.
      int t = pick(kTextures + 1);
      s.textures[st] = t < kTextures ? &textures[t].level : nullptr;
    }
    // This overwrites only part of the state above; culling, shading, the compare functions and
    // the samplers keep their random values.
    if (nearFast) {
      const TextureOp ops[] = {TextureOp::Modulate, TextureOp::SelectArg1, TextureOp::SelectArg2, TextureOp::Disable};
      s.fill = FillMode::Solid;
      s.zEnable = pick(4) == 0;
      s.alphaTest = pick(3) == 0;
      s.blend = pick(2);
      s.srcBlend = Blend::SrcAlpha;
      s.dstBlend = Blend::InvSrcAlpha;
      s.blendOp = BlendOp::Add;
      if (pick(4) == 0) s.srcBlend = Blend(1 + pick(15));
      s.colorWriteMask = pick(4) == 0 ? uint32_t(pick(16)) : 0xF;
      s.specularEnable = pick(4) == 0;
      // pick(3) stops short of Disable, which as a colour operation would switch the whole stage
      // off; the alpha operation may take it.
      s.stages[0].colorOp = ops[pick(3)];
      s.stages[0].alphaOp = ops[pick(4)];
      const uint32_t args[] = {TextureArg::Texture, TextureArg::Diffuse, TextureArg::Current};
      s.stages[0].colorArg1 = args[pick(3)], s.stages[0].colorArg2 = args[pick(3)];
      s.stages[0].alphaArg1 = args[pick(3)], s.stages[0].alphaArg2 = args[pick(3)];
      s.stages[1].colorOp = pick(4) == 0 ? TextureOp::Modulate : TextureOp::Disable;
    }
    std::vector<Vertex> v;
    for (int i = 0; i < 12; ++i) {
      // One draw from the generator a statement, in reading order: as arguments of one call they
      // would come in the order the compiler picks, and each compiler would make its own scenes.
      const float x = coordinate();
      const float y = coordinate();
      const uint32_t diffuse = rng();
      const float u = float(pick(100)) / 10 - 5;
      const float tv = float(pick(100)) / 10 - 5;
      // Depths run from -0.2 to 1.2, past both ends of the 0 to 1 range.
      const float z = float(pick(15)) / 10 - 0.2f;
      const float rhw = pick(4) == 0 ? float(pick(5)) / 2 : 1.0f;
      Vertex vertex = V(x, y, diffuse, u, tv, z, rhw);
      vertex.specular = rng();
      v.push_back(vertex);
    }
    if (nearFast && pick(2)) {  // axis-aligned quads, texels one to one or scaled, one diffuse colour
      const uint32_t diffuse = pick(2) ? 0xFFFFFFFFu : rng();
      // The scale is 1, 1.5, 2 or 2.5. On a 16-texel texture a width of 8 at scale 2 spans 8 / 16
      // / 2 = 0.25 in u, which is 4 texels, so two pixels share a texel.
      const float scale = pick(2) ? 1.0f : float(2 + pick(4)) / 2;
      for (int q = 0; q < 2; ++q) {
        const float x0 = float(pick(40) - 4) + (pick(2) ? 0.5f : 0), y0 = float(pick(30) - 4) + (pick(2) ? 0.5f : 0);
        const float w = float(1 + pick(12)), h = float(1 + pick(12));
        const float u0 = float(pick(5)) / 16, v0 = float(pick(5)) / 16;
        std::vector<Vertex> quad = Quad(x0, y0, x0 + w, y0 + h, diffuse, u0, v0, u0 + w / 16 / scale, v0 + h / 16 / scale);
        std::copy(quad.begin(), quad.end(), v.begin() + 6 * q);
      }
    }
    const bool indexed = pick(2), indices32 = pick(2);
    Topology topology = nearFast ? Topology::TriangleList : Topology(1 + pick(6));
    std::vector<uint32_t> indices;
    // A quarter of the indices are raw 32-bit values, mostly far past the 12 vertices. The 16-bit
    // copy keeps the low halves, which leaves indices 0 to 11 as they are.
    for (int i = 0; i < 15; ++i) indices.push_back(pick(4) == 0 ? rng() : uint32_t(pick(12)));
    std::vector<uint16_t> small(indices.begin(), indices.end());
    const bool targetAlpha = pick(2) == 0;
    // The last two values reach 49 and 39, past the 40 x 30 canvas, so clipping to the target is
    // exercised as well.
    const Rect viewport{pick(10), pick(10), 20 + pick(30), 15 + pick(25)};

    Canvas canvas[2] = {Canvas(40, 30, 0x12345678), Canvas(40, 30, 0x12345678)};
    // The largest 24-bit depth, above a stencil byte of 0x77.
    std::vector<uint32_t> depth24[2] = {std::vector<uint32_t>(40 * 30, 0xFFFFFF77),
                                        std::vector<uint32_t>(40 * 30, 0xFFFFFF77)};
    for (int general = 0; general < 2; ++general) {
      // The destructor clears the force at the end of the pass, also when an ASSERT returns early,
      // so the next round's first pass picks its plans freely.
      GeneralPlanScope force(general == 1);
      Canvas& c = canvas[general];
      Rasterizer r;
      DepthBuffer db{depth24[general].data(), 40, 30, 160, DepthFormat::D24S8};
      r.SetTarget(c.Target(targetAlpha), &db);
      r.SetViewport(viewport);
      r.SetState(s);
      if (!indexed) r.Draw(topology, v.data(), int(v.size()));
      else if (indices32) r.DrawIndexed(topology, v.data(), int(v.size()), indices.data(), true, int(indices.size()));
      else r.DrawIndexed(topology, v.data(), int(v.size()), small.data(), false, int(small.size()));
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          bool inside = x >= viewport.left && x < viewport.right && y >= viewport.top && y < viewport.bottom;
          if (!inside) {
            ASSERT_EQ(c.At(x, y), 0x12345678u) << "round " << round << " at " << x << "," << y;
            ASSERT_EQ(depth24[general][size_t(y) * 40 + x], 0xFFFFFF77u) << "round " << round << " at " << x << "," << y;
          }
          ASSERT_EQ(depth24[general][size_t(y) * 40 + x] & 0xFF, 0x77u);  // the stencil byte never changes
        }
      // Only the free pass counts, as the forced one says nothing about which plans get picked.
      // The rasterizer is new in each pass, so its counts cover this draw alone.
      if (general == 0)
        for (int p = 0; p < kPlanCount; ++p) drawn[p] += r.PixelsDrawn(Plan(p));
    }
    ASSERT_EQ(canvas[0].pixels, canvas[1].pixels) << "round " << round;
    ASSERT_EQ(depth24[0], depth24[1]) << "round " << round;
  }
  // Without this check the comparisons could pass while a fast plan was never picked, leaving it
  // untested.
  for (int p = 0; p < kPlanCount; ++p) EXPECT_GT(drawn[p], 0u) << PlanName(Plan(p));
}

}  // namespace
}  // namespace tw::test
