#include "d3d9/device_state.h"

#include <cstring>

namespace tw::d3d {
namespace {

DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

struct RenderDefault {
  D3DRENDERSTATETYPE type;
  DWORD value;
};

// Every render state the platform defines, with its documented initial value. D3DRS_ZENABLE is
// set from the depth buffer in Defaults.
const RenderDefault* RenderDefaults(int* count) {
  static const RenderDefault table[] = {
      {D3DRS_ZENABLE, D3DZB_FALSE},
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ALPHATESTENABLE, FALSE},
      {D3DRS_LASTPIXEL, TRUE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_DITHERENABLE, FALSE},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_SPECULARENABLE, FALSE},
      {D3DRS_FOGCOLOR, 0},
      {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
      {D3DRS_FOGSTART, FloatBits(0.f)},
      {D3DRS_FOGEND, FloatBits(1.f)},
      {D3DRS_FOGDENSITY, FloatBits(1.f)},
      {D3DRS_RANGEFOGENABLE, FALSE},
      {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_STENCILREF, 0},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_WRAP0, 0}, {D3DRS_WRAP1, 0}, {D3DRS_WRAP2, 0}, {D3DRS_WRAP3, 0},
      {D3DRS_WRAP4, 0}, {D3DRS_WRAP5, 0}, {D3DRS_WRAP6, 0}, {D3DRS_WRAP7, 0},
      {D3DRS_CLIPPING, TRUE},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_AMBIENT, 0},
      {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
      {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_LOCALVIEWER, TRUE},
      {D3DRS_NORMALIZENORMALS, FALSE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
      {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
      {D3DRS_CLIPPLANEENABLE, 0},
      {D3DRS_POINTSIZE, FloatBits(1.f)},
      {D3DRS_POINTSIZE_MIN, FloatBits(1.f)},
      {D3DRS_POINTSPRITEENABLE, FALSE},
      {D3DRS_POINTSCALEENABLE, FALSE},
      {D3DRS_POINTSCALE_A, FloatBits(1.f)},
      {D3DRS_POINTSCALE_B, FloatBits(0.f)},
      {D3DRS_POINTSCALE_C, FloatBits(0.f)},
      {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
      {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
      {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_DISCRETE},
      {D3DRS_DEBUGMONITORTOKEN, 0},
      {D3DRS_POINTSIZE_MAX, FloatBits(64.f)},
      {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_TWEENFACTOR, FloatBits(0.f)},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC},
      {D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR},
      {D3DRS_SCISSORTESTENABLE, FALSE},
      {D3DRS_SLOPESCALEDEPTHBIAS, 0},
      {D3DRS_ANTIALIASEDLINEENABLE, FALSE},
      {D3DRS_MINTESSELLATIONLEVEL, FloatBits(1.f)},
      {D3DRS_MAXTESSELLATIONLEVEL, FloatBits(1.f)},
      {D3DRS_ADAPTIVETESS_X, FloatBits(0.f)},
      {D3DRS_ADAPTIVETESS_Y, FloatBits(0.f)},
      {D3DRS_ADAPTIVETESS_Z, FloatBits(1.f)},
      {D3DRS_ADAPTIVETESS_W, FloatBits(0.f)},
      {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
      {D3DRS_TWOSIDEDSTENCILMODE, FALSE},
      {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
      {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_COLORWRITEENABLE1, 0xF},
      {D3DRS_COLORWRITEENABLE2, 0xF},
      {D3DRS_COLORWRITEENABLE3, 0xF},
      {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
      {D3DRS_SRGBWRITEENABLE, 0},
      {D3DRS_DEPTHBIAS, 0},
      {D3DRS_WRAP8, 0}, {D3DRS_WRAP9, 0}, {D3DRS_WRAP10, 0}, {D3DRS_WRAP11, 0},
      {D3DRS_WRAP12, 0}, {D3DRS_WRAP13, 0}, {D3DRS_WRAP14, 0}, {D3DRS_WRAP15, 0},
      {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
      {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
      {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
      {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
  };
  *count = int(sizeof table / sizeof table[0]);
  return table;
}

struct KnownRenderStates {
  bool known[DeviceState::kRenderStates] = {};
  KnownRenderStates() {
    int n;
    const RenderDefault* t = RenderDefaults(&n);
    for (int i = 0; i < n; ++i) known[t[i].type] = true;
  }
};

D3DMATRIX Identity() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.f;
  return m;
}

}  // namespace

DeviceState DeviceState::Defaults(bool depthBuffer, UINT targetWidth, UINT targetHeight) {
  DeviceState s;
  std::memset(s.render, 0, sizeof s.render);
  int n;
  const RenderDefault* t = RenderDefaults(&n);
  for (int i = 0; i < n; ++i) s.render[t[i].type] = t[i].value;
  s.render[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;

  std::memset(s.stage, 0, sizeof s.stage);
  for (int i = 0; i < kStages; ++i) {
    DWORD* st = s.stage[i];
    st[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    st[D3DTSS_TEXCOORDINDEX] = DWORD(i);
    st[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    st[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    st[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    st[D3DTSS_CONSTANT] = 0;
  }

  std::memset(s.sampler, 0, sizeof s.sampler);
  for (auto& sm : s.sampler) {
    sm[D3DSAMP_ADDRESSU] = sm[D3DSAMP_ADDRESSV] = sm[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    sm[D3DSAMP_BORDERCOLOR] = 0;
    sm[D3DSAMP_MAGFILTER] = sm[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sm[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    sm[D3DSAMP_MAXANISOTROPY] = 1;
  }

  for (auto& tex : s.textures) tex = nullptr;
  s.viewport = {0, 0, targetWidth, targetHeight, 0.f, 1.f};
  s.scissor = {0, 0, LONG(targetWidth), LONG(targetHeight)};
  for (auto& m : s.transforms) m = Identity();
  return s;
}

bool DeviceState::IsRenderState(DWORD type) {
  static const KnownRenderStates known;
  return type < DWORD(kRenderStates) && known.known[type];
}

bool DeviceState::IsStageState(DWORD type) {
  switch (type) {
    case D3DTSS_COLOROP: case D3DTSS_COLORARG1: case D3DTSS_COLORARG2: case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1: case D3DTSS_ALPHAARG2: case D3DTSS_BUMPENVMAT00: case D3DTSS_BUMPENVMAT01:
    case D3DTSS_BUMPENVMAT10: case D3DTSS_BUMPENVMAT11: case D3DTSS_TEXCOORDINDEX:
    case D3DTSS_BUMPENVLSCALE: case D3DTSS_BUMPENVLOFFSET: case D3DTSS_TEXTURETRANSFORMFLAGS:
    case D3DTSS_COLORARG0: case D3DTSS_ALPHAARG0: case D3DTSS_RESULTARG: case D3DTSS_CONSTANT:
      return true;
    default:
      return false;
  }
}

bool DeviceState::IsSamplerState(DWORD type) { return type >= D3DSAMP_ADDRESSU && type <= D3DSAMP_DMAPOFFSET; }

int DeviceState::TransformSlot(D3DTRANSFORMSTATETYPE type) {
  if (type == D3DTS_VIEW) return 0;
  if (type == D3DTS_PROJECTION) return 1;
  if (type == D3DTS_WORLD) return 2;
  if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7) return 3 + (type - D3DTS_TEXTURE0);
  return -1;
}

bool DeviceState::IsVertexRenderState(DWORD type) {
  switch (type) {
    case D3DRS_CULLMODE: case D3DRS_FOGENABLE: case D3DRS_FOGCOLOR: case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGSTART: case D3DRS_FOGEND: case D3DRS_FOGDENSITY: case D3DRS_RANGEFOGENABLE:
    case D3DRS_AMBIENT: case D3DRS_COLORVERTEX: case D3DRS_FOGVERTEXMODE: case D3DRS_CLIPPING:
    case D3DRS_LIGHTING: case D3DRS_NORMALIZENORMALS: case D3DRS_LOCALVIEWER:
    case D3DRS_EMISSIVEMATERIALSOURCE: case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_DIFFUSEMATERIALSOURCE: case D3DRS_SPECULARMATERIALSOURCE: case D3DRS_VERTEXBLEND:
    case D3DRS_CLIPPLANEENABLE: case D3DRS_POINTSIZE: case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSPRITEENABLE: case D3DRS_POINTSCALEENABLE: case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B: case D3DRS_POINTSCALE_C: case D3DRS_MULTISAMPLEANTIALIAS:
    case D3DRS_MULTISAMPLEMASK: case D3DRS_PATCHEDGESTYLE: case D3DRS_POINTSIZE_MAX:
    case D3DRS_INDEXEDVERTEXBLENDENABLE: case D3DRS_TWEENFACTOR: case D3DRS_POSITIONDEGREE:
    case D3DRS_NORMALDEGREE: case D3DRS_MINTESSELLATIONLEVEL: case D3DRS_MAXTESSELLATIONLEVEL:
    case D3DRS_ADAPTIVETESS_X: case D3DRS_ADAPTIVETESS_Y: case D3DRS_ADAPTIVETESS_Z:
    case D3DRS_ADAPTIVETESS_W: case D3DRS_ENABLEADAPTIVETESSELLATION:
      return true;
    default:
      return false;
  }
}

}  // namespace tw::d3d
