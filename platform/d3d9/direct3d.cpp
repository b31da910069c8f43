/*
 * Answers the questions a program asks before it has a device, and then creates the device.
 * CheckAdapter is the shared gate: the CheckDevice calls, CheckDepthStencilMatch, GetDeviceCaps
 * and CreateDevice pass adapter and type through it and return its failure unchanged. What it
 * offers depends on the settings, which are read at the time of the call. CreateDevice goes on to
 * the window, the behaviour flags and the present parameters, and constructs the Device only when
 * they have passed. Direct3DCreate9 is the way in: it applies the raster options and hands out the
 * Direct3D object.
 */
#include "d3d9/direct3d.h"

#include "d3d9/device.h"
#include "d3d9/device_caps.h"
#include "d3d9/present_parameters.h"
#include "d3d9/texture.h"
#include "runtime/faults.h"
#include "runtime/settings.h"
#include "runtime/trace.h"
#include "display/window_layout.h"

namespace tw::d3d {
namespace {

const ComClass kDirect3DClass("IDirect3D9", {&IID_IDirect3D9});

// D16 is offered in any case, D24S8 only while the settings allow it; CheckDeviceFormat and
// CheckDepthStencilMatch both ask here, so their answers agree.
bool IsDepthFormat(D3DFORMAT f) { return f == D3DFMT_D16 || (f == D3DFMT_D24S8 && settings::Get().caps.d24s8); }

}  // namespace

Direct3D::Direct3D() : ComObject(kDirect3DClass, nullptr) {}

// The two failures differ in meaning: D3DERR_INVALIDCALL for an adapter or type that is not
// recognised, D3DERR_NOTAVAILABLE for a known type that cannot be had. The adapter is tested
// first, so a wrong adapter with a REF type gives D3DERR_INVALIDCALL.
HRESULT Direct3D::CheckAdapter(UINT adapter, D3DDEVTYPE type) {
  if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  switch (type) {
    case D3DDEVTYPE_HAL:
      return settings::Get().caps.hal ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DDEVTYPE_REF: case D3DDEVTYPE_NULLREF:
      return D3DERR_NOTAVAILABLE;  // no reference rasterizer is installed
    default:
      return D3DERR_INVALIDCALL;
  }
}

// Writes through the pointer without a test, so callers check for null first, as
// GetAdapterDisplayMode does. The size comes from the settings, while the 60 Hz rate and the
// format are fixed.
void Direct3D::DisplayMode(D3DDISPLAYMODE* mode) {
  const settings::Settings& s = settings::Get();
  *mode = {UINT(s.screenWidth), UINT(s.screenHeight), 60, D3DFMT_X8R8G8B8};
}

UINT Direct3D::GetAdapterCount() {
  trace::Call call("IDirect3D9::GetAdapterCount");
  return call.Result(1u);
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  trace::Call call("IDirect3D9::GetAdapterDisplayMode");
  call.Arg(int64_t(adapter));
  if (adapter != D3DADAPTER_DEFAULT || !mode) return call.Result(D3DERR_INVALIDCALL);
  DisplayMode(mode);
  return call.Result(D3D_OK);
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                                  BOOL windowed) {
  trace::Call call("IDirect3D9::CheckDeviceType");
  call.Arg(int64_t(adapter)).Arg(int64_t(type)).Arg(int64_t(displayFormat)).Arg(int64_t(backBufferFormat))
      .Arg(int64_t(windowed));
  HRESULT hr = CheckAdapter(adapter, type);
  if (FAILED(hr)) return call.Result(hr);
  // D3DFMT_UNKNOWN stands for the current display format and is accepted only for a windowed
  // device.
  bool backOk = backBufferFormat == D3DFMT_X8R8G8B8 || backBufferFormat == D3DFMT_A8R8G8B8 ||
                (windowed && backBufferFormat == D3DFMT_UNKNOWN);
  if (displayFormat != D3DFMT_X8R8G8B8 || !backOk || !windowed) return call.Result(D3DERR_NOTAVAILABLE);
  return call.Result(D3D_OK);
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
  trace::Call call("IDirect3D9::CheckDeviceFormat");
  call.Arg(int64_t(adapter)).Arg(int64_t(type)).Arg(int64_t(adapterFormat)).Arg(trace::Hex(usage))
      .Arg(int64_t(resourceType)).Arg(int64_t(checkFormat));
  HRESULT hr = CheckAdapter(adapter, type);
  if (FAILED(hr)) return call.Result(hr);
  if (adapterFormat != D3DFMT_X8R8G8B8) return call.Result(D3DERR_NOTAVAILABLE);
  // Stays false for resource types that no branch names, such as volume and cube textures, which
  // are then reported as not available.
  bool ok = false;
  // The order of the tests matters: depth-stencil usage wins over render target usage if both bits
  // are set, and other usage bits have no influence on the answer.
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    ok = resourceType == D3DRTYPE_SURFACE && IsDepthFormat(checkFormat);
  else if (usage & D3DUSAGE_RENDERTARGET)
    ok = resourceType == D3DRTYPE_SURFACE && (checkFormat == D3DFMT_X8R8G8B8 || checkFormat == D3DFMT_A8R8G8B8);
  else if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE)
    ok = Texture::TexelSize(checkFormat) != 0;
  else if (resourceType == D3DRTYPE_VERTEXBUFFER)
    ok = checkFormat == D3DFMT_VERTEXDATA;
  else if (resourceType == D3DRTYPE_INDEXBUFFER)
    ok = checkFormat == D3DFMT_INDEX16 || checkFormat == D3DFMT_INDEX32;
  return call.Result(ok ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT targetFormat, D3DFORMAT depthFormat) {
  trace::Call call("IDirect3D9::CheckDepthStencilMatch");
  call.Arg(int64_t(adapter)).Arg(int64_t(type)).Arg(int64_t(adapterFormat)).Arg(int64_t(targetFormat))
      .Arg(int64_t(depthFormat));
  HRESULT hr = CheckAdapter(adapter, type);
  if (FAILED(hr)) return call.Result(hr);
  bool target = targetFormat == D3DFMT_X8R8G8B8 || targetFormat == D3DFMT_A8R8G8B8;
  return call.Result(target && IsDepthFormat(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  trace::Call call("IDirect3D9::GetDeviceCaps");
  call.Arg(int64_t(adapter)).Arg(int64_t(type));
  if (!caps) return call.Result(D3DERR_INVALIDCALL);
  HRESULT hr = CheckAdapter(adapter, type);
  if (FAILED(hr)) return call.Result(hr);
  *caps = MakeDeviceCaps(type);
  return call.Result(D3D_OK);
}

// Behaviour flags: exactly one of software, hardware or mixed vertex processing; hardware and mixed
// need hardware transform and lighting, a pure device needs hardware processing.
HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) {
  trace::Call call("IDirect3D9::CreateDevice");
  call.Arg(int64_t(adapter)).Arg(int64_t(type)).Arg(static_cast<const void*>(focusWindow)).Arg(trace::Hex(behaviorFlags));
  if (call.Writes() && parameters) {
    const D3DPRESENT_PARAMETERS& p = *parameters;
    call.Arg("{" + std::to_string(p.BackBufferWidth) + " x " + std::to_string(p.BackBufferHeight) + ", fmt " +
             std::to_string(p.BackBufferFormat) + ", windowed " + std::to_string(p.Windowed) + ", depth " +
             (p.EnableAutoDepthStencil ? std::to_string(p.AutoDepthStencilFormat) : std::string("none")) +
             ", interval " + trace::Hex(p.PresentationInterval) + "}");
  }
  // The output pointer is tested first and then cleared, so each later failure leaves the caller
  // with null instead of a stale pointer.
  if (!device) return call.Result(D3DERR_INVALIDCALL);
  *device = nullptr;
  if (faults::ShouldFail("CreateDevice")) return call.Result(D3DERR_NOTAVAILABLE);
  if (!parameters) return call.Result(D3DERR_INVALIDCALL);
  HRESULT hr = CheckAdapter(adapter, type);
  if (FAILED(hr)) return call.Result(hr);
  display::WindowGeometry geometry;
  // The geometry itself is not used further; the call serves to find out whether the window
  // exists. A null focus window skips the test and is passed on to CheckPresentParameters.
  if (focusWindow && !display::GetGeometry(focusWindow, &geometry)) return call.Result(D3DERR_INVALIDCALL);

  constexpr DWORD kProcessing = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                D3DCREATE_MIXED_VERTEXPROCESSING;
  // Comparing the masked bits with each single flag enforces exactly one: software (0x20) with
  // hardware (0x40) gives 0x60, which equals none of the three, and neither does 0.
  DWORD processing = behaviorFlags & kProcessing;
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return call.Result(D3DERR_INVALIDCALL);
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !settings::Get().caps.hwTnL)
    return call.Result(D3DERR_INVALIDCALL);
  if ((behaviorFlags & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
    return call.Result(D3DERR_INVALIDCALL);
  constexpr DWORD kKnown = kProcessing | D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED | D3DCREATE_PUREDEVICE |
                           D3DCREATE_DISABLE_DRIVER_MANAGEMENT | D3DCREATE_NOWINDOWCHANGES;
  // Refuses any bit outside the list, for example D3DCREATE_ADAPTERGROUP_DEVICE, instead of
  // ignoring it.
  if (behaviorFlags & ~kKnown) return call.Result(D3DERR_INVALIDCALL);

  SwapChainConfig config;
  // Has to run before the construction below, which takes both the parameters and the config
  // filled in here.
  hr = CheckPresentParameters(focusWindow, parameters, &config);
  if (FAILED(hr)) return call.Result(hr);
  Device* created = nullptr;
  // Turns a failed allocation into an HRESULT, as a C++ exception must not cross a COM interface;
  // *device is still null then.
  try {
    created = new Device(this, type, focusWindow, behaviorFlags, *parameters, config);
  } catch (const std::bad_alloc&) {
    call.Out("out of memory");
    return call.Result(D3DERR_OUTOFVIDEOMEMORY);
  }
  *device = created;
  call.Out(trace::Name(static_cast<IDirect3DDevice9*>(created)));
  return call.Result(D3D_OK);
}

}  // namespace tw::d3d

IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion) {
  tw::trace::Call call("Direct3DCreate9");
  call.Arg(int64_t(sdkVersion));
  // A wrong SDK version returns null before the fault injection is asked, so such a call does not
  // reach ShouldFail.
  if (sdkVersion != D3D_SDK_VERSION || tw::faults::ShouldFail("Direct3DCreate9"))
    return call.Result(static_cast<IDirect3D9*>(nullptr));
  tw::d3d::raster::ApplyOptions(tw::settings::Get().raster);
  return call.Result(static_cast<IDirect3D9*>(new tw::d3d::Direct3D()));
}
