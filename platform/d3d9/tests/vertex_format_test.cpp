// Pre-transformed vertices through VertexFormat::Convert against a plain reading of each field,
// for every layout of diffuse, specular and texture coordinates (and the ones a normal or a point
// size moves), at the format's own stride and a wider one, the words compared bit for bit.
#include "d3d9/vertex_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "d3d9/device_state.h"

namespace tw::test {

namespace {

using tw::d3d::DeviceState;
using tw::d3d::VertexBounds;
using tw::d3d::VertexFormat;
using tw::d3d::raster::Vertex;

// What each FVF code should decode to, worked out by hand so that the test doesn't rely on Decode
// for its offsets. size is the bytes of one vertex and the smallest stride used.
struct Layout {
  DWORD fvf;
  int diffuse, specular, texcoord, size;  // byte offsets, -1 when absent
};

// Copying the bytes avoids any demand on alignment, and comparing integers keeps NaN patterns and
// the sign of zero, which a float comparison would lose.
uint32_t Word(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Position and rhw fill the first 16 bytes. Point size, diffuse and specular then take 4 bytes
// each where present, in that order, and each texture coordinate set takes 8. With TEX2 the vertex
// is 36 bytes long but only its first set is expected in the output.
TEST(VertexFormat, PreTransformedVerticesAreTheirFieldsBitForBit) {
  constexpr DWORD kRhw = D3DFVF_XYZRHW;
  const Layout layouts[] = {
      {kRhw, -1, -1, -1, 16},
      {kRhw | D3DFVF_DIFFUSE, 16, -1, -1, 20},
      {kRhw | D3DFVF_SPECULAR, -1, 16, -1, 20},
      {kRhw | D3DFVF_TEX1, -1, -1, 16, 24},
      {kRhw | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 16, 20, -1, 24},
      {kRhw | D3DFVF_DIFFUSE | D3DFVF_TEX1, 16, -1, 20, 28},
      {kRhw | D3DFVF_SPECULAR | D3DFVF_TEX1, -1, 16, 20, 28},
      {kRhw | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, 16, 20, 24, 32},
      {kRhw | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_TEX1, 20, -1, 24, 32},  // diffuse and u, v moved on
      {kRhw | D3DFVF_DIFFUSE | D3DFVF_TEX2, 16, -1, 20, 36},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float positions[][4] = {
      {0.5f, 1.5f, 0.25f, 1.0f},  {-3.75f, 100.125f, 0.0f, 0.5f}, {-0.0f, -0.0f, -0.0f, -0.0f},
      {nan, 7.0f, 1.0f, 1.0f},    {2.0f, nan, nan, nan},          {1e30f, -1e30f, 1.0f, 2.0f},
      {inf, -inf, 0.5f, 1.0f},    {639.5f, 479.5f, 1.0f, 1.0f},
  };
  const DeviceState state = DeviceState::Defaults(false, 640, 480);
  for (const Layout& layout : layouts) {
    VertexFormat format;
    ASSERT_TRUE(VertexFormat::Decode(layout.fvf, &format)) << std::hex << layout.fvf;
    ASSERT_EQ(format.Size(), UINT(layout.size));
    // The stride with 12 extra bytes shows that Convert steps by the stride it is given and not by
    // the format's own size.
    for (UINT stride : {UINT(layout.size), UINT(layout.size + 12)}) {
      SCOPED_TRACE(testing::Message() << "FVF 0x" << std::hex << layout.fvf << std::dec << ", stride " << stride);
      const UINT count = UINT(std::size(positions));
      std::vector<uint8_t> data(count * stride);
      // 37 is odd, so the pattern repeats only after 256 bytes and a field read from a wrong
      // offset nearby gives a different word.
      for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37 + 11);  // every byte its own
      for (UINT i = 0; i < count; ++i) {
        std::memcpy(&data[i * stride], positions[i], sizeof positions[i]);
        // Such a colour could have its bits altered if it were handled as a float, so it must be
        // moved as plain bits.
        const uint32_t nanColour = 0x7FC00001u + i;  // a colour whose bits are a NaN's
        if (layout.diffuse >= 0) std::memcpy(&data[i * stride + layout.diffuse], &nanColour, 4);
      }
      std::vector<Vertex> out(count);
      VertexBounds box;
      format.Convert(data.data(), stride, count, state, out.data(), &box);
      VertexBounds want;
      for (UINT i = 0; i < count; ++i) {
        const uint8_t* p = &data[i * stride];
        // Fields absent from the format take fixed values: opaque white for diffuse, zero for
        // specular and for both texture coordinates.
        const uint32_t expected[8] = {
            Word(p), Word(p + 4), Word(p + 8), Word(p + 12),
            layout.diffuse >= 0 ? Word(p + layout.diffuse) : 0xFFFFFFFFu,
            layout.specular >= 0 ? Word(p + layout.specular) : 0u,
            layout.texcoord >= 0 ? Word(p + layout.texcoord) : 0u,
            layout.texcoord >= 0 ? Word(p + layout.texcoord + 4) : 0u,
        };
        uint32_t got[8];
        // The copy into eight words covers a vertex fully only while Vertex is exactly that size,
        // so adding a field stops the build here.
        static_assert(sizeof got == sizeof(Vertex));
        std::memcpy(got, &out[i], sizeof got);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], expected[k]) << "vertex " << i << ", word " << k;
        const float x = positions[i][0], y = positions[i][1];
        // NaN is left out for each axis on its own: the vertex with x = 2 and y NaN still counts
        // for left and right. Infinities do count, so right and top become infinite here.
        if (!std::isnan(x)) want.left = std::min(want.left, x), want.right = std::max(want.right, x);
        if (!std::isnan(y)) want.top = std::min(want.top, y), want.bottom = std::max(want.bottom, y);
      }
      EXPECT_EQ(box.left, want.left);
      EXPECT_EQ(box.top, want.top);
      EXPECT_EQ(box.right, want.right);
      EXPECT_EQ(box.bottom, want.bottom);
    }
  }
}

}  // namespace

}  // namespace tw::test
