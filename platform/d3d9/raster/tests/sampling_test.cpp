// Texture sampling: the texel-to-pixel mapping, addressing, filtering, formats and perspective.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/tests/raster_fixture.h"

namespace tw::test {
namespace {

Texture Distinct(int w, int h) {
  std::vector<uint32_t> t;
  for (int i = 0; i < w * h; ++i) t.push_back(0xFF000000u | (uint32_t(i) * 0x010305u + 0x102030u));
  return Texture(w, h, t);
}

// Draws a quad with state s on a w x h canvas and returns the canvas.
Canvas Render(int w, int h, const PipelineState& s, const std::vector<Vertex>& v) {
  Canvas c(w, h);
  Rasterizer r;
  r.SetTarget(c.Target(), nullptr);
  r.SetState(s);
  DrawList(r, v);
  return c;
}

TEST(Sampling, PointSamplingMapsTexelsOneToOne) {
  // Two placements give one texel per pixel with point sampling: corners on pixel centres
  // (u = x / w at the centre of pixel x, the programs' quads) and corners half a pixel out
  // (u = (x + 0.5) / w, the texel centres). Both for a texture the size of the target and for
  // an 8 x 4 one, with every filter and through the blended path too.
  const Texture tex = Distinct(8, 4);
  for (float offset : {0.0f, -0.5f}) {
    for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear}) {
      for (bool blend : {false, true}) {
        if (filter == TextureFilter::Linear && offset == 0.0f) continue;  // linear needs texel centres
        PipelineState s = TextureState(tex, TextureAddress::Wrap, filter);
        s.blend = blend;
        s.srcBlend = Blend::SrcAlpha;
        s.dstBlend = Blend::InvSrcAlpha;
        Canvas c = Render(8, 4, s, Quad(offset, offset, 8 + offset, 4 + offset));
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 8; ++x)
            ASSERT_EQ(c.At(x, y), tex.texels[y * 8 + x]) << offset << " " << int(filter) << " " << x << "," << y;
      }
    }
  }
  // The 256 x 256 quad at (50, 50) of the text programs.
  const Texture big = Distinct(256, 256);
  Canvas c = Render(320, 320, TextureState(big), Quad(50, 50, 306, 306));
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(c.At(50 + x, 50 + y), big.texels[y * 256 + x]) << x << "," << y;
}

TEST(Sampling, AddressModesPastTheEdges) {
  // A 4 x 1 texture over 12 pixels with u from -1 to 2: pixel x reads texel x - 4 before addressing.
  const Texture tex(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  const uint32_t border = 0xFFABCDEF;
  struct Case { TextureAddress mode; int expected[12]; };
  const Case cases[] = {
      {TextureAddress::Wrap, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
      {TextureAddress::Clamp, {0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3}},
      {TextureAddress::Mirror, {3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0}},
      {TextureAddress::Border, {-1, -1, -1, -1, 0, 1, 2, 3, -1, -1, -1, -1}},
      {TextureAddress::MirrorOnce, {3, 2, 1, 0, 0, 1, 2, 3, 3, 3, 3, 3}},
  };
  for (const Case& k : cases) {
    PipelineState s = TextureState(tex, k.mode);
    s.samplers[0].addressV = TextureAddress::Clamp;
    s.samplers[0].borderColor = border;
    Canvas c = Render(12, 1, s, Quad(-0.5f, -0.5f, 11.5f, 0.5f, 0xFFFFFFFF, -1, 0, 2, 1));
    for (int x = 0; x < 12; ++x) {
      uint32_t want = k.expected[x] < 0 ? border : tex.texels[k.expected[x]];
      EXPECT_EQ(c.At(x, 0), want) << int(k.mode) << " pixel " << x;
    }
  }
}

TEST(Sampling, WrapAndClampDifferPastOne) {
  const Texture tex = Distinct(4, 4);
  Canvas wrap = Render(8, 4, TextureState(tex, TextureAddress::Wrap), Quad(0, 0, 8, 4, 0xFFFFFFFF, 0, 0, 2, 1));
  Canvas clamp = Render(8, 4, TextureState(tex, TextureAddress::Clamp), Quad(0, 0, 8, 4, 0xFFFFFFFF, 0, 0, 2, 1));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      // One texel a pixel: pixel x samples u = x / 4.
      EXPECT_EQ(wrap.At(x, y), tex.texels[y * 4 + x % 4]);
      EXPECT_EQ(clamp.At(x, y), tex.texels[y * 4 + std::min(x, 3)]);
    }
  // Past u = 1 the two differ: wrap starts over at texel 0, clamp repeats texel 3.
  EXPECT_NE(wrap.At(4, 0), clamp.At(4, 0));
}

TEST(Sampling, LinearFilterMidpointsAndExactTexels) {
  // Two texels, black and white; pixel 0 samples halfway (u = 0.5), the quarter points mix 1:3.
  const Texture tex(2, 1, {0xFF000000, 0xFFFFFFFF});
  PipelineState s = TextureState(tex, TextureAddress::Clamp, TextureFilter::Linear);
  Canvas half = Render(1, 1, s, Quad(-0.5f, -0.5f, 0.5f, 0.5f));
  EXPECT_EQ(half.At(0, 0), 0xFF808080u);
  // Four pixels over u 0..1: centres at texel coordinates 0.25, 0.75, 1.25, 1.75; with clamp the
  // outer two hold the edge texels, the inner two weigh 3:1 and 1:3 (64/256 and 192/256).
  Canvas four = Render(4, 1, s, Quad(-0.5f, -0.5f, 3.5f, 0.5f));
  EXPECT_EQ(four.At(0, 0), 0xFF000000u);
  EXPECT_EQ(four.At(1, 0), 0xFF404040u);
  EXPECT_EQ(four.At(2, 0), 0xFFBFBFBFu);
  EXPECT_EQ(four.At(3, 0), 0xFFFFFFFFu);
}

TEST(Sampling, MinifiedQuadsUseTheMinFilter) {
  // 4 texels onto 2 pixels: point minification takes texels 1 and 3, linear the pairs' averages.
  const Texture tex(4, 1, {0xFF000000, 0xFF404040, 0xFF808080, 0xFFC0C0C0});
  PipelineState s = TextureState(tex, TextureAddress::Clamp, TextureFilter::Point);
  s.samplers[0].minFilter = TextureFilter::Linear;
  Canvas minified = Render(2, 1, s, Quad(-0.5f, -0.5f, 1.5f, 0.5f));
  EXPECT_EQ(minified.At(0, 0), 0xFF202020u);
  EXPECT_EQ(minified.At(1, 0), 0xFFA0A0A0u);
  s.samplers[0].minFilter = TextureFilter::Point;
  s.samplers[0].magFilter = TextureFilter::Linear;
  Canvas point = Render(2, 1, s, Quad(-0.5f, -0.5f, 1.5f, 0.5f));
  EXPECT_EQ(point.At(0, 0), 0xFF404040u);
  EXPECT_EQ(point.At(1, 0), 0xFFC0C0C0u);
}

TEST(Sampling, RecedingQuadChoosesTheFilterPerPixel) {
  // A floor receding to rhw 0.08 at its far edge, 16 x 16 texels wrapped 4 x 12 times, the
  // minification filter POINT and the magnification filter LINEAR: the far rows are minified
  // (more than a texel a pixel down the quad) and must look point sampled, the near rows linear,
  // each whole row alike on both sides of the quad's diagonal.
  const Texture tex = Distinct(16, 16);
  auto corner = [](float x, float y, float rhw, float u, float v) { return Vertex{x, y, 0.5f, rhw, 0xFFFFFFFF, 0, u, v}; };
  const Vertex farLeft = corner(250, 50, 0.08f, 0, 12), farRight = corner(370, 50, 0.08f, 4, 12);
  const Vertex nearLeft = corner(20, 430, 1, 0, 0), nearRight = corner(600, 430, 1, 4, 0);
  const std::vector<Vertex> quad = {farLeft, nearRight, nearLeft, farLeft, farRight, nearRight};
  auto draw = [&](TextureFilter min, TextureFilter mag) {
    PipelineState s = TextureState(tex, TextureAddress::Wrap, mag);
    s.samplers[0].minFilter = min;
    return Render(640, 480, s, quad);
  };
  const Canvas mixed = draw(TextureFilter::Point, TextureFilter::Linear);
  const Canvas point = draw(TextureFilter::Point, TextureFilter::Point);
  const Canvas linear = draw(TextureFilter::Linear, TextureFilter::Linear);
  struct Band { int top, bottom; const Canvas* like; const char* name; };
  const Band bands[] = {{50, 100, &point, "minified"}, {106, 430, &linear, "magnified"}};
  for (const Band& band : bands) {
    int differing = 0;  // pixels where point and linear sampling differ: the band tells them apart
    for (int y = band.top; y < band.bottom; ++y) {
      for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(mixed.At(x, y), band.like->At(x, y)) << band.name << " pixel " << x << "," << y;
        differing += point.At(x, y) != linear.At(x, y);
      }
    }
    EXPECT_GT(differing, (band.bottom - band.top) * 50) << band.name;
  }
}

// Clamped bilinear sample of a 32-bit texture at (u, v), as the sampler documents it: the four
// texels around (u * w - 0.5, v * h - 0.5), weighed with fractions rounded to 1/256.
uint32_t Bilinear(const Texture& t, double u, double v) {
  auto texel = [&](int x, int y) {
    return t.texels[size_t(std::clamp(y, 0, t.height - 1)) * t.width + std::clamp(x, 0, t.width - 1)];
  };
  auto lerp = [](uint32_t a, uint32_t b, uint32_t f) {
    return PerChannel(a, b, [f](uint32_t p, uint32_t q) { return (p * (256 - f) + q * f + 128) >> 8; });
  };
  double tu = u * t.width - 0.5, tv = v * t.height - 0.5;
  int iu = int(std::floor(tu)), iv = int(std::floor(tv));
  uint32_t fu = uint32_t((tu - iu) * 256 + 0.5), fv = uint32_t((tv - iv) * 256 + 0.5);
  return lerp(lerp(texel(iu, iv), texel(iu + 1, iv), fu), lerp(texel(iu, iv + 1), texel(iu + 1, iv + 1), fu), fv);
}

TEST(Sampling, LinearFilterAtTexelCentresOnEveryPath) {
  // The sprite's state (texture times diffuse, alpha test Greater 0, SrcAlpha blending, linear
  // filters) over placements that put pixel centres on texel centres, within a hair of them, or
  // off them, one texel a pixel or two, mirrored and turned. The fast path (no depth) and the
  // general one (a depth test) must both give the documented bilinear result at every pixel.
  std::vector<uint32_t> texels;
  for (int i = 0; i < 6 * 5; ++i) texels.push_back((i % 3 == 0 ? 0u : uint32_t(i * 9) << 24) | (i % 2 ? 0xFFFFFF : 0x0040A0));
  const Texture tex(6, 5, texels);
  struct Case {
    const char* name;
    float x0, y0, x1, y1;  // the quad's corners in pixels
    float u0, v0, u1, v1;  // the texture coordinates at (x0, y0) and (x1, y1)
    bool turned;           // u runs down the quad and v across it
  };
  const float hair = 1.0f / 4096, step = 1.0f / 300;
  const Case cases[] = {
      {"texel centres", 1.5f, 2.5f, 7.5f, 7.5f, 0, 0, 1, 1, false},
      {"a sub-rectangle", 2.5f, 1.5f, 5.5f, 4.5f, 2 / 6.0f, 1 / 5.0f, 5 / 6.0f, 4 / 5.0f, false},
      {"a hair right and down", 1.5f + hair, 2.5f + hair, 7.5f + hair, 7.5f + hair, 0, 0, 1, 1, false},
      {"a hair left", 1.5f - hair, 2.5f, 7.5f - hair, 7.5f, 0, 0, 1, 1, false},
      {"a 300th of a pixel off", 1.5f + step, 2.5f, 7.5f + step, 7.5f, 0, 0, 1, 1, false},
      // On texel centres at the first pixel, drifting off them along a row or down a column: only
      // the far corners show it.
      {"drifting off centres along rows", 1.5f, 2.5f, 7.5f, 7.5f, 0, 0, 1 + 1.0f / 1024, 1, false},
      {"drifting off centres down columns", 1.5f, 2.5f, 7.5f, 7.5f, 0, 0, 1, 1 + 1.0f / 1024, false},
      {"half a pixel off", 1, 2, 7, 7, 0, 0, 1, 1, false},
      {"mirrored", 1.5f, 2.5f, 7.5f, 7.5f, 1, 0, 0, 1, false},
      {"two texels a pixel, on centres", 1.75f, 2.75f, 4.75f, 5.25f, 0, 0, 1, 1, false},
      {"two texels a pixel, between", 1.5f, 2.5f, 4.5f, 5.0f, 0, 0, 1, 1, false},
      {"half a texel a pixel", 0.5f, 0.5f, 12.5f, 10.5f, 0, 0, 1, 1, false},
      {"stretched, the first pixel on a centre", 2, 2, 8.5f, 7, 0.5f / 6, 0.5f / 5, 1, 1, false},
      {"turned", 1.5f, 2.5f, 6.5f, 8.5f, 0, 0, 1, 1, true},
  };
  const uint32_t background = 0xFF204060, diffuse = 0xC0FF8040;
  for (const Case& k : cases) {
    for (bool zEnable : {false, true}) {
      PipelineState s = TextureState(tex, TextureAddress::Clamp, TextureFilter::Linear);
      s.stages[0].colorOp = s.stages[0].alphaOp = TextureOp::Modulate;
      s.stages[0].colorArg2 = s.stages[0].alphaArg2 = TextureArg::Diffuse;
      s.alphaTest = true;
      s.alphaFunc = CompareFunc::Greater;
      s.blend = true;
      s.srcBlend = Blend::SrcAlpha;
      s.dstBlend = Blend::InvSrcAlpha;
      s.cull = CullMode::None;
      s.zEnable = zEnable;
      const int w = 14, h = 12;
      Canvas c(w, h, background);
      std::vector<uint16_t> depth(size_t(w) * h, 0xFFFF);
      DepthBuffer db{depth.data(), w, h, w * 2, DepthFormat::D16};
      Rasterizer r;
      r.SetTarget(c.Target(), &db);
      r.SetState(s);
      std::vector<Vertex> quad = Quad(k.x0, k.y0, k.x1, k.y1, diffuse, k.u0, k.v0, k.u1, k.v1);
      if (k.turned) {
        for (Vertex& v : quad) {
          bool right = v.x == k.x1, bottom = v.y == k.y1;
          v.u = bottom ? k.u1 : k.u0;
          v.v = right ? k.v1 : k.v0;
        }
      }
      DrawList(r, quad);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          uint32_t want = background;
          if (x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1) {
            double fx = (x - k.x0) / (k.x1 - k.x0), fy = (y - k.y0) / (k.y1 - k.y0);
            if (k.turned) std::swap(fx, fy);
            uint32_t texel = Bilinear(tex, k.u0 + fx * (k.u1 - k.u0), k.v0 + fy * (k.v1 - k.v0));
            uint32_t color = Modulate(texel, diffuse);
            if (AlphaOf(color) > 0) want = BlendSrcAlpha(color, background);
          }
          ASSERT_EQ(c.At(x, y), want) << k.name << (zEnable ? " general" : " fast") << " pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(Sampling, FormatsWidenToEightBitChannels) {
  struct Case { TexelFormat format; std::vector<uint8_t> bytes; uint32_t expected; };
  const Case cases[] = {
      {TexelFormat::A8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0x11223344},
      {TexelFormat::X8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0xFF223344},
      {TexelFormat::A4R4G4B4, {0xC4, 0x8F}, 0x88FFCC44},
      {TexelFormat::X4R4G4B4, {0xC4, 0x8F}, 0xFFFFCC44},
      {TexelFormat::A8, {0x80}, 0x80000000},
      {TexelFormat::L8, {0x5A}, 0xFF5A5A5A},
      {TexelFormat::R5G6B5, {0x1F, 0xF8}, 0xFFFF00FF},   // red 31, green 0, blue 31
      {TexelFormat::A1R5G5B5, {0x10, 0x42}, 0x00848484}, // alpha 0, channels 16 -> 132
      {TexelFormat::X1R5G5B5, {0x10, 0x42}, 0xFF848484},
  };
  for (const Case& k : cases) {
    Texture holder(1, 1, {0});
    holder.level = TextureLevel{k.bytes.data(), 1, 1, int(k.bytes.size()), k.format};
    Canvas c = Render(1, 1, TextureState(holder), Quad(0, 0, 1, 1));
    EXPECT_EQ(c.At(0, 0), k.expected) << int(k.format);
  }
}

TEST(Sampling, AttributesAreInterpolatedWithRhw) {
  // A strip 16 pixels wide: rhw 1 on the left, 0.25 on the right; u and red go 0 -> 1 and 0 -> 255.
  // Perspective-correct value at t (the affine fraction): t * 0.25 / (t * 0.25 + (1 - t)).
  std::vector<uint32_t> ramp;
  for (int i = 0; i < 64; ++i) ramp.push_back(0xFF000000u | uint32_t(i));
  const Texture tex(64, 1, ramp);
  PipelineState s = TextureState(tex);
  s.stages[0].colorOp = TextureOp::Add;  // texel blue + diffuse red and green
  s.stages[0].colorArg2 = TextureArg::Diffuse;
  Vertex l0 = V(0, 0, 0xFF000000, 0, 0, 0.5f, 1), r0 = V(16, 0, 0xFFFF0000, 1, 0, 0.5f, 0.25f);
  Vertex l1 = V(0, 1, 0xFF000000, 0, 1, 0.5f, 1), r1 = V(16, 1, 0xFFFF0000, 1, 1, 0.5f, 0.25f);
  Canvas c = Render(16, 1, s, {l0, r0, l1, r0, r1, l1});
  for (int x = 0; x < 16; ++x) {
    double t = x / 16.0, p = t * 0.25 / (t * 0.25 + (1 - t));
    uint32_t texel = uint32_t(std::floor(p * 64)), red = uint32_t(std::lround(p * 255));
    EXPECT_EQ(c.At(x, 0) & 0xFF, texel) << x;
    EXPECT_NEAR(double((c.At(x, 0) >> 16) & 0xFF), double(red), 1.0) << x;
  }
  // Equal rhw interpolates linearly: the middle pixel reads texel 32.
  Canvas flat = Render(16, 1, s, Quad(0, 0, 16, 1, 0xFF000000));
  EXPECT_EQ(flat.At(8, 0) & 0xFF, 32u);
}

TEST(Sampling, FlatAndGouraudShading) {
  PipelineState s = DiffuseState();
  std::vector<Vertex> tri = {V(0, 0, 0xFF0000FF), V(8, 0, 0xFFFF0000), V(0, 8, 0xFF00FF00)};
  s.shade = ShadeMode::Flat;
  Canvas flat = Render(8, 8, s, tri);
  EXPECT_EQ(flat.At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(flat.At(6, 1), 0xFF0000FFu);
  EXPECT_EQ(flat.At(1, 6), 0xFF0000FFu);
  s.shade = ShadeMode::Gouraud;
  Canvas gouraud = Render(8, 8, s, tri);
  EXPECT_EQ(gouraud.At(0, 0), 0xFF0000FFu);  // on the first corner
  EXPECT_EQ(gouraud.At(4, 0), 0xFF800080u);  // halfway to the second: 127.5 rounds up
  EXPECT_EQ(gouraud.At(2, 2), 0xFF404080u);  // a quarter of each of the others
}

}  // namespace
}  // namespace tw::test
