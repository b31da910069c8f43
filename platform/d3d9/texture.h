// Texture: a 2D texture of the software device, every level in system memory, rows tightly
// packed (pitch = width x texel size). The rasterizer samples level 0.
#pragma once

#include <cstdint>
#include <vector>

#include <d3d9.h>

#include "d3d9/com_object.h"
#include "d3d9/raster/raster_types.h"

namespace tw::d3d {

class Device;

class Texture final : public ComObject<IDirect3DTexture9> {
 public:
  // Bytes per texel of a texture format the device creates, 0 for any other format.
  static UINT TexelSize(D3DFORMAT format);

  // Arguments are already checked by the device (format supported, sizes and levels in range).
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  Device* Owner() const { return device_; }
  // Level 0 as the rasterizer reads it.
  const raster::TextureLevel& Level0() const { return level0_; }

  // IUnknown
  // IDirect3DResource9
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
  DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override;
  DWORD STDMETHODCALLTYPE GetPriority() override;
  void STDMETHODCALLTYPE PreLoad() override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;
  // IDirect3DBaseTexture9
  DWORD STDMETHODCALLTYPE SetLOD(DWORD lod) override;
  DWORD STDMETHODCALLTYPE GetLOD() override;
  DWORD STDMETHODCALLTYPE GetLevelCount() override;
  // IDirect3DTexture9
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;
  HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT* dirty) override;

 private:
  struct Level {
    UINT width, height;
    std::vector<uint8_t> texels;
    bool locked = false;
  };

  Device* device_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  UINT texelSize_;
  std::vector<Level> levels_;
  raster::TextureLevel level0_;
  DWORD priority_ = 0, lod_ = 0;
};

}  // namespace tw::d3d
