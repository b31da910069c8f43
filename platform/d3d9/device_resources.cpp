// Device: creating textures, buffers and state blocks.
#include <algorithm>
#include <string>

#include "d3d9/device.h"
#include "d3d9/device_caps.h"
#include "d3d9/index_buffer.h"
#include "d3d9/state_block.h"
#include "d3d9/texture.h"
#include "d3d9/vertex_buffer.h"
#include "d3d9/vertex_format.h"
#include "runtime/faults.h"
#include "runtime/settings.h"
#include "runtime/counters.h"
#include "runtime/trace.h"

namespace tw::d3d {
namespace {

bool IsBufferPool(D3DPOOL pool) {
  return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

constexpr DWORD kBufferUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING |
                               D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES;

}  // namespace

// Sizes up to the caps' limits, any size (no power of two needed); levels 0 means the full chain.
// Render-target and depth-stencil textures are not offered. Dynamic textures cannot be managed.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE* sharedHandle) {
  trace::Call call("IDirect3DDevice9::CreateTexture");
  if (call.Writes())
    call.Arg(int64_t(width)).Arg(int64_t(height)).Arg(int64_t(levels)).Arg(trace::Hex(usage)).Arg(int64_t(format))
        .Arg(int64_t(pool));
  if (!texture) return call.Result(D3DERR_INVALIDCALL);
  *texture = nullptr;
  if (faults::ShouldFail("CreateTexture")) return call.Result(D3DERR_OUTOFVIDEOMEMORY);
  const settings::Caps& caps = settings::Get().caps;
  if (sharedHandle || width == 0 || height == 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight)
    return call.Result(D3DERR_INVALIDCALL);
  if (Texture::TexelSize(format) == 0) return call.Result(D3DERR_INVALIDCALL);
  if (usage & ~DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP)) return call.Result(D3DERR_INVALIDCALL);
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH)
    return call.Result(D3DERR_INVALIDCALL);
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return call.Result(D3DERR_INVALIDCALL);
  UINT full = FullMipChain(width, height);
  if (levels > full) return call.Result(D3DERR_INVALIDCALL);
  if (usage & D3DUSAGE_AUTOGENMIPMAP) {
    if (levels > 1) return call.Result(D3DERR_INVALIDCALL);
    levels = 1;  // the platform reports one level for an automatically generated chain
  }
  if (levels == 0) levels = full;
  Texture* created = nullptr;
  try {
    created = new Texture(this, width, height, levels, usage, format, pool);
  } catch (const std::bad_alloc&) {
    call.Out("out of memory");
    return call.Result(D3DERR_OUTOFVIDEOMEMORY);
  }
  *texture = created;
  counters::Counters& c = counters::Current();
  ++c.textureCreations;
  for (UINT i = 0; i < levels; ++i)
    c.uploadBytes += uint64_t(std::max(1u, width >> i)) * std::max(1u, height >> i) * Texture::TexelSize(format);
  if (call.Writes()) call.Out(trace::Name(static_cast<IDirect3DTexture9*>(created)));
  return call.Result(D3D_OK);
}

// A buffer with an FVF must hold at least one such vertex.
HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                   HANDLE* sharedHandle) {
  trace::Call call("IDirect3DDevice9::CreateVertexBuffer");
  call.Arg(int64_t(length)).Arg(trace::Hex(usage)).Arg(trace::Hex(fvf)).Arg(int64_t(pool));
  if (!buffer) return call.Result(D3DERR_INVALIDCALL);
  *buffer = nullptr;
  if (faults::ShouldFail("CreateVertexBuffer")) return call.Result(D3DERR_OUTOFVIDEOMEMORY);
  if (sharedHandle || length == 0 || (usage & ~kBufferUsage) || !IsBufferPool(pool) ||
      ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
    return call.Result(D3DERR_INVALIDCALL);
  if (fvf != 0) {
    VertexFormat format;
    if (!VertexFormat::Decode(fvf, &format) || length < format.Size()) return call.Result(D3DERR_INVALIDCALL);
  }
  VertexBuffer* created = nullptr;
  try {
    created = new VertexBuffer(this, length, usage, fvf, pool);
  } catch (const std::bad_alloc&) {
    call.Out("out of memory");
    return call.Result(D3DERR_OUTOFVIDEOMEMORY);
  }
  *buffer = created;
  call.Out(trace::Name(static_cast<IDirect3DVertexBuffer9*>(created)));
  return call.Result(D3D_OK);
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) {
  trace::Call call("IDirect3DDevice9::CreateIndexBuffer");
  call.Arg(int64_t(length)).Arg(trace::Hex(usage)).Arg(int64_t(format)).Arg(int64_t(pool));
  if (!buffer) return call.Result(D3DERR_INVALIDCALL);
  *buffer = nullptr;
  if (faults::ShouldFail("CreateIndexBuffer")) return call.Result(D3DERR_OUTOFVIDEOMEMORY);
  if (sharedHandle || length == 0 || (usage & ~kBufferUsage) || !IsBufferPool(pool) ||
      ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) ||
      (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return call.Result(D3DERR_INVALIDCALL);
  IndexBuffer* created = nullptr;
  try {
    created = new IndexBuffer(this, length, usage, format, pool);
  } catch (const std::bad_alloc&) {
    call.Out("out of memory");
    return call.Result(D3DERR_OUTOFVIDEOMEMORY);
  }
  *buffer = created;
  call.Out(trace::Name(static_cast<IDirect3DIndexBuffer9*>(created)));
  return call.Result(D3D_OK);
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) {
  trace::Call call("IDirect3DDevice9::CreateStateBlock");
  call.Arg(int64_t(type));
  if (!block) return call.Result(D3DERR_INVALIDCALL);
  *block = nullptr;
  if (recording_ || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE) return call.Result(D3DERR_INVALIDCALL);
  StateBlock* created = new StateBlock(this);
  if (type == D3DSBT_ALL) created->IncludeAll();
  else if (type == D3DSBT_PIXELSTATE) created->IncludePixelStates();
  else created->IncludeVertexStates();
  created->CaptureFromDevice();
  *block = created;
  call.Out(trace::Name(static_cast<IDirect3DStateBlock9*>(created)));
  return call.Result(D3D_OK);
}

HRESULT Device::BeginStateBlock() {
  trace::Call call("IDirect3DDevice9::BeginStateBlock");
  if (recording_) return call.Result(D3DERR_INVALIDCALL);
  recording_ = new StateBlock(this);
  return call.Result(D3D_OK);
}

// The recorded block goes to the program; with the fault "EndStateBlock" the recording is lost.
HRESULT Device::EndStateBlock(IDirect3DStateBlock9** block) {
  trace::Call call("IDirect3DDevice9::EndStateBlock");
  if (!block) return call.Result(D3DERR_INVALIDCALL);
  *block = nullptr;
  if (!recording_) return call.Result(D3DERR_INVALIDCALL);
  StateBlock* recorded = std::exchange(recording_, nullptr);
  if (faults::ShouldFail("EndStateBlock")) {
    recorded->ReleaseProgram();
    return call.Result(D3DERR_INVALIDCALL);
  }
  *block = recorded;
  call.Out(trace::Name(static_cast<IDirect3DStateBlock9*>(recorded)));
  return call.Result(D3D_OK);
}

}  // namespace tw::d3d
