// Device: drawing. Arguments are checked against what is bound (stream 0, the index buffer, the
// FVF) before anything is read; a draw outside BeginScene/EndScene fails as on the platform.
#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d9/device.h"
#include "d3d9/device_caps.h"
#include "d3d9/index_buffer.h"
#include "d3d9/texture.h"
#include "d3d9/vertex_buffer.h"
#include "d3d9/vertex_format.h"
#include "runtime/allocation.h"
#include "runtime/counters.h"
#include "runtime/trace.h"

namespace tw::d3d {
namespace {

// A state value as one of the rasterizer's enums, or `fallback` when it is outside [lo, hi].
template <class E>
E Pick(DWORD value, DWORD lo, DWORD hi, E fallback) {
  return value >= lo && value <= hi ? static_cast<E>(value) : fallback;
}

raster::TextureFilter Filter(DWORD value) {
  if (value == D3DTEXF_PYRAMIDALQUAD || value == D3DTEXF_GAUSSIANQUAD) return raster::TextureFilter::Linear;
  return Pick(value, D3DTEXF_NONE, D3DTEXF_ANISOTROPIC, raster::TextureFilter::Point);
}

// Operations the rasterizer lacks (past D3DTOP_BLENDCURRENTALPHA) combine as SELECTARG1.
raster::TextureOp Op(DWORD value) {
  if (value > D3DTOP_BLENDCURRENTALPHA && value <= D3DTOP_LERP) return raster::TextureOp::SelectArg1;
  return Pick(value, D3DTOP_DISABLE, D3DTOP_BLENDCURRENTALPHA, raster::TextureOp::Disable);
}

int64_t VerticesFor(D3DPRIMITIVETYPE type, UINT primitives) {
  int64_t n = primitives;
  switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: return n + 2;
    default: return -1;
  }
}

// Whole vertices of `size` bytes, `stride` apart, that `bytes` bytes hold.
int64_t VerticesIn(int64_t bytes, UINT stride, UINT size) {
  if (bytes < int64_t(size)) return 0;
  return (bytes - size) / stride + 1;
}

bool ReadsTexture(raster::TextureOp op, uint32_t arg1, uint32_t arg2) {
  using raster::TextureOp;
  if (op == TextureOp::Disable) return false;
  auto isTexture = [](uint32_t arg) { return (arg & raster::TextureArg::SelectMask) == raster::TextureArg::Texture; };
  if (op == TextureOp::BlendTextureAlpha || op == TextureOp::BlendTextureAlphaPM) return true;
  if (op == TextureOp::SelectArg1) return isTexture(arg1);
  if (op == TextureOp::SelectArg2) return isTexture(arg2);
  return isTexture(arg1) || isTexture(arg2);
}

// Texels a shaded pixel samples: for each enabled stage with a texture that its operations read,
// one texel when point sampled, four when filtered.
int TexelsPerPixel(const raster::PipelineState& p) {
  int texels = 0;
  for (int i = 0; i < 2; ++i) {
    const raster::StageState& st = p.stages[i];
    if (st.colorOp == raster::TextureOp::Disable) break;
    if (!p.textures[i]) continue;
    if (!ReadsTexture(st.colorOp, st.colorArg1, st.colorArg2) && !ReadsTexture(st.alphaOp, st.alphaArg1, st.alphaArg2))
      continue;
    const raster::SamplerState& sm = p.samplers[i];
    const bool filtered = sm.magFilter != raster::TextureFilter::Point && sm.magFilter != raster::TextureFilter::None;
    texels += filtered ? 4 : 1;
  }
  return texels;
}

struct IndexRange {
  uint32_t lo, hi;
};

template <class Index>
IndexRange RangeOf(const Index* indices, size_t count) {
  Index lo = std::numeric_limits<Index>::max(), hi = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // 16-bit indices eight at a time: with the top bit flipped, unsigned order is the signed order
  // that SSE2's 16-bit minimum and maximum compare by.
  if constexpr (sizeof(Index) == 2) {
    if (count >= 8) {
      const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
      __m128i least = _mm_set1_epi16(0x7FFF), greatest = flip;
      for (; i + 8 <= count; i += 8) {
        const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), flip);
        least = _mm_min_epi16(least, x);
        greatest = _mm_max_epi16(greatest, x);
      }
      alignas(16) uint16_t l[8], g[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(l), _mm_xor_si128(least, flip));
      _mm_store_si128(reinterpret_cast<__m128i*>(g), _mm_xor_si128(greatest, flip));
      for (int k = 0; k < 8; ++k) {
        lo = std::min<Index>(lo, l[k]);
        hi = std::max<Index>(hi, g[k]);
      }
    }
  }
#endif
  for (; i < count; ++i) {
    lo = std::min(lo, indices[i]);
    hi = std::max(hi, indices[i]);
  }
  return {lo, hi};
}

}  // namespace

void Device::CountDraw(UINT primitives, int64_t vertices, uint64_t shadedBefore, uint64_t writtenBefore) {
  counters::Counters& c = counters::Current();
  const uint64_t shaded = raster_.PixelsShaded() - shadedBefore;
  ++c.draws;
  c.primitives += primitives;
  c.vertices += uint64_t(vertices);
  c.pixelsShaded += shaded;
  c.pixelsWritten += raster_.PixelsWritten() - writtenBefore;
  c.texelsFetched += shaded * uint64_t(TexelsPerPixel(pipeline_));
}

void Device::UpdatePipeline() {
  if (viewportDirty_) {
    raster_.SetViewport(DrawRect());
    viewportDirty_ = false;
  }
  if (!pipelineDirty_) return;
  const DWORD* rs = state_.render;
  raster::PipelineState& p = pipeline_;
  p.fill = Pick(rs[D3DRS_FILLMODE], D3DFILL_POINT, D3DFILL_SOLID, raster::FillMode::Solid);
  p.shade = Pick(rs[D3DRS_SHADEMODE], D3DSHADE_FLAT, D3DSHADE_PHONG, raster::ShadeMode::Gouraud);
  p.cull = Pick(rs[D3DRS_CULLMODE], D3DCULL_NONE, D3DCULL_CCW, raster::CullMode::CCW);
  p.lastPixel = rs[D3DRS_LASTPIXEL] != FALSE;
  p.zEnable = HasDepthBuffer() && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  p.zWrite = rs[D3DRS_ZWRITEENABLE] != FALSE;
  p.zFunc = Pick(rs[D3DRS_ZFUNC], D3DCMP_NEVER, D3DCMP_ALWAYS, raster::CompareFunc::LessEqual);
  p.alphaTest = rs[D3DRS_ALPHATESTENABLE] != FALSE;
  p.alphaFunc = Pick(rs[D3DRS_ALPHAFUNC], D3DCMP_NEVER, D3DCMP_ALWAYS, raster::CompareFunc::Always);
  p.alphaRef = uint8_t(rs[D3DRS_ALPHAREF] & 0xFF);
  p.blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
  p.srcBlend = Pick(rs[D3DRS_SRCBLEND], D3DBLEND_ZERO, D3DBLEND_INVBLENDFACTOR, raster::Blend::One);
  p.dstBlend = Pick(rs[D3DRS_DESTBLEND], D3DBLEND_ZERO, D3DBLEND_INVBLENDFACTOR, raster::Blend::Zero);
  p.blendOp = Pick(rs[D3DRS_BLENDOP], D3DBLENDOP_ADD, D3DBLENDOP_MAX, raster::BlendOp::Add);
  p.blendFactor = rs[D3DRS_BLENDFACTOR];
  p.colorWriteMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
  p.textureFactor = rs[D3DRS_TEXTUREFACTOR];
  p.specularEnable = rs[D3DRS_SPECULARENABLE] != FALSE;
  for (int i = 0; i < 2; ++i) {
    const DWORD* ts = state_.stage[i];
    raster::StageState& st = p.stages[i];
    st.colorOp = Op(ts[D3DTSS_COLOROP]);
    st.alphaOp = Op(ts[D3DTSS_ALPHAOP]);
    st.colorArg1 = ts[D3DTSS_COLORARG1] & 0x3F;
    st.colorArg2 = ts[D3DTSS_COLORARG2] & 0x3F;
    st.alphaArg1 = ts[D3DTSS_ALPHAARG1] & 0x3F;
    st.alphaArg2 = ts[D3DTSS_ALPHAARG2] & 0x3F;
    st.constant = ts[D3DTSS_CONSTANT];
    const DWORD* ss = state_.sampler[i];
    raster::SamplerState& sm = p.samplers[i];
    sm.addressU = Pick(ss[D3DSAMP_ADDRESSU], D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE, raster::TextureAddress::Wrap);
    sm.addressV = Pick(ss[D3DSAMP_ADDRESSV], D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE, raster::TextureAddress::Wrap);
    sm.borderColor = ss[D3DSAMP_BORDERCOLOR];
    sm.minFilter = Filter(ss[D3DSAMP_MINFILTER]);
    sm.magFilter = Filter(ss[D3DSAMP_MAGFILTER]);
    sm.mipFilter = Filter(ss[D3DSAMP_MIPFILTER]);
    if (state_.textures[i]) {
      levels_[i] = state_.textures[i]->Level0();
      p.textures[i] = &levels_[i];
    } else {
      p.textures[i] = nullptr;
    }
  }
  raster_.SetState(p);
  pipelineDirty_ = false;
}

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertexData, UINT stride,
                     int64_t available, int64_t firstVertex, const void* indexData, bool indices32, UINT minIndex,
                     UINT numVertices) {
  if (!inScene_ || primitiveCount == 0 || primitiveCount > kMaxPrimitiveCount)
    return D3DERR_INVALIDCALL;
  int64_t count = VerticesFor(type, primitiveCount);
  VertexFormat format;
  if (count < 0 || !VertexFormat::Decode(state_.fvf, &format) || stride < format.Size()) return D3DERR_INVALIDCALL;
  const auto topology = static_cast<raster::Topology>(type);

  if (!indexData) {
    if (firstVertex < 0 || firstVertex + count > available) return D3DERR_INVALIDCALL;
    vertices_.resize(size_t(count));
    VertexBounds box;
    format.Convert(vertexData + size_t(firstVertex) * stride, stride, UINT(count), state_, vertices_.data(), &box);
    UpdatePipeline();
    MaterializeForDraw(topology, box, vertices_.size());
    const uint64_t shaded = raster_.PixelsShaded(), written = raster_.PixelsWritten();
    raster_.Draw(topology, vertices_.data(), int(count));
    CountDraw(primitiveCount, count, shaded, written);
    return D3D_OK;
  }

  // The declared range must lie in the vertex data, and so must every vertex the indices name.
  if (numVertices == 0 || firstVertex + minIndex < 0 || firstVertex + minIndex + numVertices > available)
    return D3DERR_INVALIDCALL;
  const IndexRange range = indices32 ? RangeOf(static_cast<const uint32_t*>(indexData), size_t(count))
                                     : RangeOf(static_cast<const uint16_t*>(indexData), size_t(count));
  const uint32_t lo = range.lo, hi = range.hi;
  if (firstVertex + lo < 0 || firstVertex + hi >= available) return D3DERR_INVALIDCALL;
  // Indices that start above 0 are rebased onto the first vertex used; others are read as given.
  const void* rebased = indexData;
  bool rebased32 = indices32;
  if (lo > 0) {
    indices_.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i)
      indices_[size_t(i)] =
          (indices32 ? static_cast<const uint32_t*>(indexData)[i] : static_cast<const uint16_t*>(indexData)[i]) - lo;
    rebased = indices_.data();
    rebased32 = true;
  }
  const UINT used = hi - lo + 1;
  vertices_.resize(used);
  VertexBounds box;
  format.Convert(vertexData + size_t(firstVertex + lo) * stride, stride, used, state_, vertices_.data(), &box);
  UpdatePipeline();
  MaterializeForDraw(topology, box, vertices_.size());
  const uint64_t shaded = raster_.PixelsShaded(), written = raster_.PixelsWritten();
  raster_.DrawIndexed(topology, vertices_.data(), int(used), rebased, rebased32, int(count));
  CountDraw(primitiveCount, used, shaded, written);
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  trace::Call call("IDirect3DDevice9::DrawPrimitive");
  call.Arg(int64_t(type)).Arg(int64_t(startVertex)).Arg(int64_t(primitiveCount));
  const StreamSource& s = state_.streams[0];
  if (!s.buffer || s.stride == 0) return call.Result(D3DERR_INVALIDCALL);
  int64_t bytes = int64_t(s.buffer->Size()) - s.offset;
  VertexFormat format;
  if (bytes <= 0 || !VertexFormat::Decode(state_.fvf, &format)) return call.Result(D3DERR_INVALIDCALL);
  return allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY), [&] {
    return call.Result(Draw(type, primitiveCount, s.buffer->Data() + s.offset, s.stride,
                            VerticesIn(bytes, s.stride, format.Size()), startVertex, nullptr, false, 0, 0));
  });
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                     UINT numVertices, UINT startIndex, UINT primitiveCount) {
  trace::Call call("IDirect3DDevice9::DrawIndexedPrimitive");
  call.Arg(int64_t(type)).Arg(int64_t(baseVertexIndex)).Arg(int64_t(minVertexIndex)).Arg(int64_t(numVertices))
      .Arg(int64_t(startIndex)).Arg(int64_t(primitiveCount));
  const StreamSource& s = state_.streams[0];
  IndexBuffer* ib = state_.indices;
  if (!s.buffer || s.stride == 0 || !ib) return call.Result(D3DERR_INVALIDCALL);
  int64_t bytes = int64_t(s.buffer->Size()) - s.offset;
  VertexFormat format;
  int64_t count = VerticesFor(type, primitiveCount);
  if (bytes <= 0 || count < 0 || !VertexFormat::Decode(state_.fvf, &format)) return call.Result(D3DERR_INVALIDCALL);
  if (int64_t(startIndex) + count > int64_t(ib->Size() / ib->IndexSize())) return call.Result(D3DERR_INVALIDCALL);
  return allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY), [&] {
    return call.Result(Draw(type, primitiveCount, s.buffer->Data() + s.offset, s.stride,
                            VerticesIn(bytes, s.stride, format.Size()), baseVertexIndex,
                            ib->Data() + size_t(startIndex) * ib->IndexSize(), ib->Is32Bit(), minVertexIndex,
                            numVertices));
  });
}

// After a draw from program memory, stream 0 is unbound, as the platform documents.
HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                UINT vertexStride) {
  trace::Call call("IDirect3DDevice9::DrawPrimitiveUP");
  call.Arg(int64_t(type)).Arg(int64_t(primitiveCount)).Arg(vertexData ? "data" : "NULL").Arg(int64_t(vertexStride));
  int64_t count = VerticesFor(type, primitiveCount);
  if (!vertexData || count < 0) return call.Result(D3DERR_INVALIDCALL);
  HRESULT hr = allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY), [&] {
    return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertexData), vertexStride, count, 0, nullptr, false,
                0, 0);
  });
  if (SUCCEEDED(hr)) ApplyStreamSource(0, nullptr, 0, 0);
  return call.Result(hr);
}

// The program's vertex data holds the vertices 0 to minVertexIndex + numVertices - 1; an index
// past them fails. Stream 0 and the index buffer are unbound afterwards.
HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                       UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                       const void* vertexData, UINT vertexStride) {
  trace::Call call("IDirect3DDevice9::DrawIndexedPrimitiveUP");
  call.Arg(int64_t(type)).Arg(int64_t(minVertexIndex)).Arg(int64_t(numVertices)).Arg(int64_t(primitiveCount))
      .Arg(indexData ? "data" : "NULL").Arg(int64_t(indexFormat)).Arg(vertexData ? "data" : "NULL")
      .Arg(int64_t(vertexStride));
  if (!indexData || !vertexData || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
    return call.Result(D3DERR_INVALIDCALL);
  HRESULT hr = allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY), [&] {
    return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertexData), vertexStride,
                int64_t(minVertexIndex) + numVertices, 0, indexData, indexFormat == D3DFMT_INDEX32, minVertexIndex,
                numVertices);
  });
  if (SUCCEEDED(hr)) {
    ApplyStreamSource(0, nullptr, 0, 0);
    ApplyIndices(nullptr);
  }
  return call.Result(hr);
}

}  // namespace tw::d3d
