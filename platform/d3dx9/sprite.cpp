#include "d3dx9/sprite.h"

#include <algorithm>
#include <cstring>

#include "d3dx9/trace_format.h"
#include "runtime/allocation.h"
#include "runtime/faults.h"
#include "runtime/trace.h"

const IID IID_ID3DXSprite = {0xba0b762d, 0x7d28, 0x43ec, {0xb9, 0xdc, 0x2f, 0x84, 0x44, 0x3b, 0x06, 0x14}};

namespace tw::d3dx {
namespace {

// One vertex of a batch: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct SpriteVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(SpriteVertex) == 28);
constexpr DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

const d3d::ComClass kSpriteClass("ID3DXSprite", {&IID_ID3DXSprite});

void Identity(D3DXMATRIX* m) {
  *m = D3DXMATRIX();
  m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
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

HRESULT Sprite::BeginBatch(DWORD flags) {
  if (begun_) return D3DERR_INVALIDCALL;
  // World-space sprites need the device's transforms, which this device does not run for sprites.
  if (flags & (D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_BILLBOARD)) return D3DERR_INVALIDCALL;
  if (!(flags & D3DXSPRITE_DONOTSAVESTATE)) saver_.Save(device_);
  flags_ = flags;
  begun_ = true;
  return S_OK;
}

HRESULT Sprite::Queue(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                      const D3DXVECTOR3* position, D3DCOLOR color) {
  if (!begun_ || !texture) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return D3DERR_INVALIDCALL;
  RECT source = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  if (sourceRect) source = *sourceRect;
  const float width = static_cast<float>(source.right - source.left);
  const float height = static_cast<float>(source.bottom - source.top);
  const float cx = center ? center->x : 0.0f, cy = center ? center->y : 0.0f, cz = center ? center->z : 0.0f;
  const float px = position ? position->x : 0.0f, py = position ? position->y : 0.0f;
  const float pz = position ? position->z : 0.0f;
  Quad quad;
  quad.texture = texture;
  quad.z = pz - cz;
  quad.u0 = source.left / static_cast<float>(desc.Width);
  quad.v0 = source.top / static_cast<float>(desc.Height);
  quad.u1 = source.right / static_cast<float>(desc.Width);
  quad.v1 = source.bottom / static_cast<float>(desc.Height);
  quad.color = color;
  quad.textureRank = 0;
  // The sprite transform applies now: a later SetTransform does not move this quad.
  const D3DXMATRIX& m = transform_;
  const float left = px - cx, top = py - cy;
  const float cornerX[4] = {left, left + width, left, left + width};
  const float cornerY[4] = {top, top, top + height, top + height};
  for (int i = 0; i < 4; ++i) {
    quad.x[i] = cornerX[i] * m._11 + cornerY[i] * m._21 + quad.z * m._31 + m._41;
    quad.y[i] = cornerX[i] * m._12 + cornerY[i] * m._22 + quad.z * m._32 + m._42;
  }
  quads_.push_back(quad);
  if (!(flags_ & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE)) texture->AddRef();
  return S_OK;
}

void Sprite::SetBatchStates() {
  IDirect3DDevice9* d = device_;
  if (!(flags_ & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) {
    const bool blend = (flags_ & D3DXSPRITE_ALPHABLEND) != 0;
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, blend ? TRUE : FALSE);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_ALPHAREF, 0);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                  D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
    d->SetRenderState(D3DRS_CLIPPING, TRUE);
    d->SetRenderState(D3DRS_CLIPPLANEENABLE, FALSE);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_WRAP0, 0);
    d->SetRenderState(D3DRS_SRGBWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_ENABLEADAPTIVETESSELLATION, FALSE);
  }
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
  d->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
  d->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, 0);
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
  // Textures are ranked by their first quad, so the order is the same in every run.
  if (flags_ & D3DXSPRITE_SORT_TEXTURE) {
    std::vector<IDirect3DTexture9*> seen;
    for (Quad& q : quads_) {
      auto it = std::find(seen.begin(), seen.end(), q.texture);
      q.textureRank = static_cast<int>(it - seen.begin());
      if (it == seen.end()) seen.push_back(q.texture);
    }
  }
  if (flags_ & (D3DXSPRITE_SORT_DEPTH_FRONTTOBACK | D3DXSPRITE_SORT_DEPTH_BACKTOFRONT)) {
    const bool frontToBack = (flags_ & D3DXSPRITE_SORT_DEPTH_FRONTTOBACK) != 0;
    std::stable_sort(quads_.begin(), quads_.end(), [&](const Quad& a, const Quad& b) {
      if (a.z != b.z) return frontToBack ? a.z < b.z : a.z > b.z;
      return a.textureRank < b.textureRank;
    });
  } else if (flags_ & D3DXSPRITE_SORT_TEXTURE) {
    std::stable_sort(quads_.begin(), quads_.end(),
                     [](const Quad& a, const Quad& b) { return a.textureRank < b.textureRank; });
  }
  SetBatchStates();
  // Runs of quads with the same texture go out in one call: two triangles a quad.
  size_t first = 0;
  while (first < quads_.size()) {
    size_t last = first;
    while (last < quads_.size() && quads_[last].texture == quads_[first].texture) ++last;
    vertices_.resize((last - first) * 6 * sizeof(SpriteVertex));
    auto* out = reinterpret_cast<SpriteVertex*>(vertices_.data());
    for (size_t i = first; i < last; ++i) {
      const Quad& q = quads_[i];
      auto corner = [&](int i, float u, float v) {
        return SpriteVertex{q.x[i] - 0.5f, q.y[i] - 0.5f, q.z, 1.0f, q.color, u, v};
      };
      const SpriteVertex tl = corner(0, q.u0, q.v0), tr = corner(1, q.u1, q.v0);
      const SpriteVertex bl = corner(2, q.u0, q.v1), br = corner(3, q.u1, q.v1);
      *out++ = tl;
      *out++ = tr;
      *out++ = bl;
      *out++ = tr;
      *out++ = br;
      *out++ = bl;
    }
    device_->SetTexture(0, quads_[first].texture);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>((last - first) * 2), vertices_.data(),
                             sizeof(SpriteVertex));
    quadsDrawn_ += last - first;
    first = last;
  }
  device_->SetTexture(0, nullptr);
  ReleaseQueued();
}

HRESULT Sprite::EndBatch() {
  if (!begun_) return D3DERR_INVALIDCALL;
  HRESULT hr = FlushBatch();
  if (saver_.Saved()) saver_.Restore();
  begun_ = false;
  return hr;
}

void Sprite::ReleaseQueued() {
  if (!(flags_ & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE))
    for (Quad& q : quads_) q.texture->Release();
  quads_.clear();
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
