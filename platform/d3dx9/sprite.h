// Sprite: ID3DXSprite on the device's public COM methods. Draw queues one textured quad; Flush and
// End draw the queue as pre-transformed (XYZRHW | DIFFUSE | TEX1) triangles at pixel positions,
// shifted by half a pixel so that texel centres land on pixel centres (one texel to one pixel).
//
// Begin sets the states a sprite batch needs (below) and, unless D3DXSPRITE_DONOTSAVESTATE, End puts
// back every state it set. D3DXSPRITE_DONOTMODIFY_RENDERSTATE leaves render states alone (the
// texture, vertex format, stage and sampler states are still set). Without D3DXSPRITE_ALPHABLEND
// blending and the alpha test are off, so texture alpha does not show.
#pragma once

#include <d3dx9.h>

#include <span>
#include <vector>

#include "d3d9/com_object.h"
#include "d3dx9/device_state_saver.h"

namespace tw::d3dx {

struct PlacedGlyph;

class Sprite final : public d3d::ComObject<ID3DXSprite> {
 public:
  explicit Sprite(IDirect3DDevice9* device);

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DXMATRIX* transform) override;
  HRESULT STDMETHODCALLTYPE SetTransform(const D3DXMATRIX* transform) override;
  HRESULT STDMETHODCALLTYPE Begin(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                                 const D3DXVECTOR3* position, D3DCOLOR color) override;
  HRESULT STDMETHODCALLTYPE Flush() override;
  HRESULT STDMETHODCALLTYPE End() override;
  HRESULT STDMETHODCALLTYPE OnLostDevice() override;
  HRESULT STDMETHODCALLTYPE OnResetDevice() override;

  // The untraced work behind the methods, for the font object's own batches. An `unseen` batch
  // has no other code touch the device between its Begin and End: states that already hold the
  // batch's values are neither set nor put back.
  HRESULT BeginBatch(DWORD flags, bool unseen = false);
  HRESULT Queue(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                const D3DXVECTOR3* position, D3DCOLOR color);
  // Queue for glyphs of one atlas page: for each, Queue(texture, &glyph.source, nullptr,
  // &D3DXVECTOR3(glyph.x, glyph.y, 0), color), the texture sized and the transform judged once.
  HRESULT QueueGlyphs(IDirect3DTexture9* texture, std::span<const PlacedGlyph> glyphs, D3DCOLOR color);
  // Queue as Draw reports it: E_OUTOFMEMORY when memory for the quad runs out; never throws.
  HRESULT QueueOrFail(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                      const D3DXVECTOR3* position, D3DCOLOR color);
  // E_OUTOFMEMORY, the batch emptied, when memory for its vertices runs out; these two never throw.
  HRESULT FlushBatch();
  HRESULT EndBatch();
  bool InBatch() const { return begun_; }

  // Quads drawn so far (for tests and benchmarks).
  uint64_t QuadsDrawn() const { return quadsDrawn_; }
  // The queued quads' vertices as the batch will draw them, seven 32-bit words each (for tests).
  std::vector<uint32_t> QueuedVertexWords() const;

 private:
  ~Sprite() override;

  // One vertex of a batch: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
  };
  // A queued quad; its four vertices are queued_[4 i] to queued_[4 i + 3] for the i-th quad.
  struct Quad {
    IDirect3DTexture9* texture;
    float z;
    int textureRank;  // with D3DXSPRITE_SORT_TEXTURE: the texture's place among the batch's textures
  };

  // Queue's rarer steps: the texture's level-0 size (false when it has none), room for a quad
  // more (throws std::bad_alloc), the texture's rank among the queued quads' textures (throws).
  bool SizeTexture(IDirect3DTexture9* texture);
  // Queue's steps: room for a quad more, which is then queued and its texture referenced (throws
  // std::bad_alloc, having queued nothing, when memory runs out), giving its first vertex; its
  // vertices (PlaceAsIs for the identity and finite corners only).
  Vertex* PushQuad(IDirect3DTexture9* texture, float z);
  void PlaceQuad(Vertex* out, const RECT& source, float left, float top, float z, D3DCOLOR color) const;
  void PlaceAsIs(Vertex* out, const RECT& source, float left, float top, float z, D3DCOLOR color) const;
  void MakeRoom();
  int Rank(IDirect3DTexture9* texture);
  void SetBatchStates();
  void DrawQueued();  // throws std::bad_alloc
  void SortQueued();  // throws std::bad_alloc
  void ReleaseQueued();
  void DrawRun(size_t first, size_t last);

  IDirect3DDevice9* device_;
  D3DXMATRIX transform_;
  bool identity_ = true;  // transform_ is the identity
  DWORD flags_ = 0;
  bool begun_ = false;
  bool sparing_ = false;  // the batch is unseen (BeginBatch)
  std::vector<Quad> quads_;
  // The queued quads' vertices as they are drawn, the first 4 quads_.size() of queued_ (grown,
  // never shrunk): corners top-left, top-right, bottom-left, bottom-right, transformed and shifted
  // by half a pixel.
  std::vector<Vertex> queued_;
  std::vector<IDirect3DTexture9*> ranked_;  // the batch's textures in the order of their first quads
  bool ranksInOrder_ = true;                // no queued quad's textureRank is below an earlier one's
  // The platform's own textures: the references the batch holds are counted without a traced call.
  using CountedTexture = d3d::ComObject<IDirect3DTexture9>;
  // The last texture queued in this batch and its level-0 size (a queued texture outlives the batch).
  IDirect3DTexture9* sizedTexture_ = nullptr;
  CountedTexture* sizedCounted_ = nullptr;
  float textureWidth_ = 0, textureHeight_ = 0;
  std::vector<size_t> order_;               // the order a sort puts the queue in
  std::vector<Quad> sortedQuads_;           // the queue in that order, swapped in for the queue
  std::vector<Vertex> sortedVertices_;
  std::vector<uint16_t> indices_;  // six a quad (two triangles over its four vertices), the same every batch
  DeviceStateSaver saver_;
  uint64_t quadsDrawn_ = 0;
};

}  // namespace tw::d3dx
