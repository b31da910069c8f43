// Device lifetime, COM identity, scenes, Clear, Present and the device-wide queries.
#include "d3d9/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d9/direct3d.h"
#include "d3d9/device_caps.h"
#include "d3d9/index_buffer.h"
#include "d3d9/pixel_rows.h"
#include "d3d9/present_blit.h"
#include "d3d9/present_parameters.h"
#include "d3d9/state_block.h"
#include "d3d9/texture.h"
#include "d3d9/vertex_buffer.h"
#include "display/screen.h"
#include "runtime/allocation.h"
#include "runtime/faults.h"
#include "runtime/counters.h"
#include "runtime/trace.h"
#include "display/window_layout.h"

namespace tw::d3d {
namespace {
const ComClass kDeviceClass("IDirect3DDevice9", {&IID_IDirect3DDevice9});
}  // namespace

void AddRefDevice(Device* device, IDirect3DDevice9** out) {
  device->AddRefProgram();
  *out = device;
}

Device::Device(Direct3D* d3d, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
               const D3DPRESENT_PARAMETERS& parameters, const SwapChainConfig& config)
    : ComObject(kDeviceClass, d3d), d3d_(d3d), type_(type), focus_(focusWindow), behavior_(behavior),
      parameters_(parameters), config_(config) {
  AllocateBuffers();
  state_ = DeviceState::Defaults(HasDepthBuffer(), config_.width, config_.height);
}

// A block being recorded holds the device, so the device never goes while one is open.
Device::~Device() = default;

void Device::AllocateBuffers() {
  const UINT depthPitch = config_.depthFormat == D3DFMT_D16 ? config_.width * 2 : config_.width * 4;
  std::vector<uint32_t> color = allocation::Buffer<uint32_t>(size_t(config_.width) * config_.height, 0);
  std::vector<uint32_t> depthWords =
      allocation::Buffer<uint32_t>(HasDepthBuffer() ? (size_t(depthPitch) * config_.height + 3) / 4 : 0, 0);
  color_ = std::move(color);  // nothing changes when either cannot be had
  depth_ = std::move(depthWords);
  depthPitch_ = depthPitch;
  pendingClear_.Reset(int(config_.width), int(config_.height));
  raster::RenderTarget target;
  target.pixels = color_.data();
  target.width = int(config_.width);
  target.height = int(config_.height);
  target.pitchPixels = int(config_.width);
  target.hasAlpha = config_.format == D3DFMT_A8R8G8B8;
  raster::DepthBuffer depth;
  if (HasDepthBuffer()) {
    depth.data = depth_.data();
    depth.width = int(config_.width);
    depth.height = int(config_.height);
    depth.pitchBytes = int(depthPitch_);
    depth.format = config_.depthFormat == D3DFMT_D16 ? raster::DepthFormat::D16 : raster::DepthFormat::D24S8;
  }
  raster_.SetTarget(target, HasDepthBuffer() ? &depth : nullptr);
  pipelineDirty_ = viewportDirty_ = true;
}

// Everything bound goes when the program lets go of the device; what only the device still held
// is destroyed here.
void Device::OnLastProgramRelease() {
  ReleaseBindings();
}

void Device::ReleaseBindings() {
  for (auto& t : state_.textures) AssignHeld(t, static_cast<Texture*>(nullptr));
  for (auto& s : state_.streams) AssignHeld(s.buffer, static_cast<VertexBuffer*>(nullptr));
  AssignHeld(state_.indices, static_cast<IndexBuffer*>(nullptr));
  pipelineDirty_ = true;
}

uint32_t Device::DepthValue(UINT x, UINT y) const {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(depth_.data()) + size_t(y) * depthPitch_;
  if (config_.depthFormat == D3DFMT_D16) {
    uint16_t v;
    std::memcpy(&v, p + size_t(x) * 2, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, p + size_t(x) * 4, 4);
  return v;
}

HRESULT Device::TestCooperativeLevel() {
  trace::Call call("IDirect3DDevice9::TestCooperativeLevel");
  return call.Result(D3D_OK);
}

UINT Device::GetAvailableTextureMem() {
  trace::Call call("IDirect3DDevice9::GetAvailableTextureMem");
  return call.Result(UINT(512u << 20));
}

HRESULT Device::GetDirect3D(IDirect3D9** direct3D) {
  trace::Call call("IDirect3DDevice9::GetDirect3D");
  if (!direct3D) return call.Result(D3DERR_INVALIDCALL);
  d3d_->AddRefProgram();
  *direct3D = d3d_;
  return call.Result(D3D_OK);
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
  trace::Call call("IDirect3DDevice9::GetDeviceCaps");
  if (!caps) return call.Result(D3DERR_INVALIDCALL);
  *caps = MakeDeviceCaps(type_);
  return call.Result(D3D_OK);
}

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
  trace::Call call("IDirect3DDevice9::GetDisplayMode");
  call.Arg(int64_t(swapChain));
  if (swapChain != 0 || !mode) return call.Result(D3DERR_INVALIDCALL);
  Direct3D::DisplayMode(mode);
  return call.Result(D3D_OK);
}

// Reset takes new present parameters: the back and depth buffers are made anew (cleared to 0) and
// every state returns to its default, the bindings included.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  trace::Call call("IDirect3DDevice9::Reset");
  if (inScene_ || recording_) return call.Result(D3DERR_INVALIDCALL);
  SwapChainConfig config;
  HRESULT hr = CheckPresentParameters(focus_, parameters, &config);
  if (FAILED(hr)) return call.Result(hr);
  ReleaseBindings();
  const D3DPRESENT_PARAMETERS oldParameters = parameters_;
  const SwapChainConfig oldConfig = config_;
  parameters_ = *parameters;
  config_ = config;
  try {
    AllocateBuffers();
  } catch (const std::bad_alloc&) {
    parameters_ = oldParameters;  // the old buffers stay
    config_ = oldConfig;
    call.Out("out of memory");
    return call.Result(D3DERR_OUTOFVIDEOMEMORY);
  }
  state_ = DeviceState::Defaults(HasDepthBuffer(), config_.width, config_.height);
  return call.Result(D3D_OK);
}

HRESULT Device::BeginScene() {
  trace::Call call("IDirect3DDevice9::BeginScene");
  if (inScene_ || faults::ShouldFail("BeginScene")) return call.Result(D3DERR_INVALIDCALL);
  inScene_ = true;
  return call.Result(D3D_OK);
}

HRESULT Device::EndScene() {
  trace::Call call("IDirect3DDevice9::EndScene");
  if (!inScene_) return call.Result(D3DERR_INVALIDCALL);
  inScene_ = false;
  return call.Result(D3D_OK);
}

raster::Rect Device::DrawRect() const {
  const D3DVIEWPORT9& vp = state_.viewport;
  raster::Rect r{int(vp.X), int(vp.Y), int(vp.X + vp.Width), int(vp.Y + vp.Height)};
  if (state_.render[D3DRS_SCISSORTESTENABLE]) {
    const RECT& s = state_.scissor;
    r.left = std::max(r.left, int(s.left));
    r.top = std::max(r.top, int(s.top));
    r.right = std::min(r.right, int(s.right));
    r.bottom = std::min(r.bottom, int(s.bottom));
  }
  r.right = std::max(r.left, std::min(r.right, int(config_.width)));
  r.bottom = std::max(r.top, std::min(r.bottom, int(config_.height)));
  return r;
}

// Clears the viewport (within the scissor rectangle when that test is on), or the parts of the
// given rectangles inside it. Depth and stencil need a depth buffer with them; z lies in [0, 1].
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  trace::Call call("IDirect3DDevice9::Clear");
  if (call.Writes())
    call.Arg(int64_t(count)).Arg(rects ? "rects" : "NULL").Arg(trace::Hex(flags)).Arg(trace::Hex(color)).Arg(double(z))
        .Arg(int64_t(stencil));
  constexpr DWORD kAll = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
  if ((flags & ~kAll) || flags == 0 || (count > 0 && !rects)) return call.Result(D3DERR_INVALIDCALL);
  if ((flags & D3DCLEAR_ZBUFFER) && (!HasDepthBuffer() || !(z >= 0.f && z <= 1.f)))
    return call.Result(D3DERR_INVALIDCALL);
  if ((flags & D3DCLEAR_STENCIL) && config_.depthFormat != D3DFMT_D24S8) return call.Result(D3DERR_INVALIDCALL);

  const raster::Rect area = DrawRect();
  const uint32_t pixel = config_.format == D3DFMT_A8R8G8B8 ? color : (color | 0xFF000000u);
  const bool d16 = config_.depthFormat == D3DFMT_D16;
  const uint32_t depth24 = uint32_t(double(z) * 0xFFFFFF + 0.5);
  const uint16_t depth16 = uint16_t(double(z) * 0xFFFF + 0.5);
  uint32_t keep = 0, set = 0;  // D24S8 word: keep the bits not cleared
  if (!(flags & D3DCLEAR_ZBUFFER)) keep |= 0xFFFFFF00u; else set |= depth24 << 8;
  if (!(flags & D3DCLEAR_STENCIL)) keep |= 0xFFu; else set |= stencil & 0xFFu;

  auto clearRect = [&](raster::Rect r) {
    r.left = std::max(r.left, area.left);
    r.top = std::max(r.top, area.top);
    r.right = std::min(r.right, area.right);
    r.bottom = std::min(r.bottom, area.bottom);
    if (r.left >= r.right || r.top >= r.bottom) return;
    const bool wholeRows = r.left == 0 && r.right == int(config_.width);
    if (flags & D3DCLEAR_TARGET) {
      if (wholeRows && raster::ShortcutOn(raster::Shortcut::PendingClear)) {
        pendingClear_.ClearRows(r.top, r.bottom, pixel);
        raster_.CountShortcut(raster::Shortcut::PendingClear, uint64_t(r.bottom - r.top) * config_.width);
      } else {
        pendingClear_.Materialize(color_.data(), int(config_.width), r.left, r.top, r.right, r.bottom);
        for (int y = r.top; y < r.bottom; ++y)
          FillRow(color_.data() + size_t(y) * config_.width + r.left, r.right - r.left, pixel);
      }
    }
    for (int y = r.top; y < r.bottom; ++y) {
      if (!(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) continue;
      uint8_t* row = reinterpret_cast<uint8_t*>(depth_.data()) + size_t(y) * depthPitch_;
      if (d16) {
        std::fill_n(reinterpret_cast<uint16_t*>(row) + r.left, r.right - r.left, depth16);
      } else if (keep == 0) {
        FillRow(reinterpret_cast<uint32_t*>(row) + r.left, r.right - r.left, set);
      } else {
        uint32_t* words = reinterpret_cast<uint32_t*>(row);
        for (int x = r.left; x < r.right; ++x) words[x] = (words[x] & keep) | set;
      }
    }
  };
  if (count == 0) {
    clearRect(area);
  } else {
    for (DWORD i = 0; i < count; ++i)
      clearRect({int(rects[i].x1), int(rects[i].y1), int(rects[i].x2), int(rects[i].y2)});
  }
  ++counters::Current().clears;
  return call.Result(D3D_OK);
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                        const RGNDATA* dirtyRegion) {
  trace::Call call("IDirect3DDevice9::Present");
  auto rectArg = [](const RECT* r) {
    return r ? trace::RectText(r->left, r->top, r->right, r->bottom) : std::string("NULL");
  };
  if (call.Writes())
    call.Arg(rectArg(sourceRect)).Arg(rectArg(destRect)).Arg(static_cast<const void*>(destWindowOverride))
        .Arg(dirtyRegion ? "region" : "NULL");
  return allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY), [&] {
    return call.Result(PresentTo(destWindowOverride ? destWindowOverride : config_.window, sourceRect, destRect));
  });
}

// The presentation interval is not waited for: frames are paced by the program and the host.
HRESULT Device::PresentTo(HWND window, const RECT* sourceRect, const RECT* destRect) {
  display::WindowGeometry geometry;
  if (!display::GetGeometry(window, &geometry)) return D3DERR_INVALIDCALL;
  RECT source = {0, 0, LONG(config_.width), LONG(config_.height)};
  if (sourceRect) {
    if (sourceRect->left < 0 || sourceRect->top < 0 || sourceRect->right > source.right ||
        sourceRect->bottom > source.bottom || sourceRect->left >= sourceRect->right ||
        sourceRect->top >= sourceRect->bottom)
      return D3DERR_INVALIDCALL;
    source = *sourceRect;
  }
  RECT dest = geometry.client;
  if (destRect) {
    if (destRect->left >= destRect->right || destRect->top >= destRect->bottom) return D3DERR_INVALIDCALL;
    dest = {geometry.client.left + destRect->left, geometry.client.top + destRect->top,
            geometry.client.left + destRect->right, geometry.client.top + destRect->bottom};
  }
  display::Screen& screen = display::Screen::Instance();
  // Drawing into a window shows only inside its client area.
  std::vector<RECT> visible = display::VisibleClientRects(window);
  for (RECT& r : visible) {
    r.left = std::max(r.left, geometry.client.left);
    r.top = std::max(r.top, geometry.client.top);
    r.right = std::min(r.right, geometry.client.right);
    r.bottom = std::min(r.bottom, geometry.client.bottom);
  }
  BlitScaled(color_.data(), int(config_.width), source, dest, visible, screen,
             pendingClear_.Any() ? &pendingClear_ : nullptr);
  screen.Touch();
  ++counters::Current().presents;
  return D3D_OK;
}

// Every pixel a triangle writes has its centre inside the vertices' bounding box, and a line's
// within a pixel of it (its first pixel's minor coordinate is stepped from the end's rounded major
// one, up to half a pixel past the end, then rounded); a point reaches its size around the
// vertex, so points (and a point fill mode) write all rows first. A draw of a few vertices over a
// large box is a few large primitives: their tiles are written in bands on the rasterizer's
// workers, which shade those primitives next.
void Device::MaterializeForDraw(raster::Topology topology, const VertexBounds& box, size_t count) {
  if (!pendingClear_.Any()) return;
  const int w = int(config_.width), h = int(config_.height);
  const bool points = topology == raster::Topology::PointList || state_.render[D3DRS_FILLMODE] == D3DFILL_POINT;
  const float top = box.top, bottom = box.bottom, left = box.left, right = box.right;
  if (points || !(top <= bottom && left <= right) || !std::isfinite(top + bottom + left + right)) {
    pendingClear_.Materialize(color_.data(), w, 0, 0, w, h);
    return;
  }
  auto low = [](float v, int limit) { return int(std::floor(std::clamp(v, -2.f, float(limit) + 2))) - 2; };
  auto high = [](float v, int limit) { return int(std::ceil(std::clamp(v, -2.f, float(limit) + 2))) + 2; };
  constexpr size_t kFewVertices = 12;
  pendingClear_.Materialize(color_.data(), w, low(left, w), low(top, h), high(right, w), high(bottom, h),
                            count <= kFewVertices);
}

}  // namespace tw::d3d
