// The platform's counters for a draw mean the draw as a device would do it: every pixel the
// primitives cover is shaded, whatever its texels (a transparent texel the alpha test rejects, or
// one a fast path could skip, is still a pixel shaded and its texels fetched); only the pixels
// stored count as written.
#include <cstring>
#include <vector>

#include "d3d9/device.h"
#include "d3d9/tests/test_window.h"
#include "runtime/counters.h"

namespace tw::test {
namespace {

struct TexturedVertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int kSize = 64;  // the quad and its texture, texel for pixel

class DrawCountersTest : public DeviceTest {
 protected:
  void TearDown() override {
    if (texture_) texture_->Release();
    DeviceTest::TearDown();
  }
  // A kSize x kSize texture whose texel (x, y) is texel(x, y).
  template <typename Texel>
  void MakeTexture(Texel texel) {
    ASSERT_EQ(device_->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture_->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = texel(x, y);
    texture_->UnlockRect(0);
  }
  // Draws the quad (8, 8)-(8 + kSize, 8 + kSize) with the whole texture; returns what the counters
  // grew by.
  counters::Counters DrawQuad() {
    const float x0 = 8, y0 = 8, x1 = 8 + kSize, y1 = 8 + kSize;
    const TexturedVertex v[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                 {x1, y0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                 {x0, y1, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                 {x1, y1, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    const counters::Counters before = counters::Current();
    device_->BeginScene();
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex));
    device_->EndScene();
    return counters::Current() - before;
  }
  IDirect3DTexture9* texture_ = nullptr;
};

TEST_F(DrawCountersTest, EveryCoveredPixelIsShadedWhateverItsTexels) {
  struct Case {
    const char* what;
    uint32_t (*texel)(int x, int y);
    bool alphaTest, blend, linear;
    uint64_t written;
  };
  // Glyph-like texels: blocks of eight wholly transparent beside blocks of ink.
  auto blocks = [](int x, int) { return (x / 8) % 2 ? 0xFFFFFFFFu : 0x00FFFFFFu; };
  auto clear = [](int, int) { return 0x00FFFFFFu; };
  auto ink = [](int, int) { return 0xFFFFFFFFu; };
  constexpr uint64_t kAll = uint64_t(kSize) * kSize;
  const Case cases[] = {
      {"transparent blocks, alpha tested and blended", blocks, true, true, false, kAll / 2},
      // Linear: each pixel centre lies between two texels (D3D9 pixel centres), so the first column
      // of each transparent block (and column 0, wrapping to the last ink block) has half the
      // alpha of its ink neighbour and passes: 36 of 64 columns.
      {"transparent blocks, alpha tested and blended, linear", blocks, true, true, true, 36 * kSize},
      {"all transparent, alpha tested and blended", clear, true, true, false, 0},
      {"all transparent, blended", clear, false, true, false, kAll},
      {"all transparent, alpha tested", clear, true, false, false, 0},
      {"all ink, alpha tested and blended", ink, true, true, false, kAll},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NE(MakeDevice(Sized(96, 96)), nullptr);
    MakeTexture(k.texel);
    device_->SetTexture(0, texture_);
    device_->SetFVF(kFvf);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, k.alphaTest);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device_->SetRenderState(D3DRS_ALPHAREF, 8);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, k.blend);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    const DWORD filter = k.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    const counters::Counters grew = DrawQuad();
    EXPECT_EQ(grew.draws, 1u);
    EXPECT_EQ(grew.pixelsShaded, kAll);
    EXPECT_EQ(grew.texelsFetched, kAll * (k.linear ? 4 : 1));
    EXPECT_EQ(grew.pixelsWritten, k.written);
    if (texture_) texture_->Release();
    texture_ = nullptr;
    device_->Release();
    device_ = nullptr;
  }
}

}  // namespace
}  // namespace tw::test
