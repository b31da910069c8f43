// The colour-key rule over rasters and its transfer into a texture's level 0.
#include <algorithm>

#include "textsurface/textsurface.h"

namespace {

// The lock of level 0 over (0, 0, width, height); null when it fails.
DWORD* LockTexels(IDirect3DTexture9* texture, int width, int height, int* pitchWords) {
  D3DLOCKED_RECT locked = {};
  RECT area = {0, 0, width, height};
  if (FAILED(texture->LockRect(0, &locked, &area, 0)) || !locked.pBits) return nullptr;
  *pitchWords = locked.Pitch >= width * 4 ? locked.Pitch / 4 : width;
  return static_cast<DWORD*>(locked.pBits);
}

}  // namespace

void ApplyColorKey(const DWORD* source, int sourceStride, DWORD* dest, int destStride, int columns, int rows) {
  for (int j = 0; j < rows; ++j) {
    const DWORD* from = source + static_cast<ptrdiff_t>(j) * sourceStride;
    DWORD* to = dest + static_cast<ptrdiff_t>(j) * destStride;
    for (int i = 0; i < columns; ++i) to[i] = KeyedTexel(from[i]);
  }
}

void ConvertColorKeyInPlace(DWORD* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  // One pointer, one pass: the compiler turns this into vector compares and blends.
  const ptrdiff_t count = static_cast<ptrdiff_t>(width) * height;
  for (ptrdiff_t i = 0; i < count; ++i) pixels[i] = KeyedTexel(pixels[i]);
}

void FillTextureWithKey(IDirect3DTexture9* texture, int width, int height) {
  if (!texture || width <= 0 || height <= 0) return;
  int pitch = 0;
  DWORD* texels = LockTexels(texture, width, height, &pitch);
  if (!texels) return;
  for (int j = 0; j < height; ++j) std::fill_n(texels + static_cast<ptrdiff_t>(j) * pitch, width, ColorKey);
  texture->UnlockRect(0);
}

void TransferTextSurface(const TextSurface& surface, IDirect3DTexture9* texture, int columns, int rows,
                         int stride) {
  if (!texture || !surface.bits || stride < 0) return;
  int pitch = 0;
  DWORD* texels = LockTexels(texture, surface.width, surface.height, &pitch);
  if (!texels) return;
  // The lock succeeded over the surface's size, so clipping to the surface keeps both sides in bounds.
  columns = std::min(columns, surface.width);
  rows = std::min(rows, surface.height);
  if (rows > 0 && columns > 0) {  // the last word read must lie in the surface
    long long lastRowEnd = static_cast<long long>(rows - 1) * stride + columns;
    long long words = static_cast<long long>(surface.width) * surface.height;
    if (lastRowEnd > words) rows = static_cast<int>((words - columns) / stride) + 1;
  }
  ApplyColorKey(surface.bits, stride, texels, pitch, columns, rows);
  texture->UnlockRect(0);
}

void TransferTextSurface(const TextSurface& surface, IDirect3DTexture9* texture) {
  TransferTextSurface(surface, texture, surface.width, surface.height, surface.width);
}

void TransferTextSurface(const TextSurface& surface, IDirect3DTexture9* texture, const TextExtent& extent) {
  TransferTextSurface(surface, texture, extent.cx, extent.cy, surface.width);
}
