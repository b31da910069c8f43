/*
 * Checks that a D3DXCOLOR cast to DWORD packs its float components as 0xAARRGGBB.
 */
#include <d3dx9.h>
#include <gtest/gtest.h>

namespace tw::test {

namespace {

struct ColorCase {
  float r, g, b, a;
  DWORD argb;
};

TEST(D3DXColorTest, ConvertsComponentsToArgbByRounding) {
  // A component of 0.3 gives 76.5 of 255 and rounds to 0x4D; 2 clamps to 0xFF.
  const ColorCase cases[] = {
      {1, 1, 1, 1, 0xFFFFFFFF},     {1, 1, 1, 0.5f, 0x80FFFFFF}, {1, 1, 1, 0.3f, 0x4DFFFFFF},
      {1, 0, 0, 0.3f, 0x4DFF0000},  {2, -1, 0.5f, 1, 0xFFFF0080},  // out-of-range components clamp
  };
  for (const ColorCase& c : cases) {
    EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(c.r, c.g, c.b, c.a)), c.argb) << std::hex << c.argb;
  }
}

}  // namespace

}  // namespace tw::test
