// The shortcuts below the plans, each against the general plan: a set of scenes where every
// shortcut is taken; each turned off alone is not taken and changes no pixel, nor does any
// instruction-set level; forcing the general plan takes none. Then the textured rows' paths,
// each chosen for the case it is made for by ChooseTexturedPath and its named predicates.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <string>

#include "d3d9/raster/options.h"
#include "d3d9/raster/pixel_pipeline.h"
#include "d3d9/raster/row_bands.h"
#include "d3d9/raster/simd.h"
#include "d3d9/raster/tests/raster_fixture.h"
#include "d3d9/raster/textured_rows.h"

namespace tw::test {
namespace {

// Restores every switch when it goes: shortcuts, the general plan and the instruction-set level.
struct SwitchesScope {
  ~SwitchesScope() {
    EnableShortcuts(kAllShortcuts);
    ForceGeneralPlan(false);
    LimitIsa(MachineIsa());
  }
};

constexpr int kAtlasW = 64, kAtlasH = 32;  // powers of two: texel-for-pixel u and v are exact

struct Atlas {
  std::vector<uint16_t> nibbles;
  Texture a4{1, 1, {0}};
  Texture a8{1, 1, {0}};
  Texture noise{16, 8, {}};
  Atlas() {
    nibbles.resize(kAtlasW * kAtlasH);
    std::vector<uint32_t> wide;
    for (int y = 0; y < kAtlasH; ++y)
      for (int x = 0; x < kAtlasW; ++x) {  // ink in a band of each row, alpha 0 around it
        const uint16_t t = (x + y) % 13 < 5 ? 0 : uint16_t((uint32_t(x * 7 + y * 3) * 40503u) >> 4 | 0x1000);
        nibbles[size_t(y * kAtlasW + x)] = t;
        wide.push_back(WidenA4R4G4B4(t));
      }
    a4.level = TextureLevel{reinterpret_cast<const uint8_t*>(nibbles.data()), kAtlasW, kAtlasH, kAtlasW * 2,
                            TexelFormat::A4R4G4B4};
    a8 = Texture(kAtlasW, kAtlasH, wide);
    std::vector<uint32_t> n;
    for (uint32_t i = 0; i < 16 * 8; ++i) n.push_back((i + 7) * 2654435761u | 0x01000000);
    noise = Texture(16, 8, n);
  }
};

// A w x h cell at (x, y) reading texels from (tx, ty) of the atlas, texel for pixel.
std::vector<Vertex> Cell(float x, float y, int w, int h, int tx, int ty, uint32_t diffuse) {
  const float u0 = float(tx) / kAtlasW, v0 = float(ty) / kAtlasH;
  return Quad(x - 0.5f, y - 0.5f, x + w - 0.5f, y + h - 0.5f, diffuse, u0, v0, u0 + float(w) / kAtlasW,
              v0 + float(h) / kAtlasH);
}

struct Scene {
  const char* name;
  PipelineState state;
  std::vector<Vertex> vertices;
  bool depth = false;
};

std::vector<Scene> Scenes(const Atlas& a) {
  auto glyphs = [&](const Texture& t, TextureFilter filter, uint32_t diffuse) {
    const PipelineState s = GlyphState(t, filter);
    std::vector<Vertex> line;
    for (int i = 0, x = 1; i < 12; x += 1 + i % 19, ++i) {
      const std::vector<Vertex> q = Cell(float(x), 2, 1 + i % 19, 20 - i, i * 3 % 21, i % 4, diffuse);
      line.insert(line.end(), q.begin(), q.end());
    }
    return std::pair{s, line};
  };
  std::vector<Scene> scenes;
  for (uint32_t diffuse : {0xF0FF00FFu, 0xFFFF00FFu})
    for (const Texture* t : {&a.a4, &a.a8}) {
      auto [s, v] = glyphs(*t, TextureFilter::Point, diffuse);
      scenes.push_back({"glyph cells", s, v});
    }
  for (const Texture* t : {&a.a4, &a.a8}) {
    // A sprite's alpha test, every alpha but 0 passing, opaque and translucent diffuse.
    for (uint32_t diffuse : {0xFFFF00FFu, 0x80FFFFFFu}) {
      auto [s, v] = glyphs(*t, TextureFilter::Point, diffuse);
      s.alphaFunc = CompareFunc::Greater, s.alphaRef = 0;
      scenes.push_back({"glyph cells, alpha above 0", s, v});
    }
  }
  {
    // Two runs in one draw, the second's cells of another colour: each run's rows shaded with its own.
    auto [s, v] = glyphs(a.a8, TextureFilter::Point, 0xF0FF00FFu);
    for (size_t i = v.size() / 2; i < v.size(); ++i) v[i].diffuse = 0xC040C0FFu;
    scenes.push_back({"glyph cells in two colours", s, v});
  }
  {
    auto [s, v] = glyphs(a.a8, TextureFilter::Linear, 0xFFFFFFFF);  // on texel centres
    scenes.push_back({"filtered glyph cells", s, v});
    // Every other cell's corners in other slots: not shaped like the last, its planes still the run's.
    for (size_t i = 6; i + 6 <= v.size(); i += 12) {
      const std::vector<Vertex> q(v.begin() + long(i), v.begin() + long(i) + 6);
      const Vertex reordered[6] = {q[4], q[1], q[0], q[2], q[0], q[1]};
      std::copy(reordered, reordered + 6, v.begin() + long(i));
    }
    scenes.push_back({"filtered glyph cells, shaped two ways", s, v});
  }
  // Copied texel for pixel: no stage but the texture, no test, no blend.
  scenes.push_back({"copied", TextureState(a.a8, TextureAddress::Wrap), Cell(3, 2, 37, 19, 5, 3, 0xFFFFFFFF)});
  // Linearly filtered, magnified along both axes: rows filtered once, eight texels loaded at once.
  scenes.push_back({"filtered, magnified", TextureState(a.noise, TextureAddress::Clamp, TextureFilter::Linear),
                    Quad(1, 1, 97, 33, 0xFFFFFFFF, 0.125f, 0.125f, 0.875f, 0.875f)});
  // Scaled by two: the texel columns found once.
  scenes.push_back({"scaled by two", TextureState(a.noise, TextureAddress::Wrap), Quad(2, 3, 34, 19, 0xFFFFFFFF)});
  {
    // Texel for pixel along rows, sheared down them (u grows by half a texel a row).
    const float du = 0.5f / kAtlasW;
    const Vertex tl = V(0.5f, 0.5f, 0xFFFFFFFF, 0, 0), tr = V(32.5f, 0.5f, 0xFFFFFFFF, 32.0f / kAtlasW, 0);
    const Vertex bl = V(0.5f, 16.5f, 0xFFFFFFFF, 16 * du, 16.0f / kAtlasH);
    const Vertex br = V(32.5f, 16.5f, 0xFFFFFFFF, 32.0f / kAtlasW + 16 * du, 16.0f / kAtlasH);
    scenes.push_back({"sheared", TextureState(a.a8, TextureAddress::Wrap), {tl, br, bl, tl, tr, br}});
  }
  return scenes;
}

struct Result {
  std::vector<std::vector<uint32_t>> pixels;
  uint64_t taken[kShortcutCount] = {};
  uint64_t written = 0;
};

Result DrawScenes(const std::vector<Scene>& scenes) {
  Result out;
  for (const Scene& k : scenes) {
    Canvas canvas(100, 36, 0xFF204060);
    Rasterizer r;
    r.SetTarget(canvas.Target(), nullptr);
    r.SetState(k.state);
    DrawList(r, k.vertices);
    out.pixels.push_back(canvas.pixels);
    for (int s = 0; s < kShortcutCount; ++s) out.taken[s] += r.PixelsByShortcut(Shortcut(s));
    out.written += r.PixelsWritten();
  }
  return out;
}

// Shortcuts taken only by the AVX2 routines.
bool Avx2Only(Shortcut s) {
  return s == Shortcut::FilteredRowCache || s == Shortcut::FilterNearTexels || s == Shortcut::WholeLastBlock ||
         s == Shortcut::PlainShade || s == Shortcut::TailPairs || s == Shortcut::ClearRuns ||
         s == Shortcut::NonZeroAlpha;
}

TEST(Shortcuts, EachIsTakenAndTurnedOffAloneGivesTheGeneralPlansPixels) {
  SwitchesScope restore;
  const Atlas atlas;
  const std::vector<Scene> scenes = Scenes(atlas);
  ForceGeneralPlan(true);
  const Result general = DrawScenes(scenes);
  ForceGeneralPlan(false);
  for (int s = 0; s < kShortcutCount; ++s) EXPECT_EQ(general.taken[s], 0u) << ShortcutName(Shortcut(s));

  for (int level = 0; level <= int(MachineIsa()); ++level) {
    LimitIsa(Isa(level));
    const std::string at = std::string(" at ") + IsaName(Isa(level));
    const Result all = DrawScenes(scenes);
    EXPECT_EQ(all.pixels, general.pixels) << "every shortcut on" << at;
    EXPECT_EQ(all.written, general.written) << at;
    for (int s = 0; s < kShortcutCount; ++s) {
      const Shortcut shortcut = Shortcut(s);
      if (shortcut == Shortcut::PendingClear) continue;  // the device's (draw_test)
      const std::string name = ShortcutName(shortcut) + at;
      if (!Avx2Only(shortcut) || IsaLevel() == Isa::Avx2) EXPECT_GT(all.taken[s], 0u) << name << " not taken";
      else EXPECT_EQ(all.taken[s], 0u) << name;
      EnableShortcut(shortcut, false);
      const Result without = DrawScenes(scenes);
      EnableShortcut(shortcut, true);
      EXPECT_EQ(without.taken[s], 0u) << name << " taken while off";
      EXPECT_EQ(without.pixels, general.pixels) << name << " off";
      EXPECT_EQ(without.written, general.written) << name << " off";
    }
  }
}

// Glyph cells on and just off the pixel and texel grids, each between two cells on them (so that
// it is shaped like the last): every one the general plan's pixels, and only those on both grids
// drawn by GlyphCells, a float's last bit off the pixel grid (the same fixed point) included, a
// cell the target's edge clips too; none from a texture whose width is not a power of two.
TEST(Shortcuts, GlyphCellsOnlyOnThePixelAndTexelGrids) {
  SwitchesScope restore;
  const Atlas atlas;
  std::vector<uint32_t> wide48;
  for (uint32_t i = 0; i < 48 * kAtlasH; ++i) wide48.push_back(i % 7 < 3 ? 0 : (i * 2654435761u) | 0x30000000u);
  const Texture odd(48, kAtlasH, wide48);
  struct Case {
    const char* name;
    float x, y;    // the middle cell's top-left pixel (before the half-pixel convention's -0.5)
    float du, dv;  // ... and its texels' offset from whole texels, in texels
    bool onGrid;
    int dw = 0, dh = 0;  // texels its u and v span beyond its width and height
    // What else differs in its six slots (the first triangle's tl, br, bl, then tl, tr, br), and
    // whether the last cell is then shaped like it and drawn by GlyphCells.
    void (*alter)(std::vector<Vertex>& slots) = nullptr;
    bool lastGlyph = true;
  };
  const float ulp = std::nextafter(20.5f, 21.0f) - 20.5f;
  const Case cases[] = {
      {"on the grids", 21, 3, 0, 0, true},
      {"a float's last bit right of the pixel grid", 21 + ulp, 3, 0, 0, true},
      {"clipped by the target's right edge", 93, 3, 0, 0, true},
      {"clipped by the target's top edge", 21, -4, 0, 0, true},
      {"1/256 pixel right of the pixel grid", 21 + 1.0f / 256, 3, 0, 0, false},
      {"1/256 pixel below the pixel grid", 21, 3 + 1.0f / 256, 0, 0, false},
      // Halfway between two 1/256 pixel steps, rounded away from zero: off the grid on either side.
      {"1/512 pixel right of the pixel grid", 21 + 1.0f / 512, 3, 0, 0, false},
      // (its top rounded up and its bottom down: 1/256 pixel taller, so the last is not shaped like it)
      {"1/512 pixel above the pixel grid, above the target's top", 21, -4 - 1.0f / 512, 0, 0, false, 0, 0, nullptr,
       false},
      {"half a pixel off the pixel grid", 21.5f, 3, 0, 0, false},
      {"half a texel along u", 21, 3, 0.5f, 0, false},
      {"half a texel along v", 21, 3, 0, 0.5f, false},
      {"1/512 texel along u", 21, 3, 1.0f / 512, 0, false},
      {"u spanning a texel more than its width", 21, 3, 0, 0, false, 1, 0},
      {"v spanning two texels more than its height", 21, 3, 0, 0, false, 0, 2},
      // Each slot compared whole: a value of one slot off the run's or its corner's.
      {"a colour of its own", 21, 3, 0, 0, false, 0, 0,
       [](std::vector<Vertex>& q) {
         for (Vertex& c : q) c.diffuse = 0xC080FF40;
       },
       false},
      {"its second top-right corner another colour", 21, 3, 0, 0, false, 0, 0,
       [](std::vector<Vertex>& q) { q[4].diffuse = 0xC080FF40; }, false},
      {"its second bottom-right corner another z", 21, 3, 0, 0, false, 0, 0,
       [](std::vector<Vertex>& q) { q[5].z = 0.25f; }, false},
      {"its first bottom-right corner another rhw", 21, 3, 0, 0, false, 0, 0,
       [](std::vector<Vertex>& q) { q[1].rhw = 0.5f; }, false},
      {"its second bottom-right corner another specular colour", 21, 3, 0, 0, false, 0, 0,
       [](std::vector<Vertex>& q) { q[5].specular = 0x00102030; }, false},
      // The same fixed point but not the same float: drawn by its own setup, then the last like it.
      {"its second top-right corner's x a float's last bit right", 21, 3, 0, 0, false, 0, 0,
       [](std::vector<Vertex>& q) { q[4].x = std::nextafter(q[4].x, 1e9f); }, true},
  };
  auto glyphs = [](const Texture& t, TextureFilter filter) {
    PipelineState s = TextureState(t, TextureAddress::Wrap, filter);
    s.blend = true;
    s.srcBlend = Blend::SrcAlpha;
    s.dstBlend = Blend::InvSrcAlpha;
    s.stages[0].colorOp = s.stages[0].alphaOp = TextureOp::Modulate;
    s.stages[0].colorArg2 = s.stages[0].alphaArg2 = TextureArg::Diffuse;
    return s;
  };
  // A w x h cell at (x, y) from texel (tx + du, ty + dv) of a texture W x H, texel for pixel.
  // (tw, th texels across it, w and h when 0).
  auto cell = [](float x, float y, int w, int h, float tx, float ty, int W, int H, int tw = 0, int th = 0) {
    const float u0 = tx / float(W), v0 = ty / float(H);
    return Quad(x - 0.5f, y - 0.5f, x + float(w) - 0.5f, y + float(h) - 0.5f, 0xF0FFC0FF, u0, v0,
                u0 + float(tw ? tw : w) / float(W), v0 + float(th ? th : h) / float(H));
  };
  constexpr int kW = 100, kH = 36;
  for (const Texture* t : {&atlas.a4, &atlas.a8, &odd})
    for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear})
      for (const Case& k : cases) {
        const std::string name = std::string(k.name) + (filter == TextureFilter::Linear ? ", linear" : ", point") +
                                 " on " + std::to_string(t->level.width) + " x " + std::to_string(t->level.height);
        // Texel columns in multiples of three: whole numbers of texels as floats on the width of 48 too.
        std::vector<Vertex> v = cell(2, 2, 12, 14, 3, 2, t->level.width, t->level.height);
        std::vector<Vertex> middle = cell(k.x, k.y, 9, 13, 18 + k.du, 5 + k.dv, t->level.width, t->level.height,
                                           9 + k.dw, 13 + k.dh);
        if (k.alter) k.alter(middle);
        const std::vector<Vertex> last = cell(50, 4, 6, 12, 30, 9, t->level.width, t->level.height);
        v.insert(v.end(), middle.begin(), middle.end());
        v.insert(v.end(), last.begin(), last.end());
        auto draw = [&](uint64_t* glyphPixels, uint64_t* wholeTexels) {
          Canvas canvas(kW, kH, 0xFF204060);
          Rasterizer r;
          r.SetTarget(canvas.Target(), nullptr);
          r.SetState(glyphs(*t, filter));
          DrawList(r, v);
          *glyphPixels = r.PixelsByShortcut(Shortcut::GlyphCells);
          *wholeTexels = r.PixelsByShortcut(Shortcut::WholeTexels);
          return std::pair{canvas.pixels, r.PixelsWritten()};
        };
        uint64_t none = 0, noneWhole = 0;
        ForceGeneralPlan(true);
        const auto general = draw(&none, &noneWhole);
        ForceGeneralPlan(false);
        // The middle cell's pixels inside the target, then the last cell's.
        const int left = int(std::ceil(k.x - 0.5f)), top = int(std::ceil(k.y - 0.5f));
        const uint64_t middlePixels = uint64_t(std::max(0, std::min(kW, left + 9) - std::max(0, left))) *
                                      uint64_t(std::max(0, std::min(kH, top + 13) - std::max(0, top)));
        const bool powerOfTwo = (t->level.width & (t->level.width - 1)) == 0;
        // A middle cell scaled is not shaped like the first, and the last is not like it.
        const uint64_t lastPixels = k.dw == 0 && k.dh == 0 && k.lastGlyph ? 6 * 12 : 0;
        const uint64_t expected = powerOfTwo ? (k.onGrid ? middlePixels : 0) + lastPixels : 0;
        for (int level = 0; level <= int(MachineIsa()); ++level) {  // the slots compared by each level's routine
          LimitIsa(Isa(level));
          const std::string at = name + " at " + IsaName(Isa(level));
          uint64_t taken = 0, whole = 0;
          const auto all = draw(&taken, &whole);
          EXPECT_EQ(all.first, general.first) << at;
          EXPECT_EQ(all.second, general.second) << at;
          EXPECT_EQ(taken, expected) << at;
          // A glyph cell's pixel centres lie on texel centres: a linear filter point samples them.
          if (filter == TextureFilter::Linear) EXPECT_GE(whole, taken) << at;
          else EXPECT_EQ(whole, 0u) << at;
        }
        LimitIsa(MachineIsa());
      }
}

// A target whose last row ends where an unreadable page begins: a row routine that reads or
// writes a pixel past the target (a last block of eight taken whole where it does not fit) faults.
struct GuardedCanvas {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  int width, height;
  uint8_t* base = nullptr;
  size_t bytes = 0;
  uint32_t* pixels = nullptr;
  GuardedCanvas(int w, int h) : width(w), height(h) {
    const size_t used = size_t(w) * size_t(h) * 4, pages = (used + page - 1) / page;
    bytes = (pages + 1) * page;
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return;
    base = static_cast<uint8_t*>(m);
    mprotect(base + pages * page, page, PROT_NONE);
    pixels = reinterpret_cast<uint32_t*>(base + pages * page - used);
    std::fill(pixels, pixels + size_t(w) * h, 0xFF204060u);
  }
  ~GuardedCanvas() {
    if (base) munmap(base, bytes);
  }
};

TEST(Shortcuts, RowsEndingAtTheTargetsLastPixelNeverReachPastIt) {
  // Cells whose rows end at the target's right edge, the last of them in its last row, every width
  // 1 to 19: each row's last block rounds past the row; at the bottom right, past the target.
  SwitchesScope restore;
  const Atlas atlas;
  for (int w = 1; w <= 19; ++w) {
    for (const Texture* t : {&atlas.a4, &atlas.a8}) {
      GuardedCanvas canvas(w + 3, 6);
      ASSERT_NE(canvas.pixels, nullptr);
      const PipelineState s = GlyphState(*t, TextureFilter::Point, /*modulated=*/false);
      Rasterizer r;
      r.SetTarget(RenderTarget{canvas.pixels, canvas.width, canvas.height, canvas.width, true}, nullptr);
      r.SetState(s);
      DrawList(r, Cell(3, 1, w, 5, 2 * w, 1, 0xFFFFFFFF));
      EXPECT_GT(r.PixelsShaded(), 0u);
    }
  }
}

// The consecutive-rows bound claims only what the rows' own sums show: over glyph-like rows on
// power-of-two heights, starting near the top and the bottom of a texel row, never true where a
// row's sum lands in another texel row.
TEST(TexturedPaths, ConsecutiveBoundNeverClaimsWhatTheSumsDeny) {
  uint64_t claimed = 0;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 200000; ++i) {
    const int heightLog = int(next() % 13);
    const double size = double(1 << heightLog), d = 1 / size;
    const int top = int(next() % 5000), rows = 1 + int(next() % 64);
    // Row top's texel coordinate a few ulps off a whole number, above or below, or anywhere; a
    // third of them with the rows crossing a power of two, where the sums' rounding doubles.
    const double power = std::ldexp(1.0, 6 + int(next() % 24));
    const double whole = next() % 3 == 0 ? power - double(top) - double(next() % unsigned(rows))
                                         : double(next() % (1u << 20)) - double(top);
    const double ulp = std::ldexp(1.0, -52) * (std::fabs(whole) + top + rows);
    const double offsets[] = {0, ulp, 2 * ulp, 3 * ulp, 1 - ulp, 1 - 2 * ulp, 1 - 3 * ulp, 1 - 4 * ulp,
                              double(next() % 1000) / 1000};
    const double c = (whole + offsets[next() % 9]) / size;
    const double first = std::floor((c + d * top) * size);
    if (!ConsecutiveBoundHolds(c, d, size, top, rows, first)) continue;
    ++claimed;
    for (int k = 0; k < rows; ++k) {
      const double t = (c + d * (top + k)) * size;
      ASSERT_TRUE(t >= first + k && t < first + k + 1)
          << "c " << c << " size " << size << " top " << top << " rows " << rows << " row " << k;
    }
  }
  EXPECT_GT(claimed, 1000u);
  // Other heights whose step d = 1 / size rounds, though d * size is 1: the rows' sums drift from
  // the first row's by more than the bound allows (found by search).
  struct Case {
    double c, size;
    int top, rows;
  };
  // And power-of-two heights whose rows cross a power of two, where a sum's last bit is lost: the
  // first row lies within a rounding of its texel row's end.
  for (const Case& k : {Case{-17.396130592503024, 4135, 74263, 175}, Case{-14.587127158555729, 3185, 53122, 105},
                        Case{-25.023601065854589, 2627, 68686, 73}, Case{268434260.84374997, 32, 38238, 50},
                        Case{523296.99999999994, 4, 3943, 51}, Case{134203808.74999999, 4, 55676, 27}}) {
    const double d = 1 / k.size, first = std::floor((k.c + d * k.top) * k.size);
    ASSERT_EQ(d * k.size, 1.0);
    bool consecutive = true;
    for (int i = 0; i < k.rows; ++i) {
      const double t = (k.c + d * (k.top + i)) * k.size;
      consecutive = consecutive && t >= first + i && t < first + i + 1;
    }
    EXPECT_FALSE(consecutive) << k.size;
    EXPECT_FALSE(ConsecutiveBoundHolds(k.c, d, k.size, k.top, k.rows, first)) << k.size;
  }
}

// Each path of the textured rows for the case it is made for, its predicate holding there and
// the path turned into the next one down when its shortcut is off.
TEST(TexturedPaths, EachPathIsChosenWhereItsPredicateHolds) {
  SwitchesScope restore;
  const Atlas atlas;
  Canvas canvas(100, 40);
  auto prim = [](double uc, double udx, double udy, double vc, double vdx, double vdy) {
    Primitive p;
    p.u = {uc, udx, udy}, p.v = {vc, vdx, vdy};
    p.plan = Plan::Textured;
    return p;
  };
  const double W = kAtlasW, H = kAtlasH;
  struct Case {
    const char* name;
    const Texture* texture;
    TextureFilter filter;
    Primitive prim;
    int rows;
    TexturedPath path;
    Shortcut shortcut;  // what turning it off changes, kShortcutCount: nothing
    TexturedPath without;
  };
  const Shortcut none = Shortcut(kShortcutCount);
  const bool avx2 = MachineIsa() == Isa::Avx2;
  const Case cases[] = {
      {"steps too large", &atlas.a8, TextureFilter::Point, prim(0, 5000 / W, 0, 0, 0, 1 / H), 4, TexturedPath::Fallback,
       none, TexturedPath::Fallback},
      {"filtered along the axes", &atlas.noise, TextureFilter::Linear, prim(0.01, 0.5 / 16, 0, 0.02, 0, 0.5 / 8), 4,
       avx2 ? TexturedPath::FilteredRowCache : TexturedPath::FilteredRuns, Shortcut::FilteredRowCache,
       TexturedPath::FilteredRuns},
      {"filtered, one row", &atlas.noise, TextureFilter::Linear, prim(0.01, 0.5 / 16, 0, 0.02, 0, 0.5 / 8), 1,
       TexturedPath::FilteredRuns, none, TexturedPath::FilteredRuns},
      {"glyph cell", &atlas.a8, TextureFilter::Point, prim(0.5 / W, 1 / W, 0, 0.5 / H, 0, 1 / H), 8,
       TexturedPath::ConsecutiveRows, Shortcut::ConsecutiveRows, TexturedPath::OneColumnRows},
      {"A4R4G4B4 glyph cell", &atlas.a4, TextureFilter::Point, prim(0.5 / W, 1 / W, 0, 0.5 / H, 0, 1 / H), 8,
       TexturedPath::ConsecutiveRows, Shortcut::TexelRowRuns, TexturedPath::AxisColumns},
      {"glyph cell, rows doubled", &atlas.a8, TextureFilter::Point, prim(0.5 / W, 1 / W, 0, 0.5 / H, 0, 0.5 / H), 8,
       TexturedPath::OneColumnRows, Shortcut::InPlaceRows, TexturedPath::AxisColumns},
      {"sheared", &atlas.a8, TextureFilter::Point, prim(0.5 / W, 1 / W, 0.5 / W, 0.5 / H, 0, 1 / H), 8,
       TexturedPath::InPlaceEachRow, Shortcut::InPlaceRows, TexturedPath::ScaledRuns},
      {"sheared, two rows", &atlas.a8, TextureFilter::Point, prim(0.5 / W, 1 / W, 0.5 / W, 0.5 / H, 0, 1 / H), 2,
       TexturedPath::InPlaceEachRow, Shortcut::InPlaceRows, TexturedPath::ScaledRuns},
      {"scaled by two", &atlas.noise, TextureFilter::Point, prim(0.01, 0.5 / 16, 0, 0.01, 0, 0.5 / 8), 8,
       TexturedPath::AxisColumns, Shortcut::AxisColumns, TexturedPath::ScaledRuns},
      {"rotated", &atlas.noise, TextureFilter::Point, prim(0.3, 0.01, 0.02, 0.3, -0.02, 0.01), 8,
       TexturedPath::ScaledRuns, none, TexturedPath::ScaledRuns},
  };
  for (const Case& k : cases) {
    for (bool on : {true, false}) {
      if (!on && k.shortcut == none) continue;
      EnableShortcuts(on ? kAllShortcuts : kAllShortcuts & ~Bit(k.shortcut));
      PixelPipeline p;
      PipelineState state = TextureState(*k.texture, TextureAddress::Wrap, k.filter);
      p.Compile(state, canvas.Target(), nullptr);
      const int top = 2, bottom = 2 + k.rows, x0 = 3, x1 = 3 + 30;
      const TexturedPath path = ChooseTexturedPath(p, k.prim, top, bottom, x0, x1);
      const TexturedPath want = on ? k.path : k.without;
      EXPECT_EQ(path, want) << k.name << (on ? "" : ", shortcut off") << ": " << TexturedPathName(path);
      // The predicate of the path chosen holds; those of the paths tried before it do not.
      const bool fits = FitsFixedPoint(p, k.prim, x0, x1);
      EXPECT_EQ(fits, path != TexturedPath::Fallback) << k.name;
      if (!fits) continue;
      const bool linear = FiltersLinearly(p, k.prim);
      EXPECT_EQ(linear, path == TexturedPath::FilteredRowCache || path == TexturedPath::FilteredRuns) << k.name;
      EXPECT_EQ(CachesFilteredRows(p, k.prim, top, bottom, x0, x1), path == TexturedPath::FilteredRowCache) << k.name;
      if (linear) continue;
      const bool column = ReadsOneTexelColumn(p, k.prim, top, x0, x1);
      EXPECT_EQ(column, path == TexturedPath::ConsecutiveRows || path == TexturedPath::OneColumnRows) << k.name;
      EXPECT_EQ(ReadsConsecutiveTexelRows(p, k.prim, top, bottom, x0, x1), path == TexturedPath::ConsecutiveRows) << k.name;
      if (column) continue;
      EXPECT_EQ(ScalesAlongAxes(p, k.prim, x0, x1), path == TexturedPath::AxisColumns) << k.name;
      EXPECT_EQ(ReadsTexelForPixel(p, k.prim), path == TexturedPath::InPlaceEachRow) << k.name;
    }
  }
}

// AxisColumns keeps the texel columns it found for the next call with the same u plane, texture
// width, row ends and way of reading (in place or gathered). A run of draws, each changing one of
// those from the draw before it, gives the general plan's pixels, draw by draw.
TEST(TexturedPaths, AxisColumnsKeptOnlyForTheSameColumns) {
  SwitchesScope restore;
  auto noise = [](int n) {
    std::vector<uint32_t> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) t[size_t(i)] = 0xFF000000u | (uint32_t(i + 1) * 2654435761u >> 8);
    return t;
  };
  const Texture a(13, 5, noise(13 * 5)), b(11, 5, noise(11 * 5));
  // A4R4G4B4 texels of a's width: read as 32-bit texels in place, they would be wrong.
  std::vector<uint16_t> texels16(13 * 5);
  for (size_t i = 0; i < texels16.size(); ++i) texels16[i] = uint16_t(0xF000u | (i * 40503u >> 4));
  Texture a16(13, 5, {});
  a16.level = TextureLevel{reinterpret_cast<const uint8_t*>(texels16.data()), 13, 5, 13 * 2, TexelFormat::A4R4G4B4};
  struct Step {
    const char* name;
    const Texture* texture;
    float x1, u0, u1;  // the quad from x = 0, 2 to 12 high
  };
  const Step steps[] = {
      {"32-bit texels, one a pixel on texel edges", &a, 13, 0, 1},
      {"16-bit texels of the same width", &a16, 13, 0, 1},
      {"32-bit texels again", &a, 13, 0, 1},
      {"another width", &b, 13, 0, 1},
      {"another step", &b, 13, 0, 0.25f},
      {"the same plane, the row ending later", &b, 26, 0, 0.5f},
      {"the plane moved", &b, 26, 0.25f, 0.75f},
  };
  for (const Step& k : steps) {
    Canvas canvas[2] = {Canvas(40, 16, 0xFF204060u), Canvas(40, 16, 0xFF204060u)};
    uint64_t taken = 0;
    for (int general = 0; general < 2; ++general) {
      GeneralPlanScope force(general == 1);
      Rasterizer r;
      r.SetTarget(canvas[general].Target(), nullptr);
      r.SetState(TextureState(*k.texture, TextureAddress::Wrap));
      DrawList(r, Quad(0, 2, k.x1, 12, 0xFFFFFFFF, k.u0, 0, k.u1, 1));
      if (!general) taken = r.PixelsByShortcut(Shortcut::AxisColumns);
    }
    EXPECT_GT(taken, 0u) << k.name;
    EXPECT_EQ(canvas[0].pixels, canvas[1].pixels) << k.name;
  }
}

// The pool is sized from the CPUs the process may run on, not the machine's: narrowed to one,
// the count is one.
TEST(Options, ThreadsFollowTheProcessAffinity) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &before)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int narrowed = ProcessCpuThreads();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(narrowed, 1);
  EXPECT_EQ(ProcessCpuThreads(), std::min(CPU_COUNT(&before), 8));
}

// What TEXTWAYS_RASTER gives is applied, and only that: an empty value changes nothing.
TEST(Options, ParsedOptionsApplyWhatTheyName) {
  SwitchesScope restore;
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions("Isa=scalar, RectangleFit=0,TailPairs=0,CopyRows=1", &o, &error)) << error;
  ApplyOptions(o);
  EXPECT_EQ(IsaLevel(), Isa::Scalar);
  EXPECT_FALSE(ShortcutOn(Shortcut::RectangleFit));
  EXPECT_FALSE(ShortcutOn(Shortcut::TailPairs));
  EXPECT_TRUE(ShortcutOn(Shortcut::CopyRows));
  ASSERT_TRUE(ParseOptions("General=1", &o, &error)) << error;
  ApplyOptions(o);
  EXPECT_TRUE(GeneralPlanForced());
  EXPECT_EQ(ShortcutsOn(), 0u);
  ASSERT_TRUE(ParseOptions("", &o, &error)) << error;
  ApplyOptions(o);
  EXPECT_TRUE(GeneralPlanForced());
  EXPECT_EQ(IsaLevel(), Isa::Scalar);
  for (const char* bad : {"Isa=avx2", "Threads=65", "Threads=-1", "General=yes", "WholeTexel=0", "=1", "Threads"})
    EXPECT_FALSE(ParseOptions(bad, &o, &error)) << bad;
  EXPECT_NE(error.find("TEXTWAYS_RASTER"), std::string::npos) << error;
}

}  // namespace
}  // namespace tw::test
