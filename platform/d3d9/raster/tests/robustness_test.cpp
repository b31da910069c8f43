// Random primitives, states and indices: nothing is written outside the viewport, nothing read
// outside the vertices, indices or texels (the sanitizer build checks the reads).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "d3d9/raster/tests/raster_fixture.h"

namespace tw::test {
namespace {

TEST(Robustness, RandomDrawsStayInsideTheViewport) {
  std::mt19937 rng(1234);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  auto coordinate = [&]() -> float {
    switch (pick(8)) {
      case 0: return float(pick(2000) - 1000) * 1e6f;  // far outside
      case 1: return std::nanf("");
      case 2: return float(pick(40) - 4);              // on centres
      default: return float(pick(4000)) / 100.0f - 4.0f;
    }
  };
  const Texture textures[] = {Texture(3, 5, std::vector<uint32_t>(15, 0x80FF8040)),
                              Texture(16, 16, std::vector<uint32_t>(256, 0xFF102030), TexelFormat::X8R8G8B8)};
  std::vector<uint32_t> depth24(40 * 30, 0xFFFFFF77);
  uint64_t written = 0;
  for (int round = 0; round < 2000; ++round) {
    Canvas c(40, 30, 0x12345678);
    std::fill(depth24.begin(), depth24.end(), 0xFFFFFF77u);
    Rasterizer r;
    DepthBuffer db{depth24.data(), 40, 30, 160, DepthFormat::D24S8};
    r.SetTarget(c.Target(pick(2) == 0), &db);
    Rect viewport{pick(10), pick(10), 20 + pick(30), 15 + pick(25)};
    r.SetViewport(viewport);
    PipelineState s;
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
      int t = pick(3);
      s.textures[st] = t < 2 ? &textures[t].level : nullptr;
    }
    r.SetState(s);
    std::vector<Vertex> v;
    for (int i = 0; i < 12; ++i) {
      Vertex vertex = V(coordinate(), coordinate(), rng(), float(pick(100)) / 10 - 5, float(pick(100)) / 10 - 5,
                        float(pick(15)) / 10 - 0.2f, pick(4) == 0 ? float(pick(5)) / 2 : 1.0f);
      vertex.specular = rng();
      v.push_back(vertex);
    }
    Topology topology = Topology(1 + pick(6));
    if (pick(2)) {
      r.Draw(topology, v.data(), int(v.size()));
    } else {
      std::vector<uint32_t> indices;
      for (int i = 0; i < 15; ++i) indices.push_back(pick(4) == 0 ? rng() : uint32_t(pick(12)));
      std::vector<uint16_t> small(indices.begin(), indices.end());
      if (pick(2)) r.DrawIndexed(topology, v.data(), int(v.size()), indices.data(), true, int(indices.size()));
      else r.DrawIndexed(topology, v.data(), int(v.size()), small.data(), false, int(small.size()));
    }
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        bool inside = x >= viewport.left && x < viewport.right && y >= viewport.top && y < viewport.bottom;
        if (!inside) {
          ASSERT_EQ(c.At(x, y), 0x12345678u) << "round " << round << " at " << x << "," << y;
          ASSERT_EQ(depth24[size_t(y) * 40 + x], 0xFFFFFF77u) << "round " << round << " at " << x << "," << y;
        }
        ASSERT_EQ(depth24[size_t(y) * 40 + x] & 0xFF, 0x77u);  // the stencil byte never changes
      }
    written += r.PixelsWritten();
  }
  EXPECT_GT(written, 20000u);  // the draws did reach the target
}

}  // namespace
}  // namespace tw::test
