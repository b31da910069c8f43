// Pixel ownership: integer pixel centres, the top-left rule, shared edges, culling and clipping.
#include <gtest/gtest.h>

#include <cmath>

#include "d3d9/raster/tests/raster_fixture.h"

namespace tw::test {
namespace {

TEST(Coverage, QuadFrom50To306CoversPixels50To305) {
  Canvas c(320, 320);
  Rasterizer r;
  r.SetTarget(c.Target(), nullptr);
  r.SetState(DiffuseState());
  DrawList(r, Quad(50, 50, 306, 306, 0xFFFF0000));
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      bool inside = x >= 50 && x <= 305 && y >= 50 && y <= 305;
      ASSERT_EQ(c.At(x, y), inside ? 0xFFFF0000u : 0u) << x << "," << y;
    }
  EXPECT_EQ(r.PixelsWritten(), 256u * 256u);
}

// Additive blending of 1 per draw: a pixel drawn twice reads 2.
PipelineState AdditiveState() {
  PipelineState s = DiffuseState();
  s.blend = true;
  s.srcBlend = Blend::One;
  s.dstBlend = Blend::One;
  s.cull = CullMode::None;
  return s;
}

// A convex polygon cut into triangles around an inner point, each drawn on its own: every pixel
// whose centre is clearly inside is drawn exactly once, none is drawn twice.
void ExpectFanDrawnOnce(const std::vector<std::pair<float, float>>& polygon, float cx, float cy) {
  Canvas c(24, 24);
  Rasterizer r;
  r.SetTarget(c.Target(), nullptr);
  r.SetState(AdditiveState());
  for (size_t i = 0; i < polygon.size(); ++i) {
    auto [x0, y0] = polygon[i];
    auto [x1, y1] = polygon[(i + 1) % polygon.size()];
    std::vector<Vertex> t = {V(cx, cy, 0x01010101), V(x0, y0, 0x01010101), V(x1, y1, 0x01010101)};
    DrawList(r, t);
  }
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      ASSERT_LE(c.At(x, y), 0x01010101u) << "drawn twice at " << x << "," << y;
      bool inside = true;
      for (size_t i = 0; i < polygon.size(); ++i) {
        auto [x0, y0] = polygon[i];
        auto [x1, y1] = polygon[(i + 1) % polygon.size()];
        double e = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);  // > 0 inside a clockwise polygon
        double len = std::hypot(x1 - x0, y1 - y0);
        if (e / len < 0.01) inside = false;
      }
      if (inside) {
        ASSERT_EQ(c.At(x, y), 0x01010101u) << "missed at " << x << "," << y;
      }
    }
}

TEST(Coverage, SharedEdgesDrawEachPixelOnce) {
  // Clockwise polygons (y down) and an inner point: shared edges run vertical, horizontal,
  // diagonal and at odd slopes, on pixel centres and between them.
  ExpectFanDrawnOnce({{2, 2}, {20, 2}, {20, 20}, {2, 20}}, 11, 11);
  ExpectFanDrawnOnce({{2, 2}, {20, 2}, {20, 20}, {2, 20}}, 2, 2);  // diagonals through centres
  ExpectFanDrawnOnce({{1.25f, 2.5f}, {12.5f, 0.75f}, {21.75f, 9.5f}, {17.5f, 21.25f}, {3.5f, 18.5f}}, 10.5f, 10.5f);
  ExpectFanDrawnOnce({{0.5f, 0.5f}, {22.5f, 3.5f}, {22.5f, 21.5f}, {0.5f, 22.5f}}, 7.3f, 13.7f);
  ExpectFanDrawnOnce({{3.1f, 3.9f}, {19.7f, 2.2f}, {21.3f, 19.1f}, {11.0f, 22.6f}, {2.4f, 15.5f}}, 11.0f, 11.0f);
}

TEST(Coverage, QuadSplitEitherWayCoversTheSameHalfOpenRectangle) {
  // x from ceil(x0) to ceil(x1) - 1: the left and top edges own their centres.
  struct Case { float x0, y0, x1, y1; bool otherDiagonal; };
  for (Case k : {Case{1, 1, 5, 4, false}, Case{1, 1, 5, 4, true}, Case{0.5f, 1.5f, 6.5f, 3.5f, false},
                 Case{0.25f, 0.75f, 6.75f, 5.5f, true}, Case{2.5f, 2.5f, 3.5f, 3.5f, false}}) {
    Canvas c(8, 8);
    Rasterizer r;
    r.SetTarget(c.Target(), nullptr);
    r.SetState(AdditiveState());
    Vertex tl = V(k.x0, k.y0, 0x01010101), tr = V(k.x1, k.y0, 0x01010101);
    Vertex bl = V(k.x0, k.y1, 0x01010101), br = V(k.x1, k.y1, 0x01010101);
    std::vector<Vertex> v = k.otherDiagonal ? std::vector<Vertex>{tl, tr, bl, tr, br, bl}
                                            : std::vector<Vertex>{tl, br, bl, tl, tr, br};
    DrawList(r, v);  // as one list the pair is drawn as a rectangle
    Canvas separate(8, 8);
    Rasterizer r2;
    r2.SetTarget(separate.Target(), nullptr);
    r2.SetState(AdditiveState());
    r2.Draw(Topology::TriangleList, &v[0], 3);
    r2.Draw(Topology::TriangleList, &v[3], 3);
    ASSERT_EQ(separate.pixels, c.pixels) << k.x0 << " " << k.y0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool inside = x >= std::ceil(k.x0) && x < std::ceil(k.x1) && y >= std::ceil(k.y0) && y < std::ceil(k.y1);
        ASSERT_EQ(c.At(x, y), inside ? 0x01010101u : 0u) << k.x0 << " " << k.y0 << " at " << x << "," << y;
      }
  }
}

TEST(Coverage, QuadsDrawnAsRectanglesMatchTheirTriangles) {
  // Lists of two triangles per quad against the same triangles drawn one by one, over shadings,
  // textures, corner orders and culling; the Gouraud square's colours are not one plane.
  const Texture tex(4, 4, {0xFF000000, 0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444, 0xFF555555, 0xFF666666,
                           0xFF777777, 0xFF888888, 0xFF999999, 0xFFAAAAAA, 0xFFBBBBBB, 0xFFCCCCCC, 0xFFDDDDDD,
                           0xFFEEEEEE, 0xFFFFFFFF});
  Vertex tl = V(1.5f, 1.25f, 0xFFFF0000, 0, 0), br = V(13.5f, 10.75f, 0xFF00FF00, 1, 1);
  Vertex bl = V(1.5f, 10.75f, 0xFF00FFFF, 0, 1), tr = V(13.5f, 1.25f, 0xFF00FFFF, 1, 0);
  Vertex plainBr = br, plainBl = bl, plainTr = tr;
  plainBr.diffuse = plainBl.diffuse = plainTr.diffuse = tl.diffuse;
  PipelineState gouraud = DiffuseState(), flat = DiffuseState(), textured = TextureState(tex, TextureAddress::Wrap);
  flat.shade = ShadeMode::Flat;
  PipelineState linear = TextureState(tex, TextureAddress::Clamp, TextureFilter::Linear), culled = textured;
  culled.cull = CullMode::CW;
  const std::vector<std::vector<Vertex>> lists = {
      {tl, br, bl, tl, tr, br}, {tl, tr, bl, tr, br, bl}, {bl, tl, br, br, tl, tr}, {tl, plainBr, plainBl, tl, plainTr, plainBr},
      {tl, br, bl, br, tl, tr}, {tl, tr, br, tl, br, bl}};
  for (const PipelineState& s : {gouraud, flat, textured, linear, culled}) {
    for (const std::vector<Vertex>& v : lists) {
      Canvas together(16, 12), apart(16, 12);
      Rasterizer a, b;
      a.SetTarget(together.Target(), nullptr);
      b.SetTarget(apart.Target(), nullptr);
      a.SetState(s);
      b.SetState(s);
      DrawList(a, v);
      b.Draw(Topology::TriangleList, &v[0], 3);
      b.Draw(Topology::TriangleList, &v[3], 3);
      ASSERT_EQ(together.pixels, apart.pixels) << int(s.shade) << " " << int(s.cull) << " " << v[0].x << "," << v[1].x;
    }
  }
}

TEST(Coverage, StripQuadsDrawnAsRectanglesMatchTheirTriangles) {
  // Four-vertex strips (triangles 0 1 2 and 1 3 2) and a longer strip of two quads and a tail,
  // against the same triangles drawn one by one, over shadings, textures and culling.
  const Texture tex(4, 4, {0xFF000000, 0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444, 0xFF555555, 0xFF666666,
                           0xFF777777, 0xFF888888, 0xFF999999, 0xFFAAAAAA, 0xFFBBBBBB, 0xFFCCCCCC, 0xFFDDDDDD,
                           0xFFEEEEEE, 0xFFFFFFFF});
  Vertex tl = V(1.5f, 1.25f, 0xFFFF0000, 0, 0), tr = V(13.5f, 1.25f, 0xFF00FFFF, 1, 0);
  Vertex bl = V(1.5f, 10.75f, 0xFF00FFFF, 0, 1), br = V(13.5f, 10.75f, 0xFF00FF00, 1, 1);
  Vertex far = V(15.0f, 2.0f, 0xFF0000FF, 1, 1);
  PipelineState gouraud = DiffuseState(), flat = DiffuseState(), textured = TextureState(tex, TextureAddress::Wrap);
  flat.shade = ShadeMode::Flat;
  PipelineState linear = TextureState(tex, TextureAddress::Clamp, TextureFilter::Linear), culled = textured;
  culled.cull = CullMode::CW;
  const std::vector<std::vector<Vertex>> strips = {{tl, tr, bl, br}, {tr, br, tl, bl}, {tl, bl, tr, br},
                                                   {tl, tr, bl, br, tl, tr, far}};
  for (const PipelineState& s : {gouraud, flat, textured, linear, culled}) {
    for (const std::vector<Vertex>& v : strips) {
      Canvas together(16, 12), apart(16, 12);
      Rasterizer a, b;
      a.SetTarget(together.Target(), nullptr);
      b.SetTarget(apart.Target(), nullptr);
      a.SetState(s);
      b.SetState(s);
      a.Draw(Topology::TriangleStrip, v.data(), static_cast<int>(v.size()));
      for (size_t i = 0; i + 2 < v.size(); ++i) {
        const Vertex t[3] = {v[i], i % 2 ? v[i + 2] : v[i + 1], i % 2 ? v[i + 1] : v[i + 2]};
        b.Draw(Topology::TriangleList, t, 3);
      }
      ASSERT_EQ(together.pixels, apart.pixels) << int(s.shade) << " " << int(s.cull) << " " << v.size();
    }
  }
}

TEST(Coverage, SmallTrianglesFollowTheTopLeftRule) {
  struct Case { Vertex a, b, c; const char* picture; };
  const Case cases[] = {
      // Top edge and left edge own their centres; the hypotenuse (a right edge) does not.
      {V(0, 0), V(4, 0), V(0, 4), "####..\n###...\n##....\n#.....\n......\n......\n"},
      // The other half: the hypotenuse is now a left edge; the right and bottom edges give their centres away.
      {V(4, 0), V(4, 4), V(0, 4), "......\n...#..\n..##..\n.###..\n......\n......\n"},
      // Counter-clockwise order (drawn with culling off) owns the same pixels.
      {V(0, 0), V(0, 4), V(4, 0), "####..\n###...\n##....\n#.....\n......\n......\n"},
      // A bottom edge on centres owns none of them; a right edge through centres neither.
      {V(0, 0), V(4, 4), V(0, 4), "......\n#.....\n##....\n###...\n......\n......\n"},
      // A corner exactly on a centre, with its top and left edges: that one pixel.
      {V(1, 1), V(2, 1), V(1, 2), "......\n.#....\n......\n......\n......\n......\n"},
      // Between centres: nothing.
      {V(0.1f, 0.1f), V(0.9f, 0.1f), V(0.1f, 0.9f), "......\n......\n......\n......\n......\n......\n"},
      // Fractional: the hypotenuse crosses row 1 at x = 2, a right edge.
      {V(0.5f, 0.5f), V(3.5f, 0.5f), V(0.5f, 1.5f), "......\n.#....\n......\n......\n......\n......\n"},
      // Mostly outside the target.
      {V(-2, -2), V(3, -2), V(-2, 3), "#.....\n......\n......\n......\n......\n......\n"},
      // A thin sliver along a diagonal.
      {V(0, 0), V(6, 5.5f), V(5.5f, 6), "......\n.#....\n..#...\n...#..\n....#.\n.....#\n"},
  };
  for (const Case& k : cases) {
    Canvas c(6, 6);
    Rasterizer r;
    r.SetTarget(c.Target(), nullptr);
    PipelineState s = DiffuseState();
    s.cull = CullMode::None;
    r.SetState(s);
    std::vector<Vertex> v = {k.a, k.b, k.c};
    DrawList(r, v);
    EXPECT_EQ(c.Picture(), k.picture) << k.a.x << "," << k.a.y << " " << k.b.x << "," << k.b.y << " " << k.c.x
                                      << "," << k.c.y;
  }
}

TEST(Coverage, CullModesRemoveTheNamedWinding) {
  // On screen with y growing downwards (0,0) (4,0) (0,4) runs clockwise.
  struct Case { CullMode cull; bool clockwise; bool drawn; };
  for (Case k : {Case{CullMode::None, true, true}, Case{CullMode::None, false, true}, Case{CullMode::CW, true, false},
                 Case{CullMode::CW, false, true}, Case{CullMode::CCW, true, true}, Case{CullMode::CCW, false, false}}) {
    for (FillMode fill : {FillMode::Solid, FillMode::Wireframe, FillMode::Point}) {
      Canvas c(6, 6);
      Rasterizer r;
      r.SetTarget(c.Target(), nullptr);
      PipelineState s = DiffuseState();
      s.cull = k.cull;
      s.fill = fill;
      r.SetState(s);
      std::vector<Vertex> v = k.clockwise ? std::vector<Vertex>{V(0, 0), V(4, 0), V(0, 4)}
                                          : std::vector<Vertex>{V(0, 0), V(0, 4), V(4, 0)};
      DrawList(r, v);
      EXPECT_EQ(r.PixelsWritten() > 0, k.drawn) << int(k.cull) << " " << k.clockwise << " " << int(fill);
    }
  }
}

TEST(Coverage, DefaultStateKeepsTheProgramsClockwiseQuads) {
  Canvas c(8, 8);
  Rasterizer r;
  r.SetTarget(c.Target(), nullptr);
  r.SetState(PipelineState{});
  DrawList(r, Quad(0, 0, 8, 8, 0xFF00FF00));
  EXPECT_EQ(r.PixelsWritten(), 64u);
  EXPECT_EQ(c.At(7, 7), 0xFF00FF00u);  // no texture: MODULATE with opaque white leaves the diffuse colour
}

TEST(Coverage, WireframeDrawsTheEdgesOnly) {
  Canvas c(8, 8);
  Rasterizer r;
  r.SetTarget(c.Target(), nullptr);
  PipelineState s = DiffuseState();
  s.fill = FillMode::Wireframe;
  r.SetState(s);
  DrawList(r, Quad(1, 1, 6, 6));
  EXPECT_EQ(c.Picture(),
            "........\n"
            ".######.\n"
            ".##...#.\n"
            ".#.#..#.\n"
            ".#..#.#.\n"
            ".#...##.\n"
            ".######.\n"
            "........\n");
}

TEST(Coverage, PointFillDrawsTheCorners) {
  Canvas c(8, 8);
  Rasterizer r;
  r.SetTarget(c.Target(), nullptr);
  PipelineState s = DiffuseState();
  s.fill = FillMode::Point;
  r.SetState(s);
  std::vector<Vertex> v = {V(1, 1), V(6.4f, 1.2f), V(0.6f, 5.5f)};
  DrawList(r, v);
  EXPECT_EQ(c.Picture(), "........\n.#....#.\n........\n........\n........\n........\n.#......\n........\n");
}

TEST(Coverage, NothingIsWrittenOutsideTheViewport) {
  Texture tex(2, 2, {0xFF102030, 0xFF405060, 0x80708090, 0xFFA0B0C0});
  std::vector<uint16_t> depth(16 * 16, 0xFFFF);
  DepthBuffer db{depth.data(), 16, 16, 32, DepthFormat::D16};
  PipelineState solid = DiffuseState(), textured = TextureState(tex, TextureAddress::Wrap);
  PipelineState blended = textured, deep = DiffuseState(), wire = DiffuseState(), points = DiffuseState();
  blended.blend = true;
  blended.srcBlend = Blend::SrcAlpha;
  blended.dstBlend = Blend::InvSrcAlpha;
  deep.zEnable = true;
  wire.fill = FillMode::Wireframe;
  points.fill = FillMode::Point;
  for (const PipelineState& s : {solid, textured, blended, deep, wire, points}) {
    Canvas c(16, 16, 0x12345678);
    Rasterizer r;
    r.SetTarget(c.Target(), &db);
    r.SetViewport(Rect{4, 3, 12, 11});
    r.SetState(s);
    std::vector<Vertex> v = {V(-100, -100, 0xFFFFFFFF, -3, -3), V(300, -100, 0xFFFFFFFF, 3, -3),
                             V(-100, 300, 0xFFFFFFFF, -3, 3), V(5, 4), V(11.4f, 4), V(5, 10.4f),
                             V(3, 3), V(12, 3), V(3, 11), V(1e30f, 5), V(5, 1e30f), V(-1e30f, -1e30f),
                             V(std::nanf(""), 5), V(5, 5), V(6, 6)};
    DrawList(r, v);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (x < 4 || x >= 12 || y < 3 || y >= 11) {
          ASSERT_EQ(c.At(x, y), 0x12345678u) << x << "," << y;
        }
    if (s.fill == FillMode::Solid) {  // the first triangle covers the whole viewport
      for (int y = 3; y < 11; ++y)
        for (int x = 4; x < 12; ++x) ASSERT_NE(c.At(x, y), 0x12345678u) << x << "," << y;
    }
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (x < 4 || x >= 12 || y < 3 || y >= 11) {
        ASSERT_EQ(depth[y * 16 + x], 0xFFFF);
      }
}

TEST(Coverage, TopologiesAndIndicesCoverTheSameQuad) {
  std::vector<Vertex> corners = {V(1, 1), V(7, 1), V(7, 6), V(1, 6)};  // tl tr br bl
  const std::string expected = "........\n.######.\n.######.\n.######.\n.######.\n.######.\n........\n";
  auto run = [&](auto draw) {
    Canvas c(8, 7);
    Rasterizer r;
    r.SetTarget(c.Target(), nullptr);
    r.SetState(AdditiveState());
    draw(r);
    return c.Picture();
  };
  const Vertex *tl = &corners[0], *tr = &corners[1], *br = &corners[2], *bl = &corners[3];
  std::vector<Vertex> strip = {*tl, *tr, *bl, *br}, fan = {*tl, *tr, *br, *bl};
  EXPECT_EQ(run([&](Rasterizer& r) { DrawList(r, strip, Topology::TriangleStrip); }), expected);
  EXPECT_EQ(run([&](Rasterizer& r) { DrawList(r, fan, Topology::TriangleFan); }), expected);
  const uint16_t i16[] = {0, 1, 2, 0, 2, 3};
  const uint32_t i32[] = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(run([&](Rasterizer& r) { r.DrawIndexed(Topology::TriangleList, corners.data(), 4, i16, false, 6); }), expected);
  EXPECT_EQ(run([&](Rasterizer& r) { r.DrawIndexed(Topology::TriangleList, corners.data(), 4, i32, true, 6); }), expected);
  // A triangle naming a vertex past the array is skipped, the others drawn.
  const uint16_t bad16[] = {0, 1, 2, 0, 2, 4};
  const uint32_t bad32[] = {0, 1, 2, 0, 2, 0x80000000u};
  const std::string upperRight = "........\n.######.\n...####.\n....###.\n.....##.\n......#.\n........\n";
  EXPECT_EQ(run([&](Rasterizer& r) { r.DrawIndexed(Topology::TriangleList, corners.data(), 4, bad16, false, 6); }), upperRight);
  EXPECT_EQ(run([&](Rasterizer& r) { r.DrawIndexed(Topology::TriangleList, corners.data(), 4, bad32, true, 6); }), upperRight);
  // ... also among more indices than a vector register holds (empty triangles after it).
  std::vector<uint16_t> long16(36, 0);
  std::vector<uint32_t> long32(36, 0);
  std::copy(bad16, bad16 + 6, long16.begin());
  std::copy(bad32, bad32 + 6, long32.begin());
  EXPECT_EQ(run([&](Rasterizer& r) { r.DrawIndexed(Topology::TriangleList, corners.data(), 4, long16.data(), false, 36); }),
            upperRight);
  EXPECT_EQ(run([&](Rasterizer& r) { r.DrawIndexed(Topology::TriangleList, corners.data(), 4, long32.data(), true, 36); }),
            upperRight);
  // Every strip triangle keeps the winding of the first under the default culling.
  EXPECT_EQ(run([&](Rasterizer& r) {
              PipelineState s = AdditiveState();
              s.cull = CullMode::CCW;
              r.SetState(s);
              DrawList(r, strip, Topology::TriangleStrip);
            }),
            expected);
}

TEST(Coverage, LinesAndPoints) {
  auto run = [](Topology t, std::vector<Vertex> v, bool lastPixel) {
    Canvas c(8, 4);
    Rasterizer r;
    r.SetTarget(c.Target(), nullptr);
    PipelineState s = DiffuseState();
    s.lastPixel = lastPixel;
    r.SetState(s);
    DrawList(r, v, t);
    return c.Picture();
  };
  EXPECT_EQ(run(Topology::LineList, {V(1, 1), V(6, 1)}, false), "........\n.#####..\n........\n........\n");
  EXPECT_EQ(run(Topology::LineList, {V(1, 1), V(6, 1)}, true), "........\n.######.\n........\n........\n");
  EXPECT_EQ(run(Topology::LineList, {V(6, 1), V(1, 1)}, false), "........\n..#####.\n........\n........\n");
  EXPECT_EQ(run(Topology::LineList, {V(0, 0), V(6, 3)}, true), "#.......\n.##.....\n...##...\n.....##.\n");
  EXPECT_EQ(run(Topology::LineStrip, {V(1, 0), V(1, 3), V(5, 3)}, false), ".#......\n.#......\n.#......\n.####...\n");
  EXPECT_EQ(run(Topology::PointList, {V(0, 0), V(2.4f, 1.6f), V(7.49f, 3.2f), V(8.5f, 0)}, true),
            "#.......\n........\n..#.....\n.......#\n");
}

}  // namespace
}  // namespace tw::test
