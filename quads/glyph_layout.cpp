#include "quads/glyph_layout.h"

#include <cstring>

#include "quads/vertices.h"

namespace {

constexpr int kScreenGlyphGap = 2;  // pixels between glyph quads on screen
constexpr int kScreenRowGap = 4;    // extra pixels between rows on screen

enum class LayoutForm {
  Row,   // TextOutW; a line feed is a glyph like any other
  Grid,  // DrawTextW; a line feed starts a new row
};

// Replaces the texture by a new one of w x h. Returns whether it exists.
bool RebuildTexture(const GlyphTarget& target, int w, int h) {
  if (*target.texture) {
    (*target.texture)->Release();
    *target.texture = nullptr;
  }
  if (target.device == nullptr || w <= 0 || h <= 0) return false;
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(target.device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED, &texture, nullptr)))
    return false;
  *target.texture = texture;
  return texture != nullptr;
}

// Copies vertexCount vertices into the start of the vertex buffer.
HRESULT UploadVertices(IDirect3DVertexBuffer9* buffer, const TexturedVertex* vertices, UINT vertexCount) {
  if (buffer == nullptr) return E_FAIL;
  UINT bytes = vertexCount * sizeof(TexturedVertex);
  void* data = nullptr;
  if (FAILED(buffer->Lock(0, bytes, &data, 0)) || data == nullptr) return E_FAIL;
  if (bytes > 0) std::memcpy(data, vertices, bytes);
  buffer->Unlock();
  return S_OK;
}

HRESULT LayoutGlyphs(const GlyphTarget& target, const WCHAR* text, UINT* count, const SIZE& extent,
                     LayoutForm form) {
  const int w = extent.cx, h = extent.cy;
  bool haveTexture = RebuildTexture(target, w, h);
  RecreateTextSurfaceBitmap(target.surface, w, h);
  if (!haveTexture) return E_FAIL;
  // A surface that could not take the new size keeps its old section: it is not laid out from then.
  if (target.surface->width != w || target.surface->height != h || target.surface->bits == nullptr)
    return E_FAIL;

  HDC dc = target.surface->dc;
  RECT block = {0, 0, w, h};
  if (form == LayoutForm::Row)
    TextOutW(dc, 0, 0, text, static_cast<int>(wcslen(text)));
  else
    DrawTextW(dc, text, -1, &block, DT_NOPREFIX | DT_NOCLIP);
  TransferTextSurface(*target.surface, *target.texture, w, h, w);

  // A texture 1 texel wide or high would make a divisor of the coordinates zero: no quads then.
  if (w < 2 || h < 2) return E_FAIL;

  float x = TextOrigin.x, y = TextOrigin.y, tx = 0.0f, ty = 0.0f, u0 = 0.0f, v0 = 0.0f;
  const float du = static_cast<float>(w - 1), dv = static_cast<float>(h - 1);
  UINT n = 0;
  if (*count > GlyphBatchQuads) *count = GlyphBatchQuads;
  const UINT capacity = *count;
  TexturedVertex vertices[4 * GlyphBatchQuads] = {};

  // Characters past the batch's capacity of quads are not laid out.
  for (const WCHAR* p = text; *p != 0 && n < capacity; ++p) {
    if (form == LayoutForm::Grid && *p == u'\n') {
      LONG lineHeight = GlyphLineHeight(dc);
      x = TextOrigin.x;
      y = y + static_cast<float>(lineHeight) + kScreenRowGap;
      tx = 0.0f;
      ty = ty + static_cast<float>(lineHeight);
      u0 = 0.0f;
      v0 = ty / dv;
      continue;
    }
    const WCHAR one[2] = {*p, 0};
    SIZE g = {};
    if (form == LayoutForm::Row)
      MeasureGlyphRun(dc, one, &g);
    else
      MeasureGlyphBlock(dc, one, &g, BlockSpacing::Tight);
    float x2 = static_cast<float>(g.cx) + x;
    float y2 = static_cast<float>(g.cy) + y;
    float u1 = (static_cast<float>(g.cx) + tx) / du;
    float v1 = (static_cast<float>(g.cy) + ty) / dv;
    if (*p != u' ') {
      WriteQuad(&vertices[4 * n], x, y, x2, y2, u0, v0, u1, v1);
      ++n;
    }
    x = x2 + kScreenGlyphGap;
    tx = static_cast<float>(g.cx) + tx;
    u0 = tx / du;
  }
  *count = n;
  return UploadVertices(target.vertexBuffer, vertices, 4 * capacity);
}

}  // namespace

HRESULT LayoutGlyphRow(const GlyphTarget& target, const WCHAR* text, UINT* count, const SIZE& extent) {
  return LayoutGlyphs(target, text, count, extent, LayoutForm::Row);
}

HRESULT LayoutGlyphGrid(const GlyphTarget& target, const WCHAR* text, UINT* count, const SIZE& extent) {
  return LayoutGlyphs(target, text, count, extent, LayoutForm::Grid);
}

HRESULT LayoutGlyphPair(const GlyphTarget& target, const WCHAR* text, const SIZE& extent) {
  if (*target.texture == nullptr) return E_FAIL;
  TransferTextSurface(*target.surface, *target.texture, extent.cx, extent.cy, FixedSurfaceSize);

  const float scale = static_cast<float>(FixedSurfaceSize - 1);
  float x = TextOrigin.x, y = TextOrigin.y, tx = 0.0f, u0 = 0.0f, v0 = 0.0f;
  // Slots the string does not reach (a string of one character) stay zero: a quad of no area.
  TexturedVertex slots[4 * GlyphPairQuads] = {};
  UINT k = 0;
  for (const WCHAR* p = text; *p != 0; ++p) {
    const WCHAR one[2] = {*p, 0};
    SIZE g = {};
    MeasureGlyphRun(target.surface->dc, one, &g, RightBearing::PositiveOnly);
    float x2 = static_cast<float>(g.cx) + x;
    float y2 = static_cast<float>(g.cy) + y;
    float u1 = (static_cast<float>(g.cx) + tx) / scale;
    float v1 = static_cast<float>(g.cy) / scale;
    WriteQuad(&slots[k], x, y, x2, y2, u0, v0, u1, v1);
    x = x2;
    tx = tx + static_cast<float>(g.cx);
    u0 = tx / scale;
    k += 4;
    if (k > 4 * GlyphPairQuads - 1) break;
  }
  return UploadVertices(target.vertexBuffer, slots, 4 * GlyphPairQuads);
}

UINT CopyGlyphText(WCHAR (&buffer)[GlyphTextBufferSize], const WCHAR* text) {
  std::memset(buffer, 0, sizeof buffer);
  wcsncpy_s(buffer, text, _TRUNCATE);  // a text that does not fit is cut, never rejected
  return static_cast<UINT>(wcslen(buffer));
}
