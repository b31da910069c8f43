#include "d3dx9/sprite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3dx9/draw_text_cache.h"
#include "d3dx9/trace_format.h"
#include "runtime/allocation.h"
#include "runtime/faults.h"
#include "runtime/trace.h"

const IID IID_ID3DXSprite = {0xba0b762d, 0x7d28, 0x43ec, {0xb9, 0xdc, 0x2f, 0x84, 0x44, 0x3b, 0x06, 0x14}};

namespace tw::d3dx {
namespace {

constexpr DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Quads of one draw: their vertices must be named by 16-bit indices.
constexpr size_t kQuadsPerDraw = 65536 / 4;

const d3d::ComClass kSpriteClass("ID3DXSprite", {&IID_ID3DXSprite});

void Identity(D3DXMATRIX* m) {
  *m = D3DXMATRIX();
  m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
}

bool IsIdentity(const D3DXMATRIX& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
  return true;
}

}  // namespace

Sprite::Sprite(IDirect3DDevice9* device) : ComObject(kSpriteClass, device), device_(device) { Identity(&transform_); }

Sprite::~Sprite() {
  if (begun_ && saver_.Saved()) saver_.Restore();
  ReleaseQueued();
}

HRESULT Sprite::GetDevice(IDirect3DDevice9** device) {
  trace::Call call("ID3DXSprite::GetDevice");
  if (!device) return call.Result(D3DERR_INVALIDCALL);
  device_->AddRef();
  *device = device_;
  return call.Result(S_OK);
}

HRESULT Sprite::GetTransform(D3DXMATRIX* transform) {
  trace::Call call("ID3DXSprite::GetTransform");
  if (!transform) return call.Result(D3DERR_INVALIDCALL);
  *transform = transform_;
  return call.Result(S_OK);
}

HRESULT Sprite::SetTransform(const D3DXMATRIX* transform) {
  trace::Call call("ID3DXSprite::SetTransform");
  if (!transform) return call.Result(D3DERR_INVALIDCALL);
  // Quads queued before the change keep the transform they were drawn with.
  transform_ = *transform;
  identity_ = IsIdentity(transform_);
  return call.Result(S_OK);
}

HRESULT Sprite::Begin(DWORD flags) {
  trace::Call call("ID3DXSprite::Begin");
  call.Arg(HexArg(flags));
  return allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY), [&] { return call.Result(BeginBatch(flags)); });
}

HRESULT Sprite::Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                     const D3DXVECTOR3* position, D3DCOLOR color) {
  trace::Call call("ID3DXSprite::Draw");
  if (call.Writes())
    call.Arg(static_cast<const void*>(texture)).Arg(RectArg(sourceRect)).Arg(VectorArg(center))
        .Arg(VectorArg(position)).Arg(HexArg(color));
  return allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY),
                                   [&] { return call.Result(Queue(texture, sourceRect, center, position, color)); });
}

HRESULT Sprite::QueueOrFail(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                            const D3DXVECTOR3* position, D3DCOLOR color) {
  try {
    return Queue(texture, sourceRect, center, position, color);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT Sprite::Flush() {
  trace::Call call("ID3DXSprite::Flush");
  return call.Result(FlushBatch());
}

HRESULT Sprite::End() {
  trace::Call call("ID3DXSprite::End");
  return call.Result(EndBatch());
}

HRESULT Sprite::OnLostDevice() {
  trace::Call call("ID3DXSprite::OnLostDevice");
  // The sprite holds no default-pool resources; a batch in progress is dropped.
  if (begun_) {
    ReleaseQueued();
    saver_.Discard();
    begun_ = false;
  }
  return call.Result(S_OK);
}

HRESULT Sprite::OnResetDevice() {
  trace::Call call("ID3DXSprite::OnResetDevice");
  return call.Result(S_OK);
}

HRESULT Sprite::BeginBatch(DWORD flags, bool unseen) {
  if (begun_) return D3DERR_INVALIDCALL;
  sparing_ = unseen;
  // World-space sprites need the device's transforms, which this device does not run for sprites.
  if (flags & (D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_BILLBOARD)) return D3DERR_INVALIDCALL;
  if (!(flags & D3DXSPRITE_DONOTSAVESTATE)) saver_.Save(device_, unseen);
  flags_ = flags;
  begun_ = true;
  return S_OK;
}

// The four vertices of a quad under the identity with finite corners (PlaceQuad's first form):
// the corners' coordinates and texture coordinates as vectors, each lane the same operations on the
// same values as PlaceQuad's scalar form: (left, top, left + width, top + height) less a half, and
// (source.left, .top, .right, .bottom) over the texture's size. Each vertex is two stores that
// overlap on its rhw: (x, y, z, 1) and (1, colour, u, v).
#if defined(__SSE2__)
[[gnu::always_inline]] inline void Sprite::PlaceAsIs(Vertex* out, const RECT& source, float left, float top, float z,
                                                    D3DCOLOR color) const {
  const float width = static_cast<float>(source.right - source.left);
  const float height = static_cast<float>(source.bottom - source.top);
  const __m128 corners = _mm_sub_ps(_mm_add_ps(_mm_setr_ps(left, top, left, top), _mm_setr_ps(0, 0, width, height)),
                                    _mm_set1_ps(0.5f));
  const __m128 uv = _mm_div_ps(_mm_cvtepi32_ps(_mm_setr_epi32(source.left, source.top, source.right, source.bottom)),
                               _mm_setr_ps(textureWidth_, textureHeight_, textureWidth_, textureHeight_));
  const __m128 depth = _mm_setr_ps(z, 1.0f, z, 1.0f);
  const __m128 tint = _mm_setr_ps(1.0f, std::bit_cast<float>(color), 1.0f, std::bit_cast<float>(color));
  float* v = &out[0].x;
  static_assert(offsetof(Vertex, color) == 16 && sizeof(Vertex) == 28);
  _mm_storeu_ps(v + 0, _mm_shuffle_ps(corners, depth, _MM_SHUFFLE(1, 0, 1, 0)));
  _mm_storeu_ps(v + 3, _mm_shuffle_ps(tint, uv, _MM_SHUFFLE(1, 0, 1, 0)));
  _mm_storeu_ps(v + 7, _mm_shuffle_ps(corners, depth, _MM_SHUFFLE(1, 0, 1, 2)));
  _mm_storeu_ps(v + 10, _mm_shuffle_ps(tint, uv, _MM_SHUFFLE(1, 2, 1, 0)));
  _mm_storeu_ps(v + 14, _mm_shuffle_ps(corners, depth, _MM_SHUFFLE(1, 0, 3, 0)));
  _mm_storeu_ps(v + 17, _mm_shuffle_ps(tint, uv, _MM_SHUFFLE(3, 0, 1, 0)));
  _mm_storeu_ps(v + 21, _mm_shuffle_ps(corners, depth, _MM_SHUFFLE(1, 0, 3, 2)));
  _mm_storeu_ps(v + 24, _mm_shuffle_ps(tint, uv, _MM_SHUFFLE(3, 2, 1, 0)));
}
#endif

// The four vertices of the quad of `source` texels with its top left corner at (left, top) before
// the sprite transform, at depth z.
inline void Sprite::PlaceQuad(Vertex* out, const RECT& source, float left, float top, float z,
                              D3DCOLOR color) const {
  // The identity's product adds only zeros to finite corners: the corners themselves, up to the
  // sign of a zero, which the half-pixel shift takes away. (x - x is 0 for a finite x, NaN else.)
  const bool asPlaced = identity_ && (left - left) + (top - top) + (z - z) == 0.0f;
#if defined(__SSE2__)
  if (asPlaced) return PlaceAsIs(out, source, left, top, z, color);
#endif
  const float width = static_cast<float>(source.right - source.left);
  const float height = static_cast<float>(source.bottom - source.top);
  const float u0 = source.left / textureWidth_, v0 = source.top / textureHeight_;
  const float u1 = source.right / textureWidth_, v1 = source.bottom / textureHeight_;
  float x[4] = {left, left + width, left, left + width};
  float y[4] = {top, top, top + height, top + height};
  if (!asPlaced) {
    const D3DXMATRIX& m = transform_;
    for (int i = 0; i < 4; ++i) {
      const float cornerX = x[i], cornerY = y[i];
      x[i] = cornerX * m._11 + cornerY * m._21 + z * m._31 + m._41;
      y[i] = cornerX * m._12 + cornerY * m._22 + z * m._32 + m._42;
    }
  }
  out[0] = {x[0] - 0.5f, y[0] - 0.5f, z, 1.0f, color, u0, v0};
  out[1] = {x[1] - 0.5f, y[1] - 0.5f, z, 1.0f, color, u1, v0};
  out[2] = {x[2] - 0.5f, y[2] - 0.5f, z, 1.0f, color, u0, v1};
  out[3] = {x[3] - 0.5f, y[3] - 0.5f, z, 1.0f, color, u1, v1};
}

// Room first, so that nothing after it throws: the queue grows by one quad or not at all. Returns
// the quad's first vertex.
[[gnu::always_inline]] inline Sprite::Vertex* Sprite::PushQuad(IDirect3DTexture9* texture, float z) {
  const size_t first = 4 * quads_.size();  // this quad's vertices in queued_
  if (quads_.size() == quads_.capacity() || first + 4 > queued_.size()) MakeRoom();
  int rank = 0;
  if (flags_ & D3DXSPRITE_SORT_TEXTURE)
    rank = !quads_.empty() && quads_.back().texture == texture ? quads_.back().textureRank : Rank(texture);
  quads_.push_back({texture, z, rank});
  if (!(flags_ & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE)) {
    if (sizedCounted_) sizedCounted_->AddRefProgram();
    else texture->AddRef();
  }
  return &queued_[first];
}

HRESULT Sprite::Queue(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                      const D3DXVECTOR3* position, D3DCOLOR color) {
  if (!begun_ || !texture) return D3DERR_INVALIDCALL;
  if (texture != sizedTexture_ && !SizeTexture(texture)) return D3DERR_INVALIDCALL;
  RECT source = {0, 0, static_cast<LONG>(textureWidth_), static_cast<LONG>(textureHeight_)};
  if (sourceRect) source = *sourceRect;
  const float cx = center ? center->x : 0.0f, cy = center ? center->y : 0.0f, cz = center ? center->z : 0.0f;
  const float px = position ? position->x : 0.0f, py = position ? position->y : 0.0f;
  const float pz = position ? position->z : 0.0f;
  const float z = pz - cz;
  // The sprite transform applies now: a later SetTransform does not move this quad.
  PlaceQuad(PushQuad(texture, z), source, px - cx, py - cy, z, color);
  return S_OK;
}

// Without a centre, x - 0 is x and 0 - 0 is 0: the quads Queue places, one after another.
HRESULT Sprite::QueueGlyphs(IDirect3DTexture9* texture, std::span<const PlacedGlyph> glyphs, D3DCOLOR color) {
  if (!begun_ || !texture) return D3DERR_INVALIDCALL;
  if (texture != sizedTexture_ && !SizeTexture(texture)) return D3DERR_INVALIDCALL;
  for (const PlacedGlyph& glyph : glyphs) {
    const float x = static_cast<float>(glyph.x), y = static_cast<float>(glyph.y);
#if defined(__SSE2__)
    if (identity_) {  // corners of whole pixels at depth 0: finite
      PlaceAsIs(PushQuad(texture, 0.0f), glyph.source, x, y, 0.0f, color);
      continue;
    }
#endif
    PlaceQuad(PushQuad(texture, 0.0f), glyph.source, x, y, 0.0f, color);
  }
  return S_OK;
}

std::vector<uint32_t> Sprite::QueuedVertexWords() const {
  std::vector<uint32_t> words(4 * quads_.size() * sizeof(Vertex) / sizeof(uint32_t));
  if (!words.empty()) std::memcpy(words.data(), queued_.data(), words.size() * sizeof(uint32_t));
  return words;
}

bool Sprite::SizeTexture(IDirect3DTexture9* texture) {
  D3DSURFACE_DESC desc{};
  if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return false;
  sizedTexture_ = texture;
  sizedCounted_ = dynamic_cast<CountedTexture*>(texture);
  textureWidth_ = static_cast<float>(desc.Width);
  textureHeight_ = static_cast<float>(desc.Height);
  return true;
}

void Sprite::MakeRoom() {
  if (quads_.size() == quads_.capacity()) quads_.reserve(std::max<size_t>(64, 2 * quads_.capacity()));
  if (4 * quads_.size() + 4 > queued_.size()) queued_.resize(std::max<size_t>(256, 2 * queued_.size()));
}

// Textures are ranked by their first quad, so the order is the same in every run.
int Sprite::Rank(IDirect3DTexture9* texture) {
  auto it = std::find(ranked_.begin(), ranked_.end(), texture);
  const int rank = static_cast<int>(it - ranked_.begin());
  if (it == ranked_.end()) ranked_.push_back(texture);
  if (!quads_.empty() && rank < quads_.back().textureRank) ranksInOrder_ = false;
  return rank;
}

void Sprite::SetBatchStates() {
  IDirect3DDevice9* d = device_;
  const bool sparing = sparing_ && saver_.Saved();
  // In the order of DeviceStateSaver's lists.
  using Saver = DeviceStateSaver;
  if (!(flags_ & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) {
    const DWORD blend = (flags_ & D3DXSPRITE_ALPHABLEND) ? TRUE : FALSE;
    const DWORD render[] = {
        blend, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, FALSE, blend, D3DCMP_GREATER, 0,
        D3DCULL_NONE, D3DFILL_SOLID, D3DSHADE_GOURAUD, FALSE, FALSE, FALSE, FALSE, FALSE,
        D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA,
        TRUE, FALSE, D3DMCS_COLOR1, D3DVBF_DISABLE, FALSE, 0, FALSE, FALSE,
    };
    static_assert(std::size(render) == Saver::kRenderStates.size());
    if (sparing)
      for (size_t i = 0; i < std::size(render); ++i) saver_.SetRenderState(i, render[i]);
    else
      for (size_t i = 0; i < std::size(render); ++i) d->SetRenderState(Saver::kRenderStates[i], render[i]);
  }
  static constexpr DWORD kStage[] = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,   D3DTOP_MODULATE, D3DTA_TEXTURE,
                                     D3DTA_DIFFUSE,   0,             D3DTTFF_DISABLE, D3DTOP_DISABLE,  D3DTOP_DISABLE};
  static_assert(std::size(kStage) == Saver::kStageStates.size());
  if (sparing)
    for (size_t i = 0; i < std::size(kStage); ++i) saver_.SetStageState(i, kStage[i]);
  else
    for (size_t i = 0; i < std::size(kStage); ++i)
      d->SetTextureStageState(Saver::kStageStates[i].first, Saver::kStageStates[i].second, kStage[i]);
  static constexpr DWORD kSampler[] = {D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, D3DTEXF_LINEAR,
                                       D3DTEXF_LINEAR,    0,                 0,              0};
  static_assert(std::size(kSampler) == Saver::kSamplerStates.size());
  if (sparing)
    for (size_t i = 0; i < std::size(kSampler); ++i) saver_.SetSamplerState(i, kSampler[i]);
  else
    for (size_t i = 0; i < std::size(kSampler); ++i) d->SetSamplerState(0, Saver::kSamplerStates[i], kSampler[i]);
  d->SetFVF(kSpriteFvf);
}

// Memory that runs out drops the quads not yet drawn: the batch is empty afterwards either way.
HRESULT Sprite::FlushBatch() {
  if (!begun_) return D3DERR_INVALIDCALL;
  if (quads_.empty()) return S_OK;
  try {
    DrawQueued();
  } catch (const std::bad_alloc&) {
    trace::NoteOnCall("out of memory");
    device_->SetTexture(0, nullptr);
    ReleaseQueued();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void Sprite::DrawQueued() {
  SortQueued();
  SetBatchStates();
  // Runs of quads with the same texture go out in one indexed call: two triangles a quad.
  size_t first = 0;
  while (first < quads_.size()) {
    size_t last = first;
    while (last < quads_.size() && last - first < kQuadsPerDraw && quads_[last].texture == quads_[first].texture)
      ++last;
    DrawRun(first, last);
    first = last;
  }
  device_->SetTexture(0, nullptr);
  ReleaseQueued();
}

// Puts the queue in the order the batch's sort flags ask for, quads with equal keys in the order
// they were queued. A queue already in order stays as it is.
void Sprite::SortQueued() {
  auto reorder = [&](auto before) {
    order_.resize(quads_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return before(quads_[a], quads_[b]); });
    sortedQuads_.resize(quads_.size());
    sortedVertices_.resize(queued_.size());  // as long as the queue's, which it replaces
    for (size_t i = 0; i < order_.size(); ++i) {
      sortedQuads_[i] = quads_[order_[i]];
      std::copy_n(&queued_[4 * order_[i]], 4, &sortedVertices_[4 * i]);
    }
    quads_.swap(sortedQuads_);
    queued_.swap(sortedVertices_);
  };
  if (flags_ & (D3DXSPRITE_SORT_DEPTH_FRONTTOBACK | D3DXSPRITE_SORT_DEPTH_BACKTOFRONT)) {
    const bool frontToBack = (flags_ & D3DXSPRITE_SORT_DEPTH_FRONTTOBACK) != 0;
    auto before = [frontToBack](const Quad& a, const Quad& b) {
      if (a.z != b.z) return frontToBack ? a.z < b.z : a.z > b.z;
      return a.textureRank < b.textureRank;
    };
    if (!std::is_sorted(quads_.begin(), quads_.end(), before)) reorder(before);
  } else if ((flags_ & D3DXSPRITE_SORT_TEXTURE) && !ranksInOrder_) {
    reorder([](const Quad& a, const Quad& b) { return a.textureRank < b.textureRank; });
  }
}

// Quads [first, last) of the queue, all of one texture, as one draw of 4 vertices and 6 indices a
// quad (top-left, top-right, bottom-left; top-right, bottom-right, bottom-left).
void Sprite::DrawRun(size_t first, size_t last) {
  static_assert(sizeof(Vertex) == 28);
  const size_t quads = last - first;
  if (indices_.size() < quads * 6) {
    const size_t from = indices_.size() / 6;
    indices_.resize(quads * 6);
    for (size_t k = from; k < quads; ++k) {
      const uint16_t v = static_cast<uint16_t>(4 * k);
      const uint16_t pattern[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3),
                                   uint16_t(v + 2)};
      std::memcpy(&indices_[6 * k], pattern, sizeof pattern);
    }
  }
  device_->SetTexture(0, quads_[first].texture);
  device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(quads * 4), static_cast<UINT>(quads * 2),
                                  indices_.data(), D3DFMT_INDEX16, &queued_[4 * first], sizeof(Vertex));
  quadsDrawn_ += quads;
}

HRESULT Sprite::EndBatch() {
  if (!begun_) return D3DERR_INVALIDCALL;
  HRESULT hr = FlushBatch();
  if (saver_.Saved()) saver_.Restore();
  begun_ = false;
  return hr;
}

void Sprite::ReleaseQueued() {
  if (!(flags_ & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE)) {
    IDirect3DTexture9* last = nullptr;
    CountedTexture* counted = nullptr;
    for (Quad& q : quads_) {
      if (q.texture != last) counted = dynamic_cast<CountedTexture*>(last = q.texture);
      if (counted) counted->ReleaseProgram();
      else q.texture->Release();
    }
  }
  quads_.clear();
  ranked_.clear();
  ranksInOrder_ = true;
  sizedTexture_ = nullptr;
  sizedCounted_ = nullptr;
}

}  // namespace tw::d3dx

HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
  tw::trace::Call call("D3DXCreateSprite");
  call.Arg(static_cast<const void*>(device));
  if (!device || !sprite) return call.Result(D3DERR_INVALIDCALL);
  *sprite = nullptr;
  if (tw::faults::ShouldFail("D3DXCreateSprite")) return call.Result(E_OUTOFMEMORY);
  try {
    *sprite = new tw::d3dx::Sprite(device);
  } catch (const std::bad_alloc&) {
    call.Out("out of memory");
    return call.Result(E_OUTOFMEMORY);
  }
  HRESULT hr = call.Result(S_OK);
  call.Out(tw::trace::Name(*sprite));
  return hr;
}

// A pure helper on the caller's memory: traced without its result, which is the caller's own pointer.
D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* out) {
  tw::trace::Call call("D3DXMatrixIdentity");
  if (out) tw::d3dx::Identity(out);
  return out;
}
