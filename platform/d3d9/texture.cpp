/*
 * Keeps a texture as one byte array per mip level and lets the program write straight into those
 * arrays. The constructor sizes the levels and fills level0_, a raw view of the first one, so
 * texels written through LockRect reach the rasterizer without an upload step. Each level carries
 * its own locked flag, which LockRect sets and UnlockRect clears. Usage and pool, fixed at
 * construction, decide whether a lock or a priority change is accepted.
 */
#include "d3d9/texture.h"

#include "d3d9/device.h"
#include "runtime/allocation.h"
#include "runtime/counters.h"
#include "runtime/faults.h"

namespace tw::d3d {
namespace {
const ComClass kTextureClass("IDirect3DTexture9",
                              {&IID_IDirect3DResource9, &IID_IDirect3DBaseTexture9, &IID_IDirect3DTexture9});
}  // namespace

UINT Texture::TexelSize(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
      return 2;
    case D3DFMT_A8: case D3DFMT_L8:
      return 1;
    default:
      return 0;
  }
}

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : ComObject(kTextureClass, device), device_(device), usage_(usage), format_(format), pool_(pool),
      texelSize_(TexelSize(format)) {
  levels_.resize(levels);
  for (UINT i = 0; i < levels; ++i) {
    Level& l = levels_[i];
    // Each side halves on its own and stops at 1: for 64 x 16, level 5 is 2 wide (64 >> 5) and 1
    // high, since 16 is not above 32.
    l.width = width > (1u << i) ? width >> i : 1;
    l.height = height > (1u << i) ? height >> i : 1;
    // The cast to size_t comes first so that the product is not computed in 32-bit UINT.
    l.texels = allocation::Buffer<uint8_t>(size_t(l.width) * l.height * texelSize_, 0);
  }
  // level0_ keeps a bare pointer into this vector, so the texels of level 0 must not be resized or
  // replaced later. At least one level is required here.
  level0_.texels = levels_[0].texels.data();
  level0_.width = int(levels_[0].width);
  level0_.height = int(levels_[0].height);
  level0_.pitchBytes = int(levels_[0].width * texelSize_);
  // The number passes through unchanged, so raster::TexelFormat has to share D3DFORMAT's values.
  level0_.format = static_cast<raster::TexelFormat>(format);
}

HRESULT Texture::GetDevice(IDirect3DDevice9** device) {
  trace::Call call("IDirect3DTexture9::GetDevice");
  if (!device) return call.Result(D3DERR_INVALIDCALL);
  device_->AddRefProgram();
  *device = device_;
  return call.Result(D3D_OK);
}

// Priorities and LOD apply to managed textures only; others report 0 and ignore the call.
DWORD Texture::SetPriority(DWORD priority) {
  trace::Call call("IDirect3DTexture9::SetPriority");
  call.Arg(int64_t(priority));
  if (pool_ != D3DPOOL_MANAGED) return call.Result(DWORD(0));
  DWORD old = priority_;
  priority_ = priority;
  return call.Result(old);
}

// Outside the managed pool this stays at its initial 0, because SetPriority returns before
// storing.
DWORD Texture::GetPriority() {
  trace::Call call("IDirect3DTexture9::GetPriority");
  return call.Result(priority_);
}

// The texels already live in system memory, so there is nothing to move and the call is only
// traced.
void Texture::PreLoad() { trace::Call call("IDirect3DTexture9::PreLoad"); }

D3DRESOURCETYPE Texture::GetType() {
  trace::Call call("IDirect3DTexture9::GetType");
  return call.Result(D3DRTYPE_TEXTURE);
}

DWORD Texture::SetLOD(DWORD lod) {
  trace::Call call("IDirect3DTexture9::SetLOD");
  call.Arg(int64_t(lod));
  if (pool_ != D3DPOOL_MANAGED) return call.Result(DWORD(0));
  DWORD old = lod_;
  // Clamped to the last level: with 4 levels, a request for 9 stores 3. The value is reported by
  // GetLOD and does not alter level0_.
  lod_ = lod < levels_.size() ? lod : DWORD(levels_.size() - 1);
  return call.Result(old);
}

DWORD Texture::GetLOD() {
  trace::Call call("IDirect3DTexture9::GetLOD");
  return call.Result(lod_);
}

DWORD Texture::GetLevelCount() {
  trace::Call call("IDirect3DTexture9::GetLevelCount");
  return call.Result(DWORD(levels_.size()));
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  trace::Call call("IDirect3DTexture9::GetLevelDesc");
  call.Arg(int64_t(level));
  if (!desc || level >= levels_.size()) return call.Result(D3DERR_INVALIDCALL);
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->MultiSampleQuality = 0;
  desc->Width = levels_[level].width;
  desc->Height = levels_[level].height;
  return call.Result(D3D_OK);
}

// A level can be locked once at a time. Textures in the default pool lock only when dynamic, as on
// the platform; D3DLOCK_DISCARD needs a dynamic texture. A rectangle must lie inside the level and
// not be empty.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  trace::Call call("IDirect3DTexture9::LockRect");
  // The argument text is built only when the trace is being written, which spares frequent locks
  // the formatting.
  if (call.Writes())
    call.Arg(int64_t(level)).Arg(rect ? trace::RectText(rect->left, rect->top, rect->right, rect->bottom) : "NULL")
        .Arg(trace::Hex(flags));
  // Tested before any state changes, so a forced failure does not leave the level locked.
  if (faults::ShouldFail("LockRect")) {
    if (locked) *locked = {0, nullptr};
    return call.Result(D3DERR_INVALIDCALL);
  }
  if (!locked) return call.Result(D3DERR_INVALIDCALL);
  *locked = {0, nullptr};
  // The output is cleared by now, so each later failure leaves a null pBits and a zero pitch.
  if (level >= levels_.size()) return call.Result(D3DERR_INVALIDCALL);
  Level& l = levels_[level];
  bool dynamic = (usage_ & D3DUSAGE_DYNAMIC) != 0;
  if (l.locked || (pool_ == D3DPOOL_DEFAULT && !dynamic) || ((flags & D3DLOCK_DISCARD) && !dynamic))
    return call.Result(D3DERR_INVALIDCALL);
  RECT r = {0, 0, LONG(l.width), LONG(l.height)};
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > LONG(l.width) || rect->bottom > LONG(l.height) ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return call.Result(D3DERR_INVALIDCALL);
    r = *rect;
  }
  // The pitch is that of the whole level even when only a rectangle is locked.
  UINT pitch = l.width * texelSize_;
  l.locked = true;
  // Counts the locked area, not what is really written: a 16 x 8 rectangle of 4-byte texels adds
  // 512. Read-only locks add nothing.
  if (!(flags & D3DLOCK_READONLY))
    counters::Current().uploadBytes += uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top) * texelSize_;
  locked->Pitch = INT(pitch);
  // Points at the rectangle's first texel: with a 256-byte pitch and 4-byte texels, left 3 and top
  // 2 give 2 * 256 + 3 * 4 = 524.
  locked->pBits = l.texels.data() + size_t(r.top) * pitch + size_t(r.left) * texelSize_;
  return call.Result(D3D_OK);
}

// Clearing the flag is all it takes, as the program wrote into the level itself; a level that is
// not locked is refused.
HRESULT Texture::UnlockRect(UINT level) {
  trace::Call call("IDirect3DTexture9::UnlockRect");
  call.Arg(int64_t(level));
  if (level >= levels_.size() || !levels_[level].locked) return call.Result(D3DERR_INVALIDCALL);
  levels_[level].locked = false;
  return call.Result(D3D_OK);
}

HRESULT Texture::AddDirtyRect(const RECT*) {  // a managed texture has no copy to bring up to date
  trace::Call call("IDirect3DTexture9::AddDirtyRect");
  return call.Result(D3D_OK);
}

}  // namespace tw::d3d
