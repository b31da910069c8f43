/*
 * Turns vertices of a flexible vertex format into the rasterizer's fixed vertex record. Decode
 * walks the format bits once and notes the byte offset of each part that matters; Convert then
 * uses those offsets for a whole draw. Pre-transformed vertices take a copy loop specialised for
 * the parts present, while the others are transformed, mapped to the viewport and, if asked,
 * coloured by the lighting states. Both routes also return the box of the resulting positions, so
 * a caller needs no second pass for it.
 */
#include "d3d9/vertex_format.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d9/device_state.h"
#include "d3d9/raster/color_math.h"

namespace tw::d3d {
namespace {

// Copies the bytes because the program chooses the stride and start, so a float may sit at an
// unaligned address.
float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

uint32_t ReadWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// a x b for row-vector matrices.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Widens `box` to the vertex's position (a NaN coordinate takes no part).
void Include(const raster::Vertex& v, VertexBounds* box) {
  // The order of the arguments matters: std::min and std::max return the first when the comparison
  // is false, as it is for NaN, so the box keeps its value.
  box->left = std::min(box->left, v.x);
  box->top = std::min(box->top, v.y);
  box->right = std::max(box->right, v.x);
  box->bottom = std::max(box->bottom, v.y);
}

uint32_t SaturatedAdd(uint32_t a, uint32_t b) {
  // Each channel is clamped by itself, so nothing carries into its neighbour: 0xC0 + 0x60 is 0x120
  // and becomes 0xFF.
  return raster::PerChannel(a, b, [](uint32_t x, uint32_t y) { return x + y > 255 ? 255u : x + y; });
}

// Pre-transformed vertices with the parts that `Diffuse`, `Specular` and `Texcoord` say are
// present, and the box of their positions. x, y, z and rhw move as one block of four floats, and
// the box is kept in the same lanes: lane by lane, _mm_min_ps(p, least) is (p < least ? p : least)
// and _mm_max_ps(p, greatest) is (p > greatest ? p : greatest), as std::min(least, p) and
// std::max(greatest, p) are, so a NaN coordinate leaves the box as it was.
template <bool Diffuse, bool Specular, bool Texcoord>
void CopyPreTransformed(const uint8_t* data, UINT stride, UINT count, int diffuse, int specular, int texcoord,
                        raster::Vertex* out, VertexBounds* bounds) {
#if defined(__SSE2__)
  // Starting from the infinities lets the first vertex replace them, and with a count of 0 leaves
  // the same empty box as a default VertexBounds.
  __m128 least = _mm_set1_ps(HUGE_VALF), greatest = _mm_set1_ps(-HUGE_VALF);
  for (UINT i = 0; i < count; ++i, data += stride) {
    raster::Vertex& v = out[i];
    const __m128 position = _mm_loadu_ps(reinterpret_cast<const float*>(data));
    // One store fills x, y, z and rhw, which therefore have to be adjacent and in this order in
    // raster::Vertex.
    _mm_storeu_ps(&v.x, position);
    least = _mm_min_ps(position, least);
    greatest = _mm_max_ps(position, greatest);
    // The flags are template constants, so the choice is settled at compile time and an absent
    // part's offset of -1 is not used.
    v.diffuse = Diffuse ? ReadWord(data + diffuse) : 0xFFFFFFFFu;
    v.specular = Specular ? ReadWord(data + specular) : 0u;
    v.u = Texcoord ? ReadFloat(data + texcoord) : 0.f;
    v.v = Texcoord ? ReadFloat(data + texcoord + 4) : 0.f;
  }
  // The z and rhw lanes were carried along only because the block moves whole; the box takes lanes
  // 0 and 1.
  alignas(16) float lo[4], hi[4];
  _mm_store_ps(lo, least);
  _mm_store_ps(hi, greatest);
  *bounds = {lo[0], lo[1], hi[0], hi[1]};
#else
  VertexBounds box;
  for (UINT i = 0; i < count; ++i, data += stride) {
    raster::Vertex& v = out[i];
    v.x = ReadFloat(data);
    v.y = ReadFloat(data + 4);
    v.z = ReadFloat(data + 8);
    v.rhw = ReadFloat(data + 12);
    v.diffuse = Diffuse ? ReadWord(data + diffuse) : 0xFFFFFFFFu;
    v.specular = Specular ? ReadWord(data + specular) : 0u;
    v.u = Texcoord ? ReadFloat(data + texcoord) : 0.f;
    v.v = Texcoord ? ReadFloat(data + texcoord + 4) : 0.f;
    Include(v, &box);
  }
  *bounds = box;
#endif
}

#if defined(__SSE2__)
// CopyPreTransformed<true, false, true> for the layout x, y, z, rhw, diffuse, u, v (the sprite's
// and most pre-transformed text's): the 16 bytes from rhw on, (rhw, diffuse, u, v), become
// (diffuse, 0, u, v) in one shuffle and one mask. It reads the same bytes of each vertex.
void CopyPositionDiffuseTexcoord(const uint8_t* data, UINT stride, UINT count, raster::Vertex* out,
                                 VertexBounds* bounds) {
  // The second 16-byte store below writes diffuse, specular, u and v together, so a change to
  // raster::Vertex must fail here and not scramble the fields.
  static_assert(offsetof(raster::Vertex, diffuse) == 16 && offsetof(raster::Vertex, specular) == 20 &&
                offsetof(raster::Vertex, u) == 24 && offsetof(raster::Vertex, v) == 28 && sizeof(raster::Vertex) == 32);
  __m128 least = _mm_set1_ps(HUGE_VALF), greatest = _mm_set1_ps(-HUGE_VALF);
  const __m128i noSpecular = _mm_setr_epi32(-1, 0, -1, -1);
  for (UINT i = 0; i < count; ++i, data += stride) {
    float* v = &out[i].x;
    const __m128 position = _mm_loadu_ps(reinterpret_cast<const float*>(data));
    // Begins at rhw, byte 12, so that the load ends at byte 28, where this layout ends. Loading
    // from diffuse at byte 16 would reach byte 32, past the end of the last vertex.
    const __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 12));
    _mm_storeu_ps(v, position);
    // The shuffle swaps the two low lanes, giving (diffuse, rhw, u, v), and the mask then zeroes
    // the rhw lane, which lands in specular.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + 4),
                     _mm_and_si128(_mm_shuffle_epi32(rest, _MM_SHUFFLE(3, 2, 0, 1)), noSpecular));
    least = _mm_min_ps(position, least);
    greatest = _mm_max_ps(position, greatest);
  }
  alignas(16) float lo[4], hi[4];
  _mm_store_ps(lo, least);
  _mm_store_ps(hi, greatest);
  *bounds = {lo[0], lo[1], hi[0], hi[1]};
}
#endif

}  // namespace

// Fills a local copy and assigns it only on success, so a rejected format leaves *out untouched.
// For example, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 puts diffuse at 16, the texture
// coordinates at 20 and the size at 28.
bool VertexFormat::Decode(DWORD fvf, VertexFormat* out) {
  VertexFormat f;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; f.rhw_ = true; break;
    case D3DFVF_XYZW: offset = 16; break;
    // Each blend weight adds 4 bytes to the 12 of the position, up to 12 + 20 = 32 for five; they
    // only push the later parts back.
    case D3DFVF_XYZB1: offset = 16; break;
    case D3DFVF_XYZB2: offset = 20; break;
    case D3DFVF_XYZB3: offset = 24; break;
    case D3DFVF_XYZB4: offset = 28; break;
    case D3DFVF_XYZB5: offset = 32; break;
    default: return false;
  }
  // The upper 16 bits are all accepted because they hold the two-bit size codes of the eight
  // possible coordinate sets.
  constexpr DWORD kKnown = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                           D3DFVF_TEXCOUNT_MASK | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR | 0xFFFF0000u;
  if (fvf & ~kKnown) return false;
  // These steps must follow the order in which an FVF vertex stores its parts, since each offset
  // is the sum of what came before.
  if (fvf & D3DFVF_NORMAL) offset += 12;
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) { f.diffuse_ = int(offset); offset += 4; }
  if (fvf & D3DFVF_SPECULAR) { f.specular_ = int(offset); offset += 4; }
  UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The field can hold up to 15, and a set index above 7 would shift the size code by 32 or more.
  if (sets > D3DDP_MAXTEXCOORD) return false;
  for (UINT i = 0; i < sets; ++i) {
    static const UINT kFloats[4] = {2, 3, 4, 1};  // D3DFVF_TEXTUREFORMAT2, 3, 4, 1
    UINT floats = kFloats[(fvf >> (16 + 2 * i)) & 3];
    // Later sets are not read by Convert, but they still count towards the vertex size.
    if (i == 0) f.texcoord_ = int(offset);
    offset += 4 * floats;
  }
  f.size_ = offset;
  *out = f;
  return true;
}

void VertexFormat::Convert(const uint8_t* data, UINT stride, UINT count, const DeviceState& state,
                           raster::Vertex* out, VertexBounds* bounds) const {
  if (rhw_) {
    using Copy = void (*)(const uint8_t*, UINT, UINT, int, int, int, raster::Vertex*, VertexBounds*);
    static constexpr Copy kCopies[8] = {
        CopyPreTransformed<false, false, false>, CopyPreTransformed<false, false, true>,
        CopyPreTransformed<false, true, false>,  CopyPreTransformed<false, true, true>,
        CopyPreTransformed<true, false, false>,  CopyPreTransformed<true, false, true>,
        CopyPreTransformed<true, true, false>,   CopyPreTransformed<true, true, true>,
    };
#if defined(__SSE2__)
    // The shortcut needs exactly these offsets; any other pre-transformed layout goes through the
    // table.
    if (diffuse_ == 16 && specular_ < 0 && texcoord_ == 20) {
      CopyPositionDiffuseTexcoord(data, stride, count, out, bounds);
      return;
    }
#endif
    // Forms the table index with diffuse as 4, specular as 2 and texture coordinates as 1, so the
    // order of kCopies must match: diffuse with coordinates gives 5, <true, false, true>.
    const int which = (diffuse_ >= 0) * 4 + (specular_ >= 0) * 2 + (texcoord_ >= 0);
    kCopies[which](data, stride, count, diffuse_, specular_, texcoord_, out, bounds);
    return;
  }
  // transforms: 0 view, 1 projection, 2 world
  const D3DMATRIX m = Multiply(Multiply(state.transforms[2], state.transforms[0]), state.transforms[1]);
  const D3DVIEWPORT9& vp = state.viewport;
  const float halfW = vp.Width * 0.5f, halfH = vp.Height * 0.5f, left = float(vp.X), top = float(vp.Y);
  const float minZ = vp.MinZ, rangeZ = vp.MaxZ - vp.MinZ;
  const bool lit = state.render[D3DRS_LIGHTING] != FALSE;
  VertexBounds box;
  for (UINT i = 0; i < count; ++i, data += stride) {
    raster::Vertex& v = out[i];
    float x = ReadFloat(data), y = ReadFloat(data + 4), z = ReadFloat(data + 8);
    v.diffuse = diffuse_ >= 0 ? ReadWord(data + diffuse_) : 0xFFFFFFFFu;
    v.specular = specular_ >= 0 ? ReadWord(data + specular_) : 0u;
    v.u = texcoord_ >= 0 ? ReadFloat(data + texcoord_) : 0.f;
    v.v = texcoord_ >= 0 ? ReadFloat(data + texcoord_ + 4) : 0.f;
    // The position is a row vector with an implied w of 1, so the fourth matrix row is added as it
    // stands.
    float cx = x * m._11 + y * m._21 + z * m._31 + m._41;
    float cy = x * m._12 + y * m._22 + z * m._32 + m._42;
    float cz = x * m._13 + y * m._23 + z * m._33 + m._43;
    float cw = x * m._14 + y * m._24 + z * m._34 + m._44;
    // Keeps the division below from meeting zero or flipping signs; rhw is then at most about
    // 1,000,000.
    if (cw <= 1e-6f) cw = 1e-6f;
    float rhw = 1.f / cw;
    // Maps -1..1 onto the viewport, with y turned over as rows grow downwards. In a 640 x 480
    // viewport at the origin, 0.5 on both axes gives x = 1.5 * 320 = 480 and y = 0.5 * 240 = 120.
    v.x = left + (1.f + cx * rhw) * halfW;
    v.y = top + (1.f - cy * rhw) * halfH;
    v.z = minZ + cz * rhw * rangeZ;
    v.rhw = rhw;
    Include(v, &box);
    if (lit) {
      bool vertexColor = state.render[D3DRS_COLORVERTEX] != FALSE;
      // Yields 0, alpha included, for the material, for a colour the vertex lacks, and for any
      // source when D3DRS_COLORVERTEX is off.
      auto source = [&](DWORD which) -> uint32_t {
        if (!vertexColor) return 0;
        if (which == D3DMCS_COLOR1 && diffuse_ >= 0) return v.diffuse;
        if (which == D3DMCS_COLOR2 && specular_ >= 0) return v.specular;
        return 0;
      };
      uint32_t ambient = raster::Modulate(state.render[D3DRS_AMBIENT] | 0xFF000000u,
                                          source(state.render[D3DRS_AMBIENTMATERIALSOURCE]));
      uint32_t color = SaturatedAdd(ambient, source(state.render[D3DRS_EMISSIVEMATERIALSOURCE])) & 0x00FFFFFFu;
      // source() reads v.diffuse and v.specular, so both are overwritten only after the last
      // source has been taken.
      v.diffuse = color | (source(state.render[D3DRS_DIFFUSEMATERIALSOURCE]) & 0xFF000000u);
      v.specular = 0;
    }
  }
  *bounds = box;
}

}  // namespace tw::d3d
