// Device states: the documented defaults, the setters' checks, and state blocks.
#include "d3d9/tests/test_window.h"

namespace tw::test {
namespace {

using StateTest = DeviceTest;

// The value starts as a marker, so a getter that reports success without writing is caught by the
// caller's comparison. EXPECT is used because gtest's ASSERT macros need a function that returns
// void.
DWORD Render(IDirect3DDevice9* d, D3DRENDERSTATETYPE s) {
  DWORD v = 0xDEADBEEF;
  EXPECT_EQ(d->GetRenderState(s, &v), D3D_OK);
  return v;
}
// Starts from the same marker as Render, so an unwritten value can't pass for a default of 0.
DWORD Stage(IDirect3DDevice9* d, DWORD stage, D3DTEXTURESTAGESTATETYPE s) {
  DWORD v = 0xDEADBEEF;
  EXPECT_EQ(d->GetTextureStageState(stage, s, &v), D3D_OK);
  return v;
}
DWORD Sampler(IDirect3DDevice9* d, DWORD sampler, D3DSAMPLERSTATETYPE s) {
  DWORD v = 0xDEADBEEF;
  EXPECT_EQ(d->GetSamplerState(sampler, s, &v), D3D_OK);
  return v;
}

// Everything is read from a device on which nothing has been set yet. Sized is called without a
// depth format, which is what makes D3DZB_FALSE the right default for ZENABLE; with an automatic
// depth buffer it would be D3DZB_TRUE.
TEST_F(StateTest, DefaultsAreThePlatformsDocumentedOnes) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  // Values are compared as raw DWORDs, so float states such as FOGEND are listed by their bit
  // patterns.
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } render[] = {
      {D3DRS_ZENABLE, D3DZB_FALSE},  // no automatic depth buffer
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
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_FOGEND, 0x3F800000},  // 1.0f
      {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_CLIPPING, TRUE},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
      {D3DRS_CLIPPLANEENABLE, 0},
      {D3DRS_POINTSIZE_MAX, 0x42800000},  // 64.0f
      {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_SCISSORTESTENABLE, FALSE},
      {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
      {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
      {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
  };
  for (const auto& r : render) EXPECT_EQ(Render(device_, r.state), r.value) << "render state " << r.state;

  // Stage 0 is the only one enabled by default, so its two operations are checked apart and the
  // loop skips them for s = 0. The arguments are the same on all eight stages.
  EXPECT_EQ(Stage(device_, 0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
  EXPECT_EQ(Stage(device_, 0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
  for (DWORD s = 0; s < 8; ++s) {
    SCOPED_TRACE(s);
    if (s > 0) {
      EXPECT_EQ(Stage(device_, s, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
      EXPECT_EQ(Stage(device_, s, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));
    }
    EXPECT_EQ(Stage(device_, s, D3DTSS_COLORARG1), DWORD(D3DTA_TEXTURE));
    EXPECT_EQ(Stage(device_, s, D3DTSS_COLORARG2), DWORD(D3DTA_CURRENT));
    EXPECT_EQ(Stage(device_, s, D3DTSS_ALPHAARG1), DWORD(D3DTA_TEXTURE));
    EXPECT_EQ(Stage(device_, s, D3DTSS_ALPHAARG2), DWORD(D3DTA_CURRENT));
    // Each stage defaults to the texture coordinate set of its own number, so the expected value
    // is s and not a constant.
    EXPECT_EQ(Stage(device_, s, D3DTSS_TEXCOORDINDEX), s);
    EXPECT_EQ(Stage(device_, s, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_DISABLE));
    EXPECT_EQ(Stage(device_, s, D3DTSS_RESULTARG), DWORD(D3DTA_CURRENT));
  }
  // Samplers run from 0 to 15; SettersRefuseUnknownStates checks that 16 is refused.
  for (DWORD s = 0; s < 16; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Sampler(device_, s, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(Sampler(device_, s, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(Sampler(device_, s, D3DSAMP_ADDRESSW), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(Sampler(device_, s, D3DSAMP_BORDERCOLOR), 0u);
    EXPECT_EQ(Sampler(device_, s, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_POINT));
    EXPECT_EQ(Sampler(device_, s, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
    EXPECT_EQ(Sampler(device_, s, D3DSAMP_MIPFILTER), DWORD(D3DTEXF_NONE));
    EXPECT_EQ(Sampler(device_, s, D3DSAMP_MAXANISOTROPY), 1u);
  }
  // fvf and the texture pointer below start as non-zero dummies, so the zero and the null must
  // have been written by the getters.
  DWORD fvf = 1;
  ASSERT_EQ(device_->GetFVF(&fvf), D3D_OK);
  EXPECT_EQ(fvf, 0u);
  IDirect3DBaseTexture9* texture = reinterpret_cast<IDirect3DBaseTexture9*>(1);
  ASSERT_EQ(device_->GetTexture(0, &texture), D3D_OK);
  EXPECT_EQ(texture, nullptr);
}

// Each refusal uses a number outside the enumeration or just past the last valid index: render
// states begin at 7, stage state 12 lies in a gap, sampler states end at 13, stages at 7 and
// samplers at 15.
TEST_F(StateTest, SettersRefuseUnknownStates) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATETYPE(1), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATETYPE(300), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(12), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetSamplerState(16, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetSamplerState(0, D3DSAMPLERSTATETYPE(14), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
  // A null shader is a valid request that selects the fixed-function pipeline, so it must not be
  // refused like an unknown state.
  EXPECT_EQ(device_->SetPixelShader(nullptr), D3D_OK);
  EXPECT_EQ(device_->SetVertexShader(nullptr), D3D_OK);
  EXPECT_EQ(device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), D3D_OK);
  EXPECT_EQ(Render(device_, D3DRS_FILLMODE), DWORD(D3DFILL_WIREFRAME));
  // The viewport starts at 8 and is 9 wide, so it ends at 17, one column past the buffer. With the
  // width of 8 set below it ends at exactly 16 and is accepted.
  D3DVIEWPORT9 vp = {8, 8, 9, 8, 0.f, 1.f};
  EXPECT_EQ(device_->SetViewport(&vp), D3DERR_INVALIDCALL);  // past the 16 x 16 back buffer
  vp.Width = 8;
  EXPECT_EQ(device_->SetViewport(&vp), D3D_OK);
}

// The atlas font's pattern: two blocks recorded from one list; capture the caller's values into
// one, apply the other, apply the first back.
TEST_F(StateTest, RecordedBlocksKeepOnlyTheirStates) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  IDirect3DTexture9* atlas = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &atlas, nullptr), D3D_OK);
  IDirect3DStateBlock9* blocks[2] = {};
  // Both blocks record the same five states, so they start out equal. They differ only after
  // Capture refreshes the first.
  for (IDirect3DStateBlock9*& block : blocks) {
    ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
    // A second Begin is refused without ending the recording in progress: the setters after it
    // still land in the block.
    EXPECT_EQ(device_->BeginStateBlock(), D3DERR_INVALIDCALL);
    device_->SetTexture(0, atlas);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAREF, 8);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    ASSERT_EQ(device_->EndStateBlock(&block), D3D_OK);
    ASSERT_NE(block, nullptr);
  }
  // EndStateBlock needs an open recording, and the loop has closed both.
  IDirect3DStateBlock9* extra = nullptr;
  EXPECT_EQ(device_->EndStateBlock(&extra), D3DERR_INVALIDCALL);
  // Recording left the device as it was.
  EXPECT_EQ(Render(device_, D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(Render(device_, D3DRS_ALPHAREF), 0u);
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  // The program's count reaches 0 but the blocks' hold keeps the object alive, so applying a block
  // later can still bind it and atlas stays valid for the pointer comparison.
  EXPECT_EQ(atlas->Release(), 0u);  // the blocks hold it

  // The caller's own values, one inside the list and one outside it.
  device_->SetRenderState(D3DRS_ALPHAREF, 100);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  // Capture rereads only the states the block recorded, replacing their values with the device's
  // present ones: ALPHAREF goes from 8 to 100, MINFILTER from POINT to LINEAR, the texture from
  // atlas to null. It must come before the other block's Apply, which overwrites these on the
  // device.
  ASSERT_EQ(blocks[0]->Capture(), D3D_OK);
  ASSERT_EQ(blocks[1]->Apply(), D3D_OK);
  EXPECT_EQ(Render(device_, D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(Render(device_, D3DRS_ALPHAREF), 8u);
  EXPECT_EQ(Stage(device_, 0, D3DTSS_ALPHAOP), DWORD(D3DTOP_MODULATE));
  EXPECT_EQ(Sampler(device_, 0, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
  EXPECT_EQ(Render(device_, D3DRS_FILLMODE), DWORD(D3DFILL_WIREFRAME));  // not recorded, not touched
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(atlas));
  // GetTexture added a reference for the caller, which has to be given back or the atlas would
  // outlive the blocks and keep the device from reaching 0 in TearDown.
  bound->Release();

  // Changed between Capture and Apply, so its survival below shows that applying the block leaves
  // states outside its list alone.
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);  // outside the list
  // Brings back what Capture saved, including states the caller never set: blending off, stage 0
  // alpha SELECTARG1 and no texture.
  ASSERT_EQ(blocks[0]->Apply(), D3D_OK);
  EXPECT_EQ(Render(device_, D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(Render(device_, D3DRS_ALPHAREF), 100u);
  EXPECT_EQ(Stage(device_, 0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
  EXPECT_EQ(Sampler(device_, 0, D3DSAMP_MINFILTER), DWORD(D3DTEXF_LINEAR));
  EXPECT_EQ(Sampler(device_, 0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);

  EXPECT_EQ(blocks[0]->Release(), 0u);
  EXPECT_EQ(blocks[1]->Release(), 0u);
}

// CreateStateBlock takes its values at creation, with no recording and no Capture call, so changes
// made after it are undone by Apply.
TEST_F(StateTest, CreatedBlockCapturesEverything) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetFVF(0x144);
  IDirect3DStateBlock9* all = nullptr;
  ASSERT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  // TEXTUREFACTOR was not set before the block was made, so its return to 0xFFFFFFFF shows that
  // untouched defaults are captured too.
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80808080);
  // 0x44 lacks the TEX1 bit of 0x144, so the two formats can be told apart after Apply.
  device_->SetFVF(0x44);
  ASSERT_EQ(all->Apply(), D3D_OK);
  EXPECT_EQ(Render(device_, D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
  EXPECT_EQ(Render(device_, D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  DWORD fvf = 0;
  device_->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0x144u);
  all->Release();
}

}  // namespace
}  // namespace tw::test
