// Creating the Direct3D object and the device: what is accepted, what each bad argument returns,
// the capabilities from the settings, and the injected failures.
#include <functional>
#include <string>

#include "d3d9/device.h"
#include "d3d9/tests/test_window.h"
#include "runtime/faults.h"
#include "runtime/platform_reset.h"
#include "runtime/settings.h"
#include "runtime/trace.h"

namespace tw::test {

using d3d::Device;
namespace {

// Uses no fixture, so it resets the platform itself at both ends; otherwise the fault set below
// would stay in the global settings for later tests.
TEST(Direct3DCreate9Test, OnlyTheSdkVersionGivesAnObject) {
  platform::Reset();
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  EXPECT_EQ(Direct3DCreate9(0), nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  // A count of zero shows that the caller held the only reference.
  EXPECT_EQ(d3d->Release(), 0u);

  // Number 0 makes the very next call fail, with the same SDK version that succeeded above.
  // NthCallFault shows a number that picks one call.
  settings::Mutable().faults = {{"Direct3DCreate9", 0}};
  faults::Reset();
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
  platform::Reset();
}

using CreationTest = DeviceTest;

// One row of the table: the arguments to pass, an edit applied to the standard parameters, and the
// exact result expected.
struct CreationCase {
  const char* name;
  UINT adapter;
  D3DDEVTYPE type;
  DWORD flags;
  std::function<void(D3DPRESENT_PARAMETERS&)> change;
  HRESULT expected;
};

// Each row departs from an accepted form in one respect, so a wrong result points at one argument.
// The two failure codes are kept apart: a bad adapter or contradictory flags give
// D3DERR_INVALIDCALL, while a reference device, full screen or multisampling gives
// D3DERR_NOTAVAILABLE.
TEST_F(CreationTest, ValidatesEveryArgument) {
  auto none = [](D3DPRESENT_PARAMETERS&) {};
  const DWORD sw = D3DCREATE_SOFTWARE_VERTEXPROCESSING, hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  const CreationCase cases[] = {
      {"standard form", 0, D3DDEVTYPE_HAL, sw, none, D3D_OK},
      {"hardware processing", 0, D3DDEVTYPE_HAL, hw, none, D3D_OK},
      {"pure hardware device", 0, D3DDEVTYPE_HAL, hw | D3DCREATE_PUREDEVICE, none, D3D_OK},
      {"second adapter", 1, D3DDEVTYPE_HAL, sw, none, D3DERR_INVALIDCALL},
      {"reference device", 0, D3DDEVTYPE_REF, sw, none, D3DERR_NOTAVAILABLE},
      {"unknown device type", 0, D3DDEVTYPE(9), sw, none, D3DERR_INVALIDCALL},
      {"no processing flag", 0, D3DDEVTYPE_HAL, 0, none, D3DERR_INVALIDCALL},
      {"two processing flags", 0, D3DDEVTYPE_HAL, sw | hw, none, D3DERR_INVALIDCALL},
      {"pure software device", 0, D3DDEVTYPE_HAL, sw | D3DCREATE_PUREDEVICE, none, D3DERR_INVALIDCALL},
      {"full screen", 0, D3DDEVTYPE_HAL, sw, [](auto& p) { p.Windowed = FALSE; }, D3DERR_NOTAVAILABLE},
      {"no swap effect", 0, D3DDEVTYPE_HAL, sw, [](auto& p) { p.SwapEffect = D3DSWAPEFFECT(0); }, D3DERR_INVALIDCALL},
      {"refresh rate when windowed", 0, D3DDEVTYPE_HAL, sw, [](auto& p) { p.FullScreen_RefreshRateInHz = 60; },
       D3DERR_INVALIDCALL},
      {"16-bit back buffer", 0, D3DDEVTYPE_HAL, sw, [](auto& p) { p.BackBufferFormat = D3DFMT_R5G6B5; },
       D3DERR_NOTAVAILABLE},
      {"multisampling", 0, D3DDEVTYPE_HAL, sw, [](auto& p) { p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES; },
       D3DERR_NOTAVAILABLE},
      {"four back buffers", 0, D3DDEVTYPE_HAL, sw, [](auto& p) { p.BackBufferCount = 4; }, D3DERR_INVALIDCALL},
      {"interval two", 0, D3DDEVTYPE_HAL, sw, [](auto& p) { p.PresentationInterval = D3DPRESENT_INTERVAL_TWO; },
       D3DERR_INVALIDCALL},
      {"interval one", 0, D3DDEVTYPE_HAL, sw, [](auto& p) { p.PresentationInterval = D3DPRESENT_INTERVAL_ONE; },
       D3D_OK},
      {"stencil format D32", 0, D3DDEVTYPE_HAL, sw,
       [](auto& p) { p.EnableAutoDepthStencil = TRUE; p.AutoDepthStencilFormat = D3DFMT_D32; }, D3DERR_NOTAVAILABLE},
      {"discard depth without depth", 0, D3DDEVTYPE_HAL, sw,
       [](auto& p) { p.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL; }, D3DERR_INVALIDCALL},
  };
  for (const CreationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built afresh for each row, because both the row's edit and a successful CreateDevice write
    // into it.
    D3DPRESENT_PARAMETERS pp = Standard();
    c.change(pp);
    // Starts as a non-null dummy, so the null check on failure passes only if CreateDevice itself
    // clears the output pointer.
    IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(1);
    HRESULT hr = d3d_->CreateDevice(c.adapter, c.type, window_, c.flags, &pp, &device);
    EXPECT_EQ(hr, c.expected);
    if (SUCCEEDED(hr)) {
      ASSERT_NE(device, nullptr);
      // Zero shows that a new device leaves no extra references behind, and the next row starts
      // without this device.
      EXPECT_EQ(device->Release(), 0u);
    } else {
      EXPECT_EQ(device, nullptr);
    }
  }
}

TEST_F(CreationTest, StandardFormTakesTheClientSizeAndTheDesktopFormat) {
  D3DPRESENT_PARAMETERS pp = Standard();
  ASSERT_NE(MakeDevice(pp), nullptr);
  // The cast reaches the implementation's own accessors for the back buffer size and depth buffer.
  auto* device = static_cast<Device*>(device_);
  EXPECT_EQ(device->BackBufferWidth(), 624u);
  EXPECT_EQ(device->BackBufferHeight(), 441u);
  EXPECT_FALSE(device->HasDepthBuffer());
  // No viewport was set, so this reads the default one, which must cover the whole back buffer.
  D3DVIEWPORT9 vp;
  ASSERT_EQ(device_->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.Width, 624u);
  EXPECT_EQ(vp.Height, 441u);
}

TEST_F(CreationTest, SettledParametersAreWrittenBack) {
  D3DPRESENT_PARAMETERS pp = Standard();
  // Calls CreateDevice directly so that pp is the very structure handed over, and the values
  // settled on can be read back from it.
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_), D3D_OK);
  EXPECT_EQ(pp.BackBufferWidth, 624u);
  EXPECT_EQ(pp.BackBufferHeight, 441u);
  EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(pp.BackBufferCount, 1u);
}

TEST_F(CreationTest, WindowsMustBeLive) {
  D3DPRESENT_PARAMETERS pp = Standard();
  const DWORD sw = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  // With no focus window the standard parameters are refused; the same call succeeds once
  // hDeviceWindow names a live window.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, sw, &pp, &device_), D3DERR_INVALIDCALL);
  pp.hDeviceWindow = window_;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, sw, &pp, &device_), D3D_OK);
  EXPECT_EQ(device_->Release(), 0u);
  // Cleared after the release, so the final null check tells what the failing calls left and not
  // this old pointer.
  device_ = nullptr;
  // The handle value is kept past DestroyWindow to show that a non-null handle is not enough: the
  // window must still exist.
  HWND stale = window_;
  DestroyWindow(window_);
  // Drops the hDeviceWindow set above, which now names the destroyed window too.
  pp = Standard();
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, stale, sw, &pp, &device_), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, sw, nullptr, &device_), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_, nullptr);
}

// The atlas form: a fixed 640 x 480 back buffer with D24S8, and D16 when D24S8 is refused.
TEST_F(CreationTest, DepthFormatsAndTheirFailures) {
  const DWORD hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  // A fault named with a format hits only requests for that format, so D16 still succeeds while
  // D24S8 is made to fail; plain "CreateDevice" hits D16 as well. Clearing d24s8Cap refuses D24S8
  // without a fault.
  struct Case {
    const char* name;
    std::vector<settings::Fault> faults;
    bool d24s8Cap;
    D3DFORMAT format;
    HRESULT expected;
  } cases[] = {
      {"D24S8", {}, true, D3DFMT_D24S8, D3D_OK},
      {"D16", {}, true, D3DFMT_D16, D3D_OK},
      {"D24S8 made to fail", {{"CreateDevice:D24S8", 0}}, true, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
      {"D16 while D24S8 fails", {{"CreateDevice:D24S8", 0}}, true, D3DFMT_D16, D3D_OK},
      {"D24S8 without the capability", {}, false, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
      {"D16 made to fail", {{"CreateDevice:D16", 0}}, true, D3DFMT_D16, D3DERR_NOTAVAILABLE},
      {"every creation made to fail", {{"CreateDevice", 0}}, true, D3DFMT_D16, D3DERR_NOTAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are overwritten for every row, so nothing carries over from the one before.
    // The faults are reset after the new list is in place.
    settings::Mutable().faults = c.faults;
    settings::Mutable().caps.d24s8 = c.d24s8Cap;
    faults::Reset();
    D3DPRESENT_PARAMETERS pp = Sized(640, 480, c.format);
    pp.hDeviceWindow = window_;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, hw, &pp, &device), c.expected);
    if (device) {
      auto* d = static_cast<Device*>(device);
      EXPECT_EQ(d->BackBufferWidth(), 640u);
      EXPECT_TRUE(d->HasDepthBuffer());
      // Nothing sets this state here: Direct3D 9 turns depth testing on by default when the device
      // is created with an automatic depth buffer.
      DWORD z = 0;
      device->GetRenderState(D3DRS_ZENABLE, &z);
      EXPECT_EQ(z, DWORD(D3DZB_TRUE));
      EXPECT_EQ(device->Release(), 0u);
    }
  }
}

// Number 2 means the second call alone: calls 1 and 3 succeed and call 2 fails. The third call is
// there to show that the fault does not persist.
TEST_F(CreationTest, NthCallFault) {
  settings::Mutable().faults = {{"CreateDevice", 2}};
  faults::Reset();
  for (int call = 1; call <= 3; ++call) {
    SCOPED_TRACE(call);
    D3DPRESENT_PARAMETERS pp = Standard();
    IDirect3DDevice9* device = nullptr;
    HRESULT hr = d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
    EXPECT_EQ(hr, call == 2 ? D3DERR_NOTAVAILABLE : D3D_OK);
    if (device) device->Release();
  }
}

TEST_F(CreationTest, CapsFollowTheSettings) {
  D3DCAPS9 caps;
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_EQ(caps.MaxTextureWidth, 4096u);
  // With this bit clear, texture sizes need not be powers of two.
  EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
  EXPECT_GE(caps.MaxPrimitiveCount, 0xFFFFu);
  EXPECT_GE(caps.MaxStreamStride, 28u);

  // Changed after d3d_ was created, so the next query shows that capabilities are read from the
  // settings at call time.
  settings::Mutable().caps.hwTnL = false;
  settings::Mutable().caps.maxTextureWidth = 512;
  settings::Mutable().caps.maxTextureHeight = 256;
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_EQ(caps.MaxTextureWidth, 512u);
  EXPECT_EQ(caps.MaxTextureHeight, 256u);
  D3DPRESENT_PARAMETERS pp = Standard();
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
            D3DERR_INVALIDCALL);
  ASSERT_NE(MakeDevice(Standard()), nullptr);
  IDirect3DTexture9* texture = nullptr;
  // The limits are inclusive and checked per dimension: 513 is one too wide, 257 one too high, and
  // exactly 512 x 256 is accepted.
  EXPECT_EQ(device_->CreateTexture(513, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(512, 257, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateTexture(512, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  texture->Release();

  // Turned off while device_ is alive; new capability queries and creations are refused. The
  // attempt uses its own pointer so that device_ keeps the existing device.
  settings::Mutable().caps.hal = false;
  EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
  IDirect3DDevice9* other = nullptr;
  pp = Standard();
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &other),
            D3DERR_NOTAVAILABLE);
}

// A refused second BeginScene leaves the first scene open, so one EndScene succeeds and the next
// fails. A BeginScene that fails by injection opens nothing, so the EndScene after it fails too.
TEST_F(CreationTest, BeginSceneNestsOnce) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  settings::Mutable().faults = {{"BeginScene", 0}};
  faults::Reset();
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
}

TEST_F(CreationTest, LiveObjectsAreCounted) {
  // Counts are compared with this starting value, since objects such as the fixture's d3d_ may
  // already be included.
  int before = trace::LiveCom();
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  // The device and the texture add one each, so anything the device creates for itself must not
  // show up in the count.
  EXPECT_EQ(trace::LiveCom(), before + 2);
  texture->Release();
  EXPECT_EQ(trace::LiveCom(), before + 1);
}

}  // namespace
}  // namespace tw::test
