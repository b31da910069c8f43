// Clearing, drawing and presenting: exact pixels in small back buffers and on the screen, and
// the argument checks of the draw calls.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "d3d9/device.h"
#include "d3d9/tests/test_window.h"
#include "display/screen.h"
#include "runtime/counters.h"
#include "runtime/trace.h"
#include "user/input.h"

namespace tw::test {

using d3d::Device;
namespace raster = d3d::raster;
namespace {

struct TexturedVertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DrawTest : public DeviceTest {
 protected:
  Device* Dev() { return static_cast<Device*>(device_); }

  // A quad of the given colour from (x0, y0) to (x1, y1) in the corner order top-left,
  // bottom-right, bottom-left, top-right, and the indices (0, 1, 2), (0, 3, 1).
  void MakeQuad(float x0, float y0, float x1, float y1, DWORD color) {
    TexturedVertex v[4] = {{x0, y0, 0.5f, 1.f, color, 0, 0},
                           {x1, y1, 0.5f, 1.f, color, 1, 1},
                           {x0, y1, 0.5f, 1.f, color, 0, 1},
                           {x1, y0, 0.5f, 1.f, color, 1, 0}};
    const uint32_t indices[6] = {0, 1, 2, 0, 3, 1};
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof v, 0, kTexturedFvf, D3DPOOL_DEFAULT, &vb_, nullptr), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib_, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vb_->Lock(0, sizeof v, &data, 0), D3D_OK);
    std::memcpy(data, v, sizeof v);
    vb_->Unlock();
    ASSERT_EQ(ib_->Lock(0, sizeof indices, &data, 0), D3D_OK);
    std::memcpy(data, indices, sizeof indices);
    ib_->Unlock();
    device_->SetStreamSource(0, vb_, 0, sizeof(TexturedVertex));
    device_->SetFVF(kTexturedFvf);
    device_->SetIndices(ib_);
  }

  void TearDown() override {
    if (vb_) vb_->Release();
    if (ib_) ib_->Release();
    DeviceTest::TearDown();
  }

  IDirect3DVertexBuffer9* vb_ = nullptr;
  IDirect3DIndexBuffer9* ib_ = nullptr;
};

TEST_F(DrawTest, ClearFillsTheViewportOrTheRectanglesInIt) {
  ASSERT_NE(MakeDevice(Sized(16, 16, D3DFMT_D24S8)), nullptr);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x000000FF, 1.f, 3),
            D3D_OK);
  EXPECT_EQ(Dev()->BackBufferPixel(0, 0), 0x000000FFu);  // A8R8G8B8 keeps the alpha given
  EXPECT_EQ(Dev()->BackBufferPixel(15, 15), 0x000000FFu);
  EXPECT_EQ(Dev()->DepthValue(7, 7), 0xFFFFFF03u);

  D3DVIEWPORT9 vp = {4, 4, 8, 8, 0.f, 1.f};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  const D3DRECT rects[] = {{0, 0, 6, 6}, {10, 10, 16, 16}};
  ASSERT_EQ(device_->Clear(2, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 0.f, 0), D3D_OK);
  for (UINT y = 0; y < 16; ++y)
    for (UINT x = 0; x < 16; ++x) {
      bool inViewport = x >= 4 && x < 12 && y >= 4 && y < 12;
      bool inRect = (x < 6 && y < 6) || (x >= 10 && y >= 10);
      bool cleared = inViewport && inRect;
      ASSERT_EQ(Dev()->BackBufferPixel(x, y), cleared ? 0xFF00FF00u : 0x000000FFu) << x << "," << y;
      ASSERT_EQ(Dev()->DepthValue(x, y), cleared ? 0x00000003u : 0xFFFFFF03u) << x << "," << y;
    }
  EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
}

// A clear of whole rows is only recorded until something needs the pixels. The same frame drawn
// after a clear split into two column rectangles (written at once) must give the same back buffer
// and the same screen: blending reads the cleared colour, lines and points land on waiting rows,
// a clear of part of a row and a second whole-row clear of some rows mix with the first, and
// Present shows it one to one and scaled.
TEST_F(DrawTest, AClearThatWaitsGivesThePixelsOfAClearWrittenAtOnce) {
  struct Colored { float x, y, z, rhw; DWORD color; };
  auto frame = [&](bool split) {
    const UINT w = 624, h = 441;
    D3DVIEWPORT9 whole = {0, 0, w, h, 0.f, 1.f};
    device_->SetViewport(&whole);
    if (split) {
      const D3DRECT halves[] = {{0, 0, 300, LONG(h)}, {300, 0, LONG(w), LONG(h)}};
      device_->Clear(2, halves, D3DCLEAR_TARGET, 0x00336699, 1.f, 0);
    } else {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00336699, 1.f, 0);
    }
    D3DVIEWPORT9 band = {0, 100, w, 50, 0.f, 1.f};  // whole rows 100 to 149 again, in another colour
    device_->SetViewport(&band);
    if (split) {
      const D3DRECT halves[] = {{0, 100, 10, 150}, {10, 100, LONG(w), 150}};
      device_->Clear(2, halves, D3DCLEAR_TARGET, 0x00FFEE00, 1.f, 0);
    } else {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFEE00, 1.f, 0);
    }
    device_->SetViewport(&whole);
    const D3DRECT part = {40, 200, 90, 230};
    device_->Clear(1, &part, D3DCLEAR_TARGET, 0x0000FF00, 1.f, 0);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->BeginScene();
    const Colored quad[4] = {{20, 90, 0, 1, 0x80FF0000}, {200, 90, 0, 1, 0x80FF0000},
                             {20, 220, 0, 1, 0x80FF0000}, {200, 220, 0, 1, 0x80FF0000}};
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
    const Colored line[2] = {{300, 10, 0, 1, 0x8000FFFF}, {310, 400, 0, 1, 0x8000FFFF}};
    device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof line[0]);
    const Colored points[3] = {{5, 5, 0, 1, 0xC0FFFFFF}, {600, 430, 0, 1, 0xC0FFFFFF}, {400, 300, 0, 1, 0xC0FFFFFF}};
    device_->DrawPrimitiveUP(D3DPT_POINTLIST, 3, points, sizeof points[0]);
    device_->EndScene();
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint32_t> pixels;
    const display::Screen& screen = display::Screen::Instance();
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        pixels.push_back(Dev()->BackBufferPixel(x, y));
        pixels.push_back(screen.Row(131 + int(y))[108 + x]);
      }
    const RECT half = {0, 0, 312, 220};  // scaled down: waiting and written tiles in one row
    EXPECT_EQ(device_->Present(nullptr, &half, nullptr, nullptr), D3D_OK);
    for (int y = 0; y < half.bottom; ++y)
      for (int x = 0; x < half.right; ++x) pixels.push_back(screen.Row(131 + y)[108 + x]);
    return pixels;
  };
  ASSERT_NE(MakeDevice(Standard()), nullptr);
  const std::vector<uint32_t> atOnce = frame(true);
  EXPECT_EQ(Dev()->ShortcutPixels(raster::Shortcut::PendingClear), 0u);
  const std::vector<uint32_t> waiting = frame(false);
  EXPECT_EQ(Dev()->ShortcutPixels(raster::Shortcut::PendingClear), 624u * 441u + 624u * 50u);
  raster::EnableShortcut(raster::Shortcut::PendingClear, false);  // whole rows written at once
  const std::vector<uint32_t> written = frame(false);
  raster::EnableShortcut(raster::Shortcut::PendingClear, true);
  EXPECT_EQ(Dev()->ShortcutPixels(raster::Shortcut::PendingClear), 624u * 441u + 624u * 50u);
  ASSERT_EQ(atOnce.size(), waiting.size());
  size_t differing = 0;
  for (size_t i = 0; i < atOnce.size(); ++i) differing += atOnce[i] != waiting[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(written, atOnce);
  // The frame drew what it was asked to: the blend, the band, the part clear and a cleared corner.
  EXPECT_NE(waiting[2 * (120 * 624 + 100)], 0xFF336699u);
  EXPECT_EQ(waiting[2 * (140 * 624 + 400)], 0xFFFFEE00u);
  EXPECT_EQ(waiting[2 * (229 * 624 + 89)], 0xFF00FF00u);
  EXPECT_EQ(waiting[2 * (440 * 624 + 0) + 1], 0x00336699u);
}

TEST_F(DrawTest, DepthAndStencilNeedTheirBuffer) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0), D3DERR_INVALIDCALL);
  device_->Release();
  device_ = nullptr;
  ASSERT_NE(MakeDevice(Sized(16, 16, D3DFMT_D16)), nullptr);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.f, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
  EXPECT_EQ(Dev()->DepthValue(3, 3), 0x8000u);
}

// An X8R8G8B8 back buffer of the client's size appears one to one in the client area, and
// nothing outside it changes.
TEST_F(DrawTest, PresentCopiesIntoTheClientArea) {
  ASSERT_NE(MakeDevice(Standard()), nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.f, 0);
  D3DRECT dot = {10, 20, 11, 21};
  device_->Clear(1, &dot, D3DCLEAR_TARGET, 0xFFFF0000, 1.f, 0);
  const display::Screen& screen = display::Screen::Instance();
  const int outside[4][2] = {{108, 130}, {107, 131}, {108, 131 + 441}, {108 + 624, 131}};
  uint32_t before[4];
  for (int i = 0; i < 4; ++i) before[i] = screen.Row(outside[i][1])[outside[i][0]];
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(screen.Row(131)[108], 0x000000FFu);
  EXPECT_EQ(screen.Row(131 + 440)[108 + 623], 0x000000FFu);
  EXPECT_EQ(screen.Row(131 + 20)[108 + 10], 0x00FF0000u);
  EXPECT_EQ(screen.Row(131 + 20)[108 + 11], 0x000000FFu);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(screen.Row(outside[i][1])[outside[i][0]], before[i]) << i;
}

// A covered part of the client area keeps what the cover left; after a resize the back buffer
// keeps its size and is scaled to the new client area.
TEST_F(DrawTest, PresentIsClippedToTheVisiblePartsAndFollowsResizes) {
  ASSERT_NE(MakeDevice(Standard()), nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x0000FF00, 1.f, 0);
  const display::Screen& screen = display::Screen::Instance();
  user::input::Cover({100, 100, 200, 150});
  const uint32_t coverColor = screen.Row(131 + 120)[108 + 150];
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(screen.Row(131 + 120)[108 + 150], coverColor);
  EXPECT_EQ(screen.Row(131 + 99)[108 + 150], 0x0000FF00u);
  EXPECT_EQ(screen.Row(131 + 150)[108 + 150], 0x0000FF00u);
  user::input::Uncover();

  user::input::Resize(16 + 312, 480);  // client 312 x 441: every other back buffer column
  D3DRECT columns = {0, 0, 2, 441};
  device_->Clear(1, &columns, D3DCLEAR_TARGET, 0xFFFF0000, 1.f, 0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(static_cast<Device*>(device_)->BackBufferWidth(), 624u);
  EXPECT_EQ(screen.Row(131 + 5)[108 + 0], 0x00FF0000u);
  EXPECT_EQ(screen.Row(131 + 5)[108 + 1], 0x0000FF00u);
  EXPECT_EQ(screen.Row(131 + 5)[108 + 311], 0x0000FF00u);
  EXPECT_NE(screen.Row(131 + 5)[108 + 312], 0x0000FF00u);  // the frame, not the back buffer
}

// A coloured quad from (4, 4) to (12, 12) covers the pixels 4 to 11; presented from a 16 x 16 back
// buffer into the 624 x 441 client area, back buffer column k fills client columns 39k to 39k + 38
// and row k the client rows whose centres map into it (rows 110 to 330 for 4 to 11).
TEST_F(DrawTest, QuadIsDrawnAndPresentedScaled) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  MakeQuad(4, 4, 12, 12, 0xFFFF0000);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  for (UINT y = 0; y < 16; ++y)
    for (UINT x = 0; x < 16; ++x) {
      bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
      ASSERT_EQ(Dev()->BackBufferPixel(x, y), inside ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
    }
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const display::Screen& screen = display::Screen::Instance();
  auto client = [&](int x, int y) { return screen.Row(131 + y)[108 + x]; };
  EXPECT_EQ(client(155, 200), 0x000000FFu);
  EXPECT_EQ(client(156, 200), 0x00FF0000u);
  EXPECT_EQ(client(467, 200), 0x00FF0000u);
  EXPECT_EQ(client(468, 200), 0x000000FFu);
  EXPECT_EQ(client(300, 109), 0x000000FFu);
  EXPECT_EQ(client(300, 110), 0x00FF0000u);
  EXPECT_EQ(client(300, 330), 0x00FF0000u);
  EXPECT_EQ(client(300, 331), 0x000000FFu);
  EXPECT_EQ(client(623, 440), 0x000000FFu);
}

TEST_F(DrawTest, DrawIndexedPrimitiveChecksItsArguments) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  MakeQuad(0, 0, 16, 16, 0xFFFFFFFF);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  struct Case {
    const char* name;
    D3DPRIMITIVETYPE type;
    INT base;
    UINT minIndex, numVertices, startIndex, primitives;
    HRESULT expected;
  } cases[] = {
      {"the quad", D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2, D3D_OK},
      {"one triangle", D3DPT_TRIANGLELIST, 0, 0, 4, 3, 1, D3D_OK},
      {"strip of four indices", D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2, D3D_OK},
      {"indices past the buffer", D3DPT_TRIANGLELIST, 0, 0, 4, 0, 3, D3DERR_INVALIDCALL},
      {"start past the buffer", D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2, D3DERR_INVALIDCALL},
      {"range past the vertices", D3DPT_TRIANGLELIST, 0, 0, 5, 0, 2, D3DERR_INVALIDCALL},
      {"base moves past the vertices", D3DPT_TRIANGLELIST, 1, 0, 3, 0, 2, D3DERR_INVALIDCALL},
      {"negative base", D3DPT_TRIANGLELIST, -1, 1, 3, 0, 2, D3DERR_INVALIDCALL},
      {"no vertices", D3DPT_TRIANGLELIST, 0, 0, 0, 0, 2, D3DERR_INVALIDCALL},
      {"no primitives", D3DPT_TRIANGLELIST, 0, 0, 4, 0, 0, D3DERR_INVALIDCALL},
      {"unknown type", D3DPRIMITIVETYPE(7), 0, 0, 4, 0, 2, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(device_->DrawIndexedPrimitive(c.type, c.base, c.minIndex, c.numVertices, c.startIndex, c.primitives),
              c.expected);
  }
  // A stride shorter than the format, or no format.
  device_->SetStreamSource(0, vb_, 0, 20);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  device_->SetStreamSource(0, vb_, 0, sizeof(TexturedVertex));
  device_->SetFVF(0);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  device_->SetFVF(kTexturedFvf);
  // An index naming a vertex the buffer does not have.
  void* data = nullptr;
  ASSERT_EQ(ib_->Lock(20, 4, &data, 0), D3D_OK);
  const uint32_t far = 4;
  std::memcpy(data, &far, 4);
  ib_->Unlock();
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3D_OK);
  device_->SetIndices(nullptr);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  device_->SetIndices(ib_);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3DERR_INVALIDCALL);  // no scene
}

TEST_F(DrawTest, DrawPrimitiveReadsTheStreamWithItsStride) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  // The atlas font's buffer: no FVF of its own, 28-byte vertices by the stream's stride.
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(9600, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr),
            D3D_OK);
  TexturedVertex* v = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD), D3D_OK);
  // (bottom-left, top-left, bottom-right), (top-right, bottom-right, top-left) over (2, 2)-(6, 6).
  const float x0 = 2, y0 = 2, x1 = 6, y1 = 6;
  const float corners[6][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}, {x1, y1}, {x0, y0}};
  for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 0.9f, 1.f, 0xFF00FF00, 0, 0};
  vb->Unlock();
  device_->SetFVF(kTexturedFvf);
  device_->SetStreamSource(0, vb, 0, sizeof(TexturedVertex));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 115), D3DERR_INVALIDCALL);  // 345 > 342 vertices
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 340, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 339, 1), D3D_OK);
  device_->EndScene();
  int covered = 0;
  for (UINT y = 0; y < 16; ++y)
    for (UINT x = 0; x < 16; ++x) {
      bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      covered += Dev()->BackBufferPixel(x, y) == 0xFF00FF00u;
      EXPECT_EQ(Dev()->BackBufferPixel(x, y), inside ? 0xFF00FF00u : 0u) << x << "," << y;
    }
  EXPECT_EQ(covered, 16);
  vb->Release();
}

TEST_F(DrawTest, DrawPrimitiveUPUnbindsStreamZero) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  MakeQuad(0, 0, 4, 4, 0xFFFFFFFF);
  const TexturedVertex v[3] = {{0, 0, 0, 1, 0xFF123456, 0, 0}, {8, 0, 0, 1, 0xFF123456, 0, 0},
                               {0, 8, 0, 1, 0xFF123456, 0, 0}};
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
  device_->EndScene();
  EXPECT_EQ(Dev()->BackBufferPixel(1, 1), 0xFF123456u);
  IDirect3DVertexBuffer9* stream = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
  UINT offset = 1, stride = 1;
  ASSERT_EQ(device_->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(stride, 0u);
}

// Indices from program memory name vertices of the array wherever the range they use starts, in
// 16 or 32 bits: each case draws one of two quads (red over (0, 0)-(4, 4), green over (4, 4)-(8, 8))
// or both.
TEST_F(DrawTest, IndexedDrawsFromProgramMemoryReadTheVerticesTheIndicesName) {
  ASSERT_NE(MakeDevice(Sized(8, 8)), nullptr);
  struct Vertex {
    float x, y, z, rhw;
    DWORD color;
  };
  auto quad = [](float x0, float y0, float x1, float y1, DWORD color) {
    return std::vector<Vertex>{{x0, y0, 0, 1, color}, {x1, y0, 0, 1, color}, {x0, y1, 0, 1, color},
                               {x1, y1, 0, 1, color}};
  };
  std::vector<Vertex> vertices = quad(0, 0, 4, 4, 0xFFFF0000);
  for (const Vertex& v : quad(4, 4, 8, 8, 0xFF00FF00)) vertices.push_back(v);
  // Every 16-bit index names a vertex: the same two quads again at 0x7FFE (across the top bit of
  // a 16-bit index) and at 0xFFFC (the last four), points off the target between.
  vertices.resize(0x10000, Vertex{-10, -10, 0, 1, 0xFF0000FF});
  const std::vector<Vertex> red = quad(0, 0, 4, 4, 0xFFFF0000), green = quad(4, 4, 8, 8, 0xFF00FF00);
  std::copy(red.begin(), red.end(), vertices.begin() + 0x7FFE);
  std::copy(green.begin(), green.end(), vertices.begin() + 0xFFFC);
  struct Case {
    const char* name;
    std::vector<uint32_t> indices;
    UINT minIndex, numVertices;
    bool red, green;
    uint64_t vertices;  // the vertices counter: the index range, smallest to largest
  };
  const Case cases[] = {
      {"the first quad", {0, 1, 2, 1, 3, 2}, 0, 4, true, false, 4},
      {"the second quad", {4, 5, 6, 5, 7, 6}, 4, 4, false, true, 4},
      {"both", {4, 5, 6, 5, 7, 6, 0, 1, 2, 1, 3, 2}, 0, 8, true, true, 8},
      {"the first quad and a point of a triangle, 4 to 6 unnamed", {0, 1, 2, 1, 3, 2, 7, 7, 7}, 0, 8, true, false, 8},
      {"both, high",
       {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFD, 0xFFFF, 0xFFFE, 0x7FFE, 0x7FFF, 0x8000, 0x7FFF, 0x8001, 0x8000},
       0x7FFE, 0x8002, true, true, 0x8002},
      {"the second quad high, then the first", {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFD, 0xFFFF, 0xFFFE, 0, 1, 2, 1, 3, 2},
       0, 0x10000, true, true, 0x10000},
      {"the first quad across 0x8000, a point of a triangle low",
       {7, 7, 7, 0x7FFE, 0x7FFF, 0x8000, 0x7FFF, 0x8001, 0x8000}, 7, 0x7FFB, true, false, 0x7FFB},
  };
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  for (const Case& c : cases) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (wide ? ", 32-bit" : ", 16-bit"));
      const std::vector<uint16_t> narrow(c.indices.begin(), c.indices.end());
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.f, 0);
      device_->BeginScene();
      const uint64_t before = counters::Current().vertices;
      ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, c.minIndex, c.numVertices,
                                                UINT(c.indices.size() / 3),
                                                wide ? static_cast<const void*>(c.indices.data()) : narrow.data(),
                                                wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, vertices.data(), sizeof(Vertex)),
                D3D_OK);
      device_->EndScene();
      EXPECT_EQ(counters::Current().vertices - before, c.vertices);
      EXPECT_EQ(Dev()->BackBufferPixel(1, 1), c.red ? 0xFFFF0000u : 0xFF000000u);
      EXPECT_EQ(Dev()->BackBufferPixel(6, 6), c.green ? 0xFF00FF00u : 0xFF000000u);
      EXPECT_EQ(Dev()->BackBufferPixel(6, 1), 0xFF000000u);
    }
  }
}

// Pre-transformed vertices of each layout (with or without a diffuse colour, a specular colour and
// texture coordinates, packed in a stride with padding after them) keep their place, colours and
// coordinates. Stage 0 modulates the texture by the diffuse colour and the specular colour adds: a
// vertex without coordinates samples texel (0, 0), black; with them, (1, 1), white.
TEST_F(DrawTest, PreTransformedVerticesOfEveryLayoutKeepTheirParts) {
  ASSERT_NE(MakeDevice(Sized(8, 8)), nullptr);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
          x == 0 && y == 0 ? 0xFF000000u : 0xFFFFFFFFu;
  texture->UnlockRect(0);
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  constexpr DWORD kDiffuse = 0xFF204060, kSpecular = 0x00102030;
  struct Case {
    bool diffuse, specular, texcoord;
    uint32_t rgb;
  };
  const Case cases[] = {
      {false, false, false, 0x000000}, {false, false, true, 0xFFFFFF}, {false, true, false, 0x102030},
      {false, true, true, 0xFFFFFF},   {true, false, false, 0x000000}, {true, false, true, 0x204060},
      {true, true, false, 0x102030},   {true, true, true, 0x306090},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.diffuse) + std::to_string(c.specular) + std::to_string(c.texcoord));
    DWORD fvf = D3DFVF_XYZRHW;
    if (c.diffuse) fvf |= D3DFVF_DIFFUSE;
    if (c.specular) fvf |= D3DFVF_SPECULAR;
    if (c.texcoord) fvf |= D3DFVF_TEX1;
    const size_t size = 16 + 4 * c.diffuse + 4 * c.specular + 8 * c.texcoord, stride = size + 4;
    std::vector<uint8_t> bytes(3 * stride, 0xAB);
    const float corners[3][2] = {{0, 0}, {8, 0}, {0, 8}};
    for (int i = 0; i < 3; ++i) {
      uint8_t* p = bytes.data() + i * stride;
      const float position[4] = {corners[i][0], corners[i][1], 0.5f, 1.f};
      std::memcpy(p, position, 16);
      p += 16;
      if (c.diffuse) std::memcpy(p, &kDiffuse, 4), p += 4;
      if (c.specular) std::memcpy(p, &kSpecular, 4), p += 4;
      const float uv[2] = {0.75f, 0.75f};
      if (c.texcoord) std::memcpy(p, uv, 8);
    }
    device_->SetFVF(fvf);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.f, 0);
    device_->BeginScene();
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, bytes.data(), UINT(stride)), D3D_OK);
    device_->EndScene();
    EXPECT_EQ(Dev()->BackBufferPixel(1, 1) & 0xFFFFFF, c.rgb);
    EXPECT_EQ(Dev()->BackBufferPixel(7, 7), 0xFF0000FFu);
  }
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// The device's states reach the rasterizer: the default stage (texture times diffuse), a stage
// reading the texture factor, alpha blending, and a stage without a texture.
TEST_F(DrawTest, TexturedQuadFollowsTheStates) {
  ASSERT_NE(MakeDevice(Sized(4, 4)), nullptr);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  auto* texels = static_cast<uint32_t*>(locked.pBits);
  texels[0] = 0xFFFF0000, texels[1] = 0x0000FF00, texels[2] = 0xFF0000FF, texels[3] = 0xFFFFFFFF;
  texture->UnlockRect(0);
  MakeQuad(0, 0, 2, 2, 0xFFFFFFFF);  // texels one to one on pixels (0, 0) to (1, 1)
  device_->SetTexture(0, texture);
  auto frame = [&](uint32_t clear) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.f, 0);
    device_->BeginScene();
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    device_->EndScene();
  };
  auto pixels = [&] {
    return std::vector<uint32_t>{Dev()->BackBufferPixel(0, 0), Dev()->BackBufferPixel(1, 0),
                                 Dev()->BackBufferPixel(0, 1), Dev()->BackBufferPixel(1, 1),
                                 Dev()->BackBufferPixel(2, 2)};
  };
  frame(0xFF000000);
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000}));

  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
  frame(0xFF000000);
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF808080, 0x00808080, 0xFF808080, 0xFF808080, 0xFF000000}));

  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  frame(0xFF000000);
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFFFF0000, 0xFF000000, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000}));

  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetTexture(0, nullptr);  // a stage without a texture reads opaque white
  EXPECT_EQ(texture->Release(), 0u);
  frame(0xFF000000);
  EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}));
}

// A wireframe edge from (5.5, 12) to (4.5, 11) starts at pixel 6, whose row is stepped half a pixel
// past the edge's end to 12.5: its first pixel is (6, 13), a row below both vertices. Blended
// over a waiting clear, it finds the clear colour there, as over a clear written at once.
TEST_F(DrawTest, ALineReachingARowPastItsVerticesBlendsOverTheWaitingClear) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  struct Colored { float x, y, z, rhw; DWORD color; };
  const Colored triangle[3] = {{4.5f, 11, 0, 1, 0xFF102030}, {5.5f, 11, 0, 1, 0xFF102030}, {5.5f, 12, 0, 1, 0xFF102030}};
  uint32_t pixel[2] = {};
  for (bool waiting : {true, false}) {
    raster::EnableShortcut(raster::Shortcut::PendingClear, waiting);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.f, 0);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device_->BeginScene();
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof triangle[0]), D3D_OK);
    device_->EndScene();
    pixel[waiting ? 0 : 1] = Dev()->BackBufferPixel(6, 13);
  }
  raster::EnableShortcut(raster::Shortcut::PendingClear, true);
  EXPECT_EQ(pixel[1], 0xFF506070u);
  EXPECT_EQ(pixel[0], pixel[1]);
}

// A textured quad depth tested by a strict function and writing depth, its texture coordinates
// wrapped: u from 0.25 to 1.25 and v from -2.75 to -1.75 across 64 x 64 pixels of a 2 x 2
// texture, point sampled. Each pixel reads texel (floor(2u) mod 2, floor(2v) mod 2): the columns
// 100 to 115 and 148 to 163 read texel column 0, 116 to 147 column 1, the rows likewise, so each
// of the four texels covers 32 x 32 pixels.
TEST_F(DrawTest, DepthTestedWrappedQuadShowsEachTexelOnAQuarterOfItsPixels) {
  struct Case {
    const char* name;
    D3DFORMAT depth;
    DWORD func, shade;
    float clearZ;
  };
  const Case cases[] = {
      {"D16, LESS", D3DFMT_D16, D3DCMP_LESS, D3DSHADE_GOURAUD, 1.f},
      {"D24S8, LESS, flat", D3DFMT_D24S8, D3DCMP_LESS, D3DSHADE_FLAT, 1.f},
      {"D24S8, GREATER", D3DFMT_D24S8, D3DCMP_GREATER, D3DSHADE_GOURAUD, 0.f},
      {"D16, NOTEQUAL", D3DFMT_D16, D3DCMP_NOTEQUAL, D3DSHADE_GOURAUD, 1.f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (device_) device_->Release(), device_ = nullptr;
    ASSERT_NE(MakeDevice(Sized(200, 200, k.depth)), nullptr);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    auto* texels = static_cast<uint32_t*>(locked.pBits);
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    texels[0] = red, texels[1] = green;
    texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
    texels[0] = blue, texels[1] = white;
    texture->UnlockRect(0);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF99D249, k.clearZ, 0), D3D_OK);
    device_->SetTexture(0, texture);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, k.func);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_SHADEMODE, k.shade);
    auto at = [](float x, float y, float u, float v) { return TexturedVertex{x, y, 0.25f, 1.f, 0xFF0000FF, u, v}; };
    const TexturedVertex tl = at(100, 100, 0.25f, -2.75f), tr = at(164, 100, 1.25f, -2.75f);
    const TexturedVertex bl = at(100, 164, 0.25f, -1.75f), br = at(164, 164, 1.25f, -1.75f);
    const TexturedVertex quad[6] = {tl, tr, br, tl, br, bl};
    device_->SetFVF(kTexturedFvf);
    device_->BeginScene();
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    device_->EndScene();
    int counts[4] = {}, others = 0;
    for (UINT y = 0; y < 200; ++y)
      for (UINT x = 0; x < 200; ++x) {
        const bool inside = x >= 100 && x < 164 && y >= 100 && y < 164;
        const uint32_t pixel = Dev()->BackBufferPixel(x, y);
        if (!inside) {
          others += pixel != 0xFF99D249u;
          continue;
        }
        const int column = (x >= 116 && x < 148) ? 1 : 0, row = (y >= 116 && y < 148) ? 1 : 0;
        const uint32_t want[4] = {red, green, blue, white};
        const int texel = row * 2 + column;
        if (pixel == want[texel]) ++counts[texel];
        else ++others;
      }
    EXPECT_EQ(counts[0], 1024) << "red";
    EXPECT_EQ(counts[1], 1024) << "green";
    EXPECT_EQ(counts[2], 1024) << "blue";
    EXPECT_EQ(counts[3], 1024) << "white";
    EXPECT_EQ(others, 0);
    device_->SetTexture(0, nullptr);
    texture->Release();
  }
}

// Untransformed vertices go through the transforms (identity here) and the viewport; with
// lighting on and no lights, the colour is the ambient term.
TEST_F(DrawTest, UntransformedVerticesMapThroughTheViewport) {
  ASSERT_NE(MakeDevice(Sized(8, 8)), nullptr);
  struct Vertex {
    float x, y, z;
    DWORD color;
  } v[3] = {{-1, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}, {-1, -1, 0.5f, 0xFFFFFFFF}};
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_AMBIENT, 0x00404040);
  device_->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.f, 0);
  device_->BeginScene();
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  const D3DVIEWPORT9 right = {4, 0, 4, 8, 0.f, 1.f};
  device_->SetViewport(&right);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
  device_->EndScene();
  EXPECT_EQ(Dev()->BackBufferPixel(0, 0), 0xFF404040u);
  EXPECT_EQ(Dev()->BackBufferPixel(2, 1), 0xFF404040u);
  EXPECT_EQ(Dev()->BackBufferPixel(3, 7), 0xFF000000u);  // below the diagonal
  EXPECT_EQ(Dev()->BackBufferPixel(4, 0), 0xFFFFFFFFu);  // the second, unlit, in the right half
  EXPECT_EQ(Dev()->BackBufferPixel(7, 7), 0xFF000000u);
}

// The trace names each call as Interface::Method with its arguments and result, and the
// objects by their registered names.
TEST_F(DrawTest, TraceLinesNameTheCalls) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  MakeQuad(0, 0, 4, 4, 0xFFFFFFFF);
  const std::string path = ::testing::TempDir() + "d3d9_trace.txt";
  ASSERT_TRUE(trace::Open(path));
  device_->BeginScene();
  device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
  device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 3);
  device_->EndScene();
  device_->SetStreamSource(0, vb_, 0, 28);
  trace::Open("");
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line.substr(line.find(' ') + 1));
  const std::string vb = trace::Name(static_cast<IDirect3DVertexBuffer9*>(vb_));
  EXPECT_EQ(vb.rfind("IDirect3DVertexBuffer9#", 0), 0u);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "IDirect3DDevice9::BeginScene() -> 0",
                       "IDirect3DDevice9::DrawIndexedPrimitive(4, 0, 0, 4, 0, 2) -> 0",
                       "IDirect3DDevice9::DrawIndexedPrimitive(4, 0, 0, 4, 0, 3) -> " + std::to_string(D3DERR_INVALIDCALL),
                       "IDirect3DDevice9::EndScene() -> 0",
                       "IDirect3DDevice9::SetStreamSource(0, " + vb + ", 0, 28) -> 0",
                   }));
}

}  // namespace
}  // namespace tw::test
