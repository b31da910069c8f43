// Alpha test, blending, the colour write mask and depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/depth.h"
#include "d3d9/raster/tests/raster_fixture.h"

namespace tw::test {
namespace {

TEST(AlphaTest, DropsPixelsThatFailTheReference) {
  const Texture tex(4, 1, {0x00112233, 0x7F112233, 0x80112233, 0xFF112233});
  struct Case { CompareFunc func; const char* drawn; };
  const Case cases[] = {
      {CompareFunc::Never, "...."}, {CompareFunc::Less, "##.."}, {CompareFunc::Equal, "..#."},
      {CompareFunc::LessEqual, "###."}, {CompareFunc::Greater, "...#"}, {CompareFunc::NotEqual, "##.#"},
      {CompareFunc::GreaterEqual, "..##"}, {CompareFunc::Always, "####"},
  };
  for (const Case& k : cases) {
    for (bool zEnable : {false, true}) {
      std::vector<uint16_t> depth(4, 0xFFFF);
      DepthBuffer db{depth.data(), 4, 1, 8, DepthFormat::D16};
      PipelineState s = TextureState(tex);
      s.alphaTest = true;
      s.alphaFunc = k.func;
      s.alphaRef = 0x80;
      s.zEnable = zEnable;
      Canvas c(4, 1, 0xDEADBEEF);
      Rasterizer r;
      r.SetTarget(c.Target(), &db);
      r.SetState(s);
      DrawList(r, Quad(0, 0, 4, 1));
      for (int x = 0; x < 4; ++x) {
        bool drawn = k.drawn[x] == '#';
        EXPECT_EQ(c.At(x, 0), drawn ? tex.texels[x] : 0xDEADBEEF) << int(k.func) << " " << x;
        if (zEnable) {
          EXPECT_EQ(depth[x], drawn ? 32768 : 0xFFFF) << int(k.func) << " " << x;
        }
      }
    }
  }
}

TEST(AlphaTest, CoverageTextureModulatedTestedAndBlended) {
  // A4R4G4B4 white texels with 4-bit coverage, MODULATE colour and alpha with the vertex colour,
  // alpha test GreaterEqual 8, SrcAlpha blending: the text atlas state, on the fast and the
  // general path (depth on).
  std::vector<uint16_t> texels;
  for (uint16_t a = 0; a < 16; ++a) texels.push_back(uint16_t(a << 12 | 0x0FFF));
  Texture holder(1, 1, {0});
  holder.level = TextureLevel{reinterpret_cast<const uint8_t*>(texels.data()), 16, 1, 32, TexelFormat::A4R4G4B4};
  for (uint32_t diffuse : {0xFF20C040u, 0x8020C040u}) {
    for (bool zEnable : {false, true}) {
      std::vector<uint16_t> depth(16, 0xFFFF);
      DepthBuffer db{depth.data(), 16, 1, 32, DepthFormat::D16};
      PipelineState s;
      s.textures[0] = &holder.level;
      s.stages[0].alphaOp = TextureOp::Modulate;
      s.stages[0].alphaArg2 = TextureArg::Diffuse;
      s.stages[0].colorArg2 = TextureArg::Diffuse;
      s.alphaTest = true;
      s.alphaFunc = CompareFunc::GreaterEqual;
      s.alphaRef = 8;
      s.blend = true;
      s.srcBlend = Blend::SrcAlpha;
      s.dstBlend = Blend::InvSrcAlpha;
      s.zEnable = zEnable;
      Canvas c(16, 1, 0xFF0000FF);
      Rasterizer r;
      r.SetTarget(c.Target(false), &db);
      r.SetState(s);
      DrawList(r, Quad(0, 0, 16, 1, diffuse));
      uint64_t passed = 0;
      for (uint32_t a = 0; a < 16; ++a) {
        uint32_t alpha = (a * 17 * (diffuse >> 24) + 127) / 255;
        uint32_t want = 0xFF0000FF;
        if (alpha >= 8) {
          want = 0xFF000000u | BlendSrcAlpha(alpha << 24 | (diffuse & 0xFFFFFF), 0xFF0000FF);
          ++passed;
        }
        EXPECT_EQ(c.At(int(a), 0), want) << std::hex << diffuse << " " << a << (zEnable ? " general" : " fast");
      }
      EXPECT_EQ(r.PixelsWritten(), passed);
      EXPECT_EQ(r.PixelsDrawn(Plan::TexturedModulateBlend), zEnable ? 0 : passed);
    }
  }
}

TEST(AlphaTest, AtlasStateGivesTheGeneralPathsPixelsOnTheFastPath) {
  // The text atlas state over glyph-like cells of a 32 x 8 A4R4G4B4 texture (coverage and colour
  // in every nibble), cells 1 to 19 texels wide, drawn texel for pixel or (tall) two pixel rows a
  // texel row: without depth the textured fast path draws them, with a depth write (test Always)
  // the general path does. Pixels and counts must agree.
  std::vector<uint16_t> texels;
  for (uint32_t i = 0; i < 32 * 8; ++i) texels.push_back(uint16_t(i * 40503u >> 3));
  Texture holder(1, 1, {0});
  holder.level = TextureLevel{reinterpret_cast<const uint8_t*>(texels.data()), 32, 8, 64, TexelFormat::A4R4G4B4};
  struct Case {
    uint32_t diffuse;
    bool alphaTest, filtered, tall;
  };
  const Case cases[] = {
      {0xFFFFFFFF, true, false, false}, {0xFFFF00FF, true, false, false}, {0x80FF00FF, true, false, false},
      {0x0820C040, true, false, false}, {0x09FFFFFF, true, false, false}, {0xC0FFE0A0, false, false, false},
      {0x01FFFFFF, false, false, false}, {0x7F102030, true, true, false}, {0xFFFFFFFF, false, true, false},
      {0xC0FFE0A0, true, false, true},
  };
  for (const Case& k : cases) {
    const int w = 128, h = 48;
    Canvas canvas[2] = {Canvas(w, h, 0xFF0000FF), Canvas(w, h, 0xFF0000FF)};
    uint64_t written[2] = {};
    for (int general = 0; general < 2; ++general) {
      std::vector<uint16_t> depth(size_t(w) * h, 0xFFFF);
      DepthBuffer db{depth.data(), w, h, w * 2, DepthFormat::D16};
      PipelineState s;
      s.textures[0] = &holder.level;
      s.stages[0].colorArg2 = s.stages[0].alphaArg2 = TextureArg::Diffuse;
      s.stages[0].alphaOp = TextureOp::Modulate;
      s.alphaTest = k.alphaTest;
      s.alphaFunc = CompareFunc::GreaterEqual;
      s.alphaRef = 8;
      s.blend = true;
      s.srcBlend = Blend::SrcAlpha;
      s.dstBlend = Blend::InvSrcAlpha;
      if (k.filtered) s.samplers[0].minFilter = s.samplers[0].magFilter = TextureFilter::Linear;
      s.zEnable = general != 0;
      s.zFunc = CompareFunc::Always;
      s.zWrite = true;
      GeneralPlanScope force(general != 0);
      Rasterizer r;
      r.SetTarget(canvas[general].Target(), &db);
      r.SetState(s);
      float x = 1;
      for (int cell = 1; cell < 20; ++cell) {  // cells as the atlas font places them, corners at half pixels
        const int left = (cell * 7) % 13, top = cell % 3;
        const float y = float(cell / 7 * 16), rows = k.tall ? 10.0f : 5.0f;
        DrawList(r, Quad(x - 0.5f, y - 0.5f, x + float(cell) - 0.5f, y + rows - 0.5f, k.diffuse, left / 32.0f, top / 8.0f,
                         float(left + cell) / 32.0f, float(top + 5) / 8.0f));
        x = cell % 7 == 6 ? 1 : x + float(cell);
      }
      written[general] = r.PixelsWritten();
      if (general == 0) {
        EXPECT_EQ(FastPixels(r), written[0]) << std::hex << k.diffuse;
      }
    }
    ASSERT_EQ(canvas[0].pixels, canvas[1].pixels) << std::hex << k.diffuse << " test " << k.alphaTest << " filtered " << k.filtered << " tall " << k.tall;
    EXPECT_EQ(written[0], written[1]) << std::hex << k.diffuse;
    EXPECT_NE(canvas[0].Picture(0xFF0000FF).find('#'), std::string::npos) << std::hex << k.diffuse;
  }
}

TEST(AlphaTest, RejectsAWholeConstantColouredTriangle) {
  PipelineState s = DiffuseState();
  s.alphaTest = true;
  s.alphaFunc = CompareFunc::GreaterEqual;
  s.alphaRef = 0x81;
  Canvas c(4, 4);
  Rasterizer r;
  r.SetTarget(c.Target(), nullptr);
  r.SetState(s);
  DrawList(r, Quad(0, 0, 4, 4, 0x80FFFFFF));
  EXPECT_EQ(r.PixelsWritten(), 0u);
  DrawList(r, Quad(0, 0, 4, 4, 0x81FFFFFF));
  EXPECT_EQ(r.PixelsWritten(), 16u);
}

// A 100 x 100 quad of alpha 0 under ALPHAFUNC GREATER 0 runs the pixel stages at every covered
// pixel and writes none, however it is set up: two triangles of a list, as one rectangle, the
// second of a run of rectangles, a strip, a fan, a textured quad whose alpha varies, lines and
// points; with the alpha test passing, every shaded pixel is written.
TEST(AlphaTest, RejectedPixelsAreShadedAndNotWritten) {
  const Texture clear(2, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF});
  auto join = [](std::vector<Vertex> a, const std::vector<Vertex>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Vertex> quad = Quad(0, 0, 100, 100, 0x00FFFFFF);
  std::vector<Vertex> sheared = quad;  // two triangles that are no rectangle
  sheared[2].x = sheared[5].x = 0.25f;
  const std::vector<Vertex> strip = {quad[0], quad[4], quad[2], quad[1]};
  const std::vector<Vertex> fan = {quad[0], quad[4], quad[1], quad[2]};
  std::vector<Vertex> lines = {V(0.5f, 10, 0x00FFFFFF), V(100.5f, 10, 0x00FFFFFF), V(20, 0.5f, 0x00FFFFFF),
                               V(20, 50.5f, 0x00FFFFFF)};
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    Topology topology;
    bool textured;
    uint64_t shaded;
  };
  const Case cases[] = {
      {"two triangles", sheared, Topology::TriangleList, false, 10000 - 99},  // column 0 but its top pixel
      {"a rectangle", quad, Topology::TriangleList, false, 10000},
      {"a run of two rectangles", join(Quad(0, 0, 100, 50, 0x00FFFFFF, 0, 0, 1, 0.5f),
                                       Quad(0, 50, 100, 100, 0x00FFFFFF, 0, 0.5f, 1, 1)),
       Topology::TriangleList, false, 10000},
      {"a strip", strip, Topology::TriangleStrip, false, 10000},
      {"a fan", fan, Topology::TriangleFan, false, 10000},
      {"textured", quad, Topology::TriangleList, true, 10000},
      {"lines", lines, Topology::LineList, false, 100 + 50},
      {"points", lines, Topology::PointList, false, 3},  // (100.5, 10) rounds to column 101
  };
  for (const Case& k : cases)
    for (bool general : {false, true}) {
      GeneralPlanScope force(general);
      for (int ref : {0, -1}) {  // GREATER 0 rejects alpha 0; ALWAYS passes it
        PipelineState s = k.textured ? TextureState(clear) : DiffuseState();
        s.cull = CullMode::None;
        s.alphaTest = true;
        s.alphaFunc = ref == 0 ? CompareFunc::Greater : CompareFunc::Always;
        Canvas c(100, 100, 0xFF204060);
        Rasterizer r;
        r.SetTarget(c.Target(), nullptr);
        r.SetState(s);
        r.Draw(k.topology, k.vertices.data(), int(k.vertices.size()));
        EXPECT_EQ(r.PixelsShaded(), k.shaded) << k.name << (general ? ", general" : "");
        EXPECT_EQ(r.PixelsWritten(), ref == 0 ? 0u : k.shaded) << k.name << (general ? ", general" : "");
        if (ref == 0) {
          EXPECT_EQ(c.Picture(0xFF204060).find('#'), std::string::npos) << k.name;
        }
      }
    }
}

// With COLORWRITEENABLE 0 a pixel that passes its tests is written as the mask lets it be: its
// depth is written and it counts as written; the target keeps every channel.
TEST(Blend, PixelsWrittenWithNoChannelEnabledAreThoseThatPassTheTests) {
  for (bool general : {false, true}) {
    GeneralPlanScope force(general);
    PipelineState s = DiffuseState();
    s.colorWriteMask = 0;
    s.zEnable = true;
    s.zFunc = CompareFunc::Less;
    Canvas c(8, 8, 0x11223344);
    std::vector<uint16_t> depth(64, 0xFFFF);
    for (int x = 0; x < 8; ++x) depth[size_t(x)] = 0;  // row 0 nearer than the quad
    DepthBuffer db{depth.data(), 8, 8, 16, DepthFormat::D16};
    Rasterizer r;
    r.SetTarget(c.Target(), &db);
    r.SetState(s);
    DrawList(r, Quad(0, 0, 8, 8, 0xFFFFFFFF, 0, 0, 1, 1, 0.5f));
    EXPECT_EQ(r.PixelsShaded(), 64u);
    EXPECT_EQ(r.PixelsWritten(), 56u);
    EXPECT_EQ(c.Picture(0x11223344).find('#'), std::string::npos);
    EXPECT_EQ(depth[8], 0x8000u);
    EXPECT_EQ(depth[0], 0u);
  }
}

// Source 0x80FF4000 over destination 0x40208040 (a r g b): alpha 128, 255, 64, 0 over 64, 32, 128, 64.
TEST(Blend, FactorsAndOps) {
  constexpr uint32_t kSrc = 0x80FF4000, kDst = 0x40208040;
  struct Case { Blend src, dst; BlendOp op; uint32_t expected; };
  const Case cases[] = {
      {Blend::One, Blend::Zero, BlendOp::Add, kSrc},
      {Blend::One, Blend::One, BlendOp::Add, 0xC0FFC040},        // saturates
      {Blend::Zero, Blend::SrcColor, BlendOp::Add, 0x20202000},  // multiplies
      {Blend::One, Blend::One, BlendOp::Subtract, 0x40DF0000},   // clamps at 0
      {Blend::One, Blend::One, BlendOp::RevSubtract, 0x00004040},
      {Blend::Zero, Blend::Zero, BlendOp::Min, 0x40204000},      // min and max ignore the factors
      {Blend::Zero, Blend::Zero, BlendOp::Max, 0x80FF8040},
      {Blend::DestAlpha, Blend::InvDestAlpha, BlendOp::Add, 0x50587030},
      {Blend::BlendFactor, Blend::Zero, BlendOp::Add, 0x40802000},
      {Blend::SrcAlphaSat, Blend::One, BlendOp::Add, 0xC0A0A040},
      {Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add, 0x60906020},
      {Blend::BothSrcAlpha, Blend::Zero, BlendOp::Add, 0x60906020},  // the destination factor is implied
      {Blend::InvSrcColor, Blend::DestColor, BlendOp::Add, 0x50047010},
  };
  std::vector<uint16_t> depth(1);
  DepthBuffer db{depth.data(), 1, 1, 2, DepthFormat::D16};
  const Texture tex(1, 1, {kSrc});
  for (const Case& k : cases) {
    for (int path = 0; path < 3; ++path) {  // constant colour, textured, general (depth on)
      PipelineState s = path == 0 ? DiffuseState() : TextureState(tex);
      s.blend = true;
      s.srcBlend = k.src;
      s.dstBlend = k.dst;
      s.blendOp = k.op;
      s.blendFactor = 0x80808080;
      s.zEnable = path == 2;
      depth[0] = 0xFFFF;
      Canvas c(1, 1, kDst);
      Rasterizer r;
      r.SetTarget(c.Target(), &db);
      r.SetState(s);
      DrawList(r, Quad(0, 0, 1, 1, kSrc));
      EXPECT_EQ(c.At(0, 0), k.expected) << int(k.src) << " " << int(k.dst) << " " << int(k.op) << " path " << path;
    }
  }
}

TEST(Blend, SrcAlphaInvSrcAlphaRoundsToNearest) {
  // Every alpha: white over black and black over white, on the fast and the general path.
  std::vector<uint32_t> ramp;
  for (uint32_t a = 0; a < 256; ++a) ramp.push_back(a << 24 | 0xFF00FF);  // red and blue 255, green 0
  const Texture tex(256, 1, ramp);
  std::vector<uint16_t> depth(256);
  DepthBuffer db{depth.data(), 256, 1, 512, DepthFormat::D16};
  for (bool zEnable : {false, true}) {
    PipelineState s = TextureState(tex);
    s.blend = true;
    s.srcBlend = Blend::SrcAlpha;
    s.dstBlend = Blend::InvSrcAlpha;
    s.zEnable = zEnable;
    std::fill(depth.begin(), depth.end(), 0xFFFF);
    Canvas c(256, 1, 0x4000FF00);  // alpha 64, green 255
    Rasterizer r;
    r.SetTarget(c.Target(), &db);
    r.SetState(s);
    DrawList(r, Quad(0, 0, 256, 1));
    for (uint32_t a = 0; a < 256; ++a) {
      uint32_t over = (255 * a + 127) / 255, under = (255 * (255 - a) + 127) / 255;
      uint32_t alpha = (a * a + 64 * (255 - a) + 127) / 255;
      uint32_t want = alpha << 24 | over << 16 | under << 8 | over;
      ASSERT_EQ(c.At(int(a), 0), want) << "alpha " << a << (zEnable ? " general" : " fast");
    }
  }
}

TEST(Blend, TargetWithoutAlphaReadsAndStoresOpaque) {
  PipelineState s = DiffuseState();
  s.blend = true;
  s.srcBlend = Blend::DestAlpha;  // destination alpha reads 255
  s.dstBlend = Blend::Zero;
  for (bool hasAlpha : {true, false}) {
    Canvas c(1, 1, 0x00000000);
    Rasterizer r;
    r.SetTarget(c.Target(hasAlpha), nullptr);
    r.SetState(s);
    DrawList(r, Quad(0, 0, 1, 1, 0x20808080));
    EXPECT_EQ(c.At(0, 0), hasAlpha ? 0x00000000u : 0xFF808080u);
  }
  s.blend = false;
  Canvas c(1, 1);
  Rasterizer r;
  r.SetTarget(c.Target(false), nullptr);
  r.SetState(s);
  DrawList(r, Quad(0, 0, 1, 1, 0x20808080));
  EXPECT_EQ(c.At(0, 0), 0xFF808080u);
}

TEST(Blend, ColorWriteMaskKeepsTheMaskedChannels) {
  const Texture tex(1, 1, {0xAABBCCDD});
  struct Case { uint32_t mask; uint32_t expected; };
  for (Case k : {Case{0xF, 0xAABBCCDD}, Case{0x1 | 0x8, 0xAABB3344}, Case{0x2, 0x1122CC44}, Case{0x4, 0x112233DD},
                 Case{0x0, 0x11223344}}) {
    for (bool textured : {false, true}) {
      PipelineState s = textured ? TextureState(tex) : DiffuseState();
      s.colorWriteMask = k.mask;
      Canvas c(1, 1, 0x11223344);
      Rasterizer r;
      r.SetTarget(c.Target(), nullptr);
      r.SetState(s);
      DrawList(r, Quad(0, 0, 1, 1, 0xAABBCCDD));
      EXPECT_EQ(c.At(0, 0), k.expected) << k.mask << " " << textured;
    }
  }
}

TEST(Depth, LessEqualOnEachFormatKeepsTheStencilByte) {
  struct Case { DepthFormat format; int bytes; uint32_t cleared; uint32_t half; };
  const Case cases[] = {
      {DepthFormat::D16, 2, 0xFFFF, 32768},
      {DepthFormat::D24S8, 4, 0xFFFFFF5A, 8388608u << 8 | 0x5A},
      {DepthFormat::D24X8, 4, 0xFFFFFF5A, 8388608u << 8 | 0x5A},
      {DepthFormat::D32, 4, 0xFFFFFFFF, 2147483648u},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> storage(4 * 4 * 4);
    auto get = [&](int x, int y) {
      uint32_t v = 0;
      std::memcpy(&v, &storage[(y * 4 + x) * k.bytes], k.bytes);
      return v;
    };
    for (int i = 0; i < 16; ++i) std::memcpy(&storage[i * k.bytes], &k.cleared, k.bytes);
    DepthBuffer db{storage.data(), 4, 4, 4 * k.bytes, k.format};
    Canvas c(4, 4);
    Rasterizer r;
    r.SetTarget(c.Target(), &db);
    PipelineState s = DiffuseState();
    s.zEnable = true;
    s.zFunc = CompareFunc::LessEqual;
    r.SetState(s);
    DrawList(r, Quad(0, 0, 4, 4, 0xFFFF0000, 0, 0, 1, 1, 0.5f));   // passes everywhere
    DrawList(r, Quad(0, 0, 4, 4, 0xFF00FF00, 0, 0, 1, 1, 0.75f));  // behind: fails
    DrawList(r, Quad(0, 0, 2, 4, 0xFF0000FF, 0, 0, 1, 1, 0.5f));   // equal: passes
    EXPECT_EQ(c.At(1, 1), 0xFF0000FFu) << int(k.format);
    EXPECT_EQ(c.At(3, 3), 0xFFFF0000u) << int(k.format);
    EXPECT_EQ(get(3, 3), k.half) << int(k.format);
    EXPECT_EQ(r.PixelsWritten(), 16u + 8u) << int(k.format);
    // Without depth writes a nearer quad draws and leaves the depth as it was.
    s.zWrite = false;
    r.SetState(s);
    DrawList(r, Quad(0, 0, 4, 4, 0xFFFFFFFF, 0, 0, 1, 1, 0.25f));
    EXPECT_EQ(c.At(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(get(3, 3), k.half) << int(k.format);
    // Less rejects the equal depth; depth off ignores the buffer.
    s.zWrite = true;
    s.zFunc = CompareFunc::Less;
    r.SetState(s);
    DrawList(r, Quad(0, 0, 4, 4, 0xFF123456, 0, 0, 1, 1, 0.5f));
    EXPECT_EQ(c.At(3, 3), 0xFFFFFFFFu);
    s.zEnable = false;
    r.SetState(s);
    DrawList(r, Quad(0, 0, 4, 4, 0xFF123456, 0, 0, 1, 1, 0.9f));
    EXPECT_EQ(c.At(3, 3), 0xFF123456u);
    EXPECT_EQ(get(3, 3), k.half) << int(k.format);
  }
}

TEST(Depth, EachComparisonOnA32BitRowPassesTheRightPixels) {
  // 24 pixels at z 0.5 against stored depths one unit nearer, equal and one unit farther in turn
  // (then all farther): each comparison draws and writes exactly the pixels it passes, and D24S8
  // keeps its stencil byte.
  struct Case { CompareFunc func; const char* pattern; };  // the pattern over (nearer, equal, farther)
  const Case cases[] = {
      {CompareFunc::Less, "..#"}, {CompareFunc::Equal, ".#."}, {CompareFunc::LessEqual, ".##"},
      {CompareFunc::Greater, "#.."}, {CompareFunc::NotEqual, "#.#"}, {CompareFunc::GreaterEqual, "##."},
      {CompareFunc::LessEqual, "###"},  // every stored depth farther
  };
  for (DepthFormat format : {DepthFormat::D24S8, DepthFormat::D32}) {
    const bool d24 = format == DepthFormat::D24S8;
    const uint32_t half = QuantizeDepth(0.5, format);
    for (const Case& k : cases) {
      const bool allFar = k.pattern == std::string("###");
      std::vector<uint32_t> depth(24);
      for (int i = 0; i < 24; ++i) {
        const uint32_t z = half + (allFar ? 1 : i % 3) - 1;
        depth[i] = d24 ? z << 8 | 0x5A : z;
      }
      const std::vector<uint32_t> before = depth;
      DepthBuffer db{depth.data(), 24, 1, 96, format};
      Canvas c(24, 1);
      Rasterizer r;
      r.SetTarget(c.Target(), &db);
      PipelineState s = DiffuseState();
      s.zEnable = true;
      s.zFunc = k.func;
      r.SetState(s);
      DrawList(r, Quad(0, 0, 24, 1, 0xFFFF0000, 0, 0, 1, 1, 0.5f));
      std::string want;
      for (int i = 0; i < 24; ++i) want += k.pattern[i % 3];
      EXPECT_EQ(c.Picture(), want + "\n") << int(format) << " " << k.pattern;
      for (int i = 0; i < 24; ++i)
        EXPECT_EQ(depth[i], want[i] == '#' ? (d24 ? half << 8 | 0x5A : half) : before[i]) << int(format) << " " << i;
    }
  }
}

TEST(Depth, InterpolatedDepthDecidesPerPixel) {
  // A quad leaning from z 0 on the left to z 1 on the right against a buffer at 0.5: the left half wins.
  std::vector<uint16_t> depth(8, 32768);
  DepthBuffer db{depth.data(), 8, 1, 16, DepthFormat::D16};
  Canvas c(8, 1);
  Rasterizer r;
  r.SetTarget(c.Target(), &db);
  PipelineState s = DiffuseState();
  s.zEnable = true;
  s.zFunc = CompareFunc::Less;
  r.SetState(s);
  Vertex tl = V(-0.5f, 0, 0xFFFFFFFF, 0, 0, 0), tr = V(7.5f, 0, 0xFFFFFFFF, 0, 0, 1);
  Vertex bl = V(-0.5f, 1, 0xFFFFFFFF, 0, 0, 0), br = V(7.5f, 1, 0xFFFFFFFF, 0, 0, 1);
  DrawList(r, {tl, br, bl, tl, tr, br});
  EXPECT_EQ(c.Picture(), "####....\n");
  EXPECT_EQ(depth[0], 4096);  // z = 1/16
  EXPECT_EQ(depth[7], 32768);
}

}  // namespace
}  // namespace tw::test
