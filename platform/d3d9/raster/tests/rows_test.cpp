// The row routines of the fast plans against what they stand for: whole rows of interpolated
// colours and depths as the general plan's runs give them, depth rows tested and written, and
// linearly filtered rows that reach past the texture in some runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "d3d9/raster/depth.h"
#include "d3d9/raster/fragments.h"
#include "d3d9/raster/interpolate.h"
#include "d3d9/raster/tests/raster_fixture.h"

namespace tw::test {
namespace {

// Halves away from zero.
int64_t RoundAway(double x) { return int64_t(x < 0 ? x - 0.5 : x + 0.5); }

// A channel of pixel x in a run of the general plan starting at `start`: 16 fraction bits,
// rounded once at the run's exact start and stepped from there, clamped to 0..255.
uint32_t RunChannel(const Plane& p, int start, int x, int y) {
  const int64_t value = RoundAway(p.At(start, y) * 65536.0) + 32768 + RoundAway(p.dx * 65536.0) * (x - start);
  return uint32_t(std::clamp<int64_t>(value >> 16, 0, 255));
}

TEST(Rows, GouraudRowsAreTheGeneralPlansRunsOfColours) {
  struct Case {
    const char* name;
    Plane a, r, g, b;
  };
  // Channel planes c + dx * x + dy * y, a r g b.
  const Case cases[] = {
      {"gentle", {255, 0, 0}, {10, 0.9, 0.25}, {200, -0.7, 0.5}, {30, 0.37, -0.1}},
      {"steep, past 0 and 255", {128, 3.3, 0}, {-40, 2.1, 1}, {300, -4.6, 0}, {0, 1.02, 0}},
      {"halves", {127.5, 0.5, 0}, {0.5, 0.25, 0.25}, {254.5, -0.125, 0}, {64.5, 1.5, 0}},
      {"far outside the lanes' range", {9000, -30, 0}, {-20000, 150, 0}, {100, 0.5, 0}, {50, 0, 0}},
  };
  for (const Case& k : cases) {
    Primitive prim;
    prim.diffuse[0] = k.a, prim.diffuse[1] = k.r, prim.diffuse[2] = k.g, prim.diffuse[3] = k.b;
    prim.diffuseConstant = false;
    for (auto [mask, fill] : {std::pair{~0u, 0u}, std::pair{0x00FFFFFFu, 0xFF000000u}}) {
      for (int x0 : {0, 5}) {
        for (int n : {1, 7, 8, 9, 63, 64, 65, 130, 300}) {
          const int y = 3 + n % 4;
          std::vector<uint32_t> row(size_t(n) + 1, 0xDEADBEEF);  // one word past the row
          InterpolateDiffuseRow(prim, y, x0, x0 + n, mask, fill, row.data());
          std::vector<uint32_t> want(size_t(n) + 1, 0xDEADBEEF);
          for (int x = x0; x < x0 + n; ++x) {
            const int start = x0 + (x - x0) / kChunk * kChunk;
            uint32_t word = 0;
            for (const Plane* p : {&k.a, &k.r, &k.g, &k.b}) word = word << 8 | RunChannel(*p, start, x, y);
            want[size_t(x - x0)] = (word & mask) | fill;
          }
          ASSERT_EQ(row, want) << k.name << ", " << n << " pixels from " << x0;
        }
      }
    }
  }
}

TEST(Rows, DepthRowsAreTheGeneralPlansRunsOfDepths) {
  for (double dz : {0.0, 0.0037, -0.0011}) {
    Primitive prim;
    prim.z = Plane{0.4, dz, 0.01};
    for (double scale : {65535.0, 16777215.0, 4294967295.0}) {
      const int y = 7, x0 = 3, x1 = 3 + 200;
      std::vector<uint32_t> row(size_t(x1 - x0));
      InterpolateDepthRow(prim, y, x0, x1, scale, row.data());
      for (int x = x0; x < x1; x += kChunk) {
        Fragments f;
        f.y = y, f.x0 = x, f.n = std::min(kChunk, x1 - x);
        InterpolateDepth(prim, f, scale);
        for (int k = 0; k < f.n; ++k) ASSERT_EQ(row[size_t(x - x0 + k)], f.depth[k]) << dz << " " << scale << " at " << x + k;
      }
      if (dz != 0) {
        EXPECT_NE(row.front(), row.back()) << dz;  // the depths do vary
      }
    }
  }
}

TEST(Rows, DepthRowsPassOnlyWhenEveryPixelPassesAndWritesKeepTheStencil) {
  struct Format {
    DepthFormat format;
    int bytes;
    uint32_t largest;
  };
  const Format formats[] = {{DepthFormat::D16, 2, 0xFFFF}, {DepthFormat::D24S8, 4, 0xFFFFFF}, {DepthFormat::D32, 4, 0xFFFFFFFF}};
  const CompareFunc funcs[] = {CompareFunc::Less, CompareFunc::LessEqual, CompareFunc::Greater, CompareFunc::Equal};
  auto passes = [](CompareFunc f, uint32_t in, uint32_t stored) {
    switch (f) {
      case CompareFunc::Less: return in < stored;
      case CompareFunc::LessEqual: return in <= stored;
      case CompareFunc::Greater: return in > stored;
      default: return in == stored;
    }
  };
  for (const Format& fmt : formats) {
    for (CompareFunc func : funcs) {
      for (int n : {1, 7, 8, 9, 33}) {
        // Each pixel in turn (or none, at n) the one that would fail.
        for (int failing = 0; failing <= n; ++failing) {
          const int x0 = 2, y = 1, width = x0 + n + 1;
          std::vector<uint8_t> memory(size_t(width) * 3 * fmt.bytes);
          DepthBuffer buffer{memory.data(), width, 3, width * fmt.bytes, fmt.format};
          std::vector<uint32_t> stored(static_cast<size_t>(n)), depths(static_cast<size_t>(n));
          for (int k = 0; k < n; ++k) {
            stored[size_t(k)] = fmt.largest / 2 + uint32_t(k) * 3;
            // A depth that passes func against stored, or (at `failing`) one that does not.
            const uint32_t s = stored[size_t(k)];
            const bool pass = k != failing;
            switch (func) {
              case CompareFunc::Less: depths[size_t(k)] = pass ? s - 1 : s; break;
              case CompareFunc::LessEqual: depths[size_t(k)] = pass ? s : s + 1; break;
              case CompareFunc::Greater: depths[size_t(k)] = pass ? s + 1 : s; break;
              default: depths[size_t(k)] = pass ? s : s + 2; break;
            }
            ASSERT_EQ(passes(func, depths[size_t(k)], s), pass);
          }
          auto word = [&](int x) -> uint8_t* { return memory.data() + (size_t(y) * width + x) * fmt.bytes; };
          for (int k = 0; k < n; ++k) {
            uint32_t w = fmt.format == DepthFormat::D24S8 ? stored[size_t(k)] << 8 | uint32_t(0x5A + k) : stored[size_t(k)];
            std::memcpy(word(x0 + k), &w, size_t(fmt.bytes));
          }
          const std::vector<uint8_t> before = memory;
          const bool all = failing == n;
          EXPECT_EQ(ChooseDepthRowTest(fmt.format, func)(buffer, y, x0, n, depths.data()), all)
              << int(fmt.format) << " " << int(func) << " " << n << " failing " << failing;
          EXPECT_EQ(memory, before);
          if (!all) continue;
          ChooseDepthRowWrite(fmt.format)(buffer, y, x0, n, depths.data());
          for (int k = 0; k < n; ++k) {
            uint32_t w = 0;
            std::memcpy(&w, word(x0 + k), size_t(fmt.bytes));
            const uint32_t want = fmt.format == DepthFormat::D24S8 ? depths[size_t(k)] << 8 | uint32_t(0x5A + k) : depths[size_t(k)];
            ASSERT_EQ(w, want) << int(fmt.format) << " at " << k;
          }
          // Nothing outside the row's n words changed.
          for (size_t i = 0; i < memory.size(); ++i) {
            const size_t first = (size_t(y) * width + x0) * fmt.bytes, last = first + size_t(n) * fmt.bytes;
            if (i < first || i >= last) {
              ASSERT_EQ(memory[i], before[i]) << "byte " << i;
            }
          }
        }
      }
    }
  }
}

TEST(Rows, FilteredRowsReachingPastTheTextureInSomeRunsAreTheGeneralPlansThere) {
  // Wrapped and magnified over 200 x 40 pixels: the runs and rows whose four texels lie inside
  // the texture take the textured plan, those reaching past its edges the general one.
  std::vector<uint32_t> noise;
  for (uint32_t i = 0; i < 32 * 16; ++i) noise.push_back(i * 2654435761u ^ 0x9E3779B9u);
  const Texture t(32, 16, noise);
  for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Mirror, TextureAddress::Clamp}) {
    Canvas fast(210, 44, 0xFF102030), general(210, 44, 0xFF102030);
    uint64_t fastPlan = 0, generalPlan = 0;
    for (Canvas* c : {&fast, &general}) {
      GeneralPlanScope force(c == &general);
      Rasterizer r;
      r.SetTarget(c->Target(), nullptr);
      r.SetState(TextureState(t, address, TextureFilter::Linear));
      DrawList(r, Quad(3, 2, 203, 42, 0xFFFFFFFF, -0.1f, -0.2f, 1.3f, 1.1f));
      if (c == &fast) fastPlan = FastPixels(r), generalPlan = r.PixelsDrawn(Plan::General);
    }
    EXPECT_EQ(fast.pixels, general.pixels) << int(address);
    EXPECT_GT(fastPlan, 0u) << int(address);
    if (address != TextureAddress::Clamp) {
      EXPECT_GT(generalPlan, 0u) << int(address);
    }
  }
}

}  // namespace
}  // namespace tw::test
