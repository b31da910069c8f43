// Texture stages: ops, arguments, modifiers, the chain's end and the specular add.
#include <gtest/gtest.h>

#include <functional>

#include "d3d9/raster/tests/raster_fixture.h"

namespace tw::test {
namespace {

namespace TA = TextureArg;

// Channels run alpha, red, green, blue from the top byte. The three alphas differ (0x80, 0xFF,
// 0x40), so the top byte of a selected result shows which source it came from.
constexpr uint32_t kDiffuse = 0x80FF8040, kTexel = 0xFF804020, kFactor = 0x40102030;

// One row of the op table: `setup` edits a state that already holds the texture and factor, and
// `expected` is the single pixel that must come out of both passes.
struct Case {
  const char* name;
  std::function<void(PipelineState&)> setup;
  uint32_t expected;
};

// Takes each op next to its own two arguments, whereas StageState wants both ops first and then
// the four arguments. The constant is left at 0.
void Stage0(PipelineState& s, TextureOp color, uint32_t c1, uint32_t c2, TextureOp alpha, uint32_t a1, uint32_t a2) {
  s.stages[0] = StageState{color, alpha, c1, c2, a1, a2, 0};
}

// Draws one pixel per case, so the expected values can be worked out by hand. For "modulate",
// green is 0x40 * 0x80 / 255 = 32.1, giving 0x20. For "blend diffuse alpha", red is (128 * 128 +
// 16 * 127) / 255 = 72.2, giving 0x48.
TEST(TextureStages, OpsOverTheirArguments) {
  const Case cases[] = {
      {"modulate", [](PipelineState& s) { Stage0(s, TextureOp::Modulate, TA::Texture, TA::Diffuse, TextureOp::Modulate, TA::Texture, TA::Diffuse); }, 0x80802008},
      {"modulate current", [](PipelineState& s) { Stage0(s, TextureOp::Modulate, TA::Texture, TA::Current, TextureOp::SelectArg1, TA::Texture, TA::Current); }, 0xFF802008},
      {"select texture", [](PipelineState& s) { Stage0(s, TextureOp::SelectArg1, TA::Texture, TA::Diffuse, TextureOp::SelectArg1, TA::Texture, TA::Diffuse); }, kTexel},
      {"select arg2", [](PipelineState& s) { Stage0(s, TextureOp::SelectArg2, TA::Texture, TA::Diffuse, TextureOp::SelectArg2, TA::Texture, TA::Diffuse); }, kDiffuse},
      {"add saturates", [](PipelineState& s) { Stage0(s, TextureOp::Add, TA::Texture, TA::Diffuse, TextureOp::SelectArg1, TA::Texture, TA::Diffuse); }, 0xFFFFC060},
      {"subtract", [](PipelineState& s) { Stage0(s, TextureOp::Subtract, TA::Diffuse, TA::Texture, TextureOp::SelectArg1, TA::Diffuse, TA::Texture); }, 0x807F4020},
      {"stage 0 disabled", [](PipelineState& s) { s.stages[0].colorOp = TextureOp::Disable; }, kDiffuse},
      {"tfactor", [](PipelineState& s) { Stage0(s, TextureOp::SelectArg1, TA::TFactor, TA::Diffuse, TextureOp::SelectArg1, TA::TFactor, TA::Diffuse); }, kFactor},
      {"complement", [](PipelineState& s) { Stage0(s, TextureOp::SelectArg1, TA::Texture | TA::Complement, TA::Diffuse, TextureOp::SelectArg1, TA::Texture, TA::Diffuse); }, 0xFF7FBFDF},
      {"alpha replicate", [](PipelineState& s) { Stage0(s, TextureOp::SelectArg1, TA::Diffuse | TA::AlphaReplicate, TA::Texture, TextureOp::SelectArg1, TA::Diffuse, TA::Texture); }, 0x80808080},
      {"blend diffuse alpha", [](PipelineState& s) { Stage0(s, TextureOp::BlendDiffuseAlpha, TA::Texture, TA::TFactor, TextureOp::SelectArg1, TA::Texture, TA::Diffuse); }, 0xFF483028},
      {"stage 1 modulates tfactor",
       [](PipelineState& s) {
         Stage0(s, TextureOp::SelectArg1, TA::Texture, TA::Diffuse, TextureOp::SelectArg1, TA::Texture, TA::Diffuse);
         // Red is 0x80 * 0x10 / 255 = 8. Alpha selects CURRENT, so stage 0's 0xFF survives instead
         // of the factor's 0x40.
         s.stages[1] = StageState{TextureOp::Modulate, TextureOp::SelectArg1, TA::Current, TA::TFactor, TA::Current, TA::TFactor, 0};
       },
       0xFF080806},
      {"stage 1 disabled ends the chain",
       [](PipelineState& s) {
         Stage0(s, TextureOp::SelectArg1, TA::Texture, TA::Diffuse, TextureOp::SelectArg1, TA::Texture, TA::Diffuse);
         // The alpha op is left live on purpose: if a disabled colour op did not end the chain,
         // modulating by the factor would turn alpha into 0x40.
         s.stages[1] = StageState{TextureOp::Disable, TextureOp::Modulate, TA::Current, TA::TFactor, TA::Current, TA::TFactor, 0};
       },
       kTexel},
      {"no texture reads opaque white", [](PipelineState& s) { s.textures[0] = nullptr; }, 0xFFFF8040},
  };
  const Texture tex(1, 1, {kTexel});
  std::vector<uint16_t> depth(1);
  DepthBuffer db{depth.data(), 1, 1, 2, DepthFormat::D16};
  for (const Case& k : cases) {
    // Once on the fastest path the state allows, once with a depth test forcing the general one.
    for (bool zEnable : {false, true}) {
      PipelineState s;
      s.textures[0] = &tex.level;
      s.textureFactor = kFactor;
      s.zEnable = zEnable;
      // Runs after the common values are set, so a case can override them, as the one that clears
      // textures[0] does.
      k.setup(s);
      Canvas c(1, 1);
      // The depth buffer outlives the loop, so it is refilled before each draw to keep one case's
      // depth from affecting the next.
      depth[0] = 0xFFFF;
      Rasterizer r;
      r.SetTarget(c.Target(), &db);
      r.SetState(s);
      DrawList(r, Quad(0, 0, 1, 1, kDiffuse));
      EXPECT_EQ(c.At(0, 0), k.expected) << k.name << (zEnable ? " with depth" : "");
    }
  }
}

TEST(TextureStages, UntexturedGouraudOnEveryPath) {
  // Stages that pass the interpolated diffuse colour through, or white, into targets with and
  // without alpha: the direct path (no depth) and the general one (a depth test) agree at every
  // pixel of a Gouraud triangle whose corners differ in every channel.
  struct Setup { const char* name; std::function<void(PipelineState&)> setup; };
  // No texture is bound in any of these, so a texture argument reads opaque white and modulating
  // by it leaves diffuse unchanged. CURRENT at stage 0 is diffuse too.
  const Setup setups[] = {
      {"the defaults", [](PipelineState&) {}},
      {"modulate both", [](PipelineState& s) { Stage0(s, TextureOp::Modulate, TA::Texture, TA::Diffuse, TextureOp::Modulate, TA::Diffuse, TA::Texture); }},
      {"select diffuse", [](PipelineState& s) { Stage0(s, TextureOp::SelectArg1, TA::Diffuse, TA::Texture, TextureOp::SelectArg2, TA::Texture, TA::Current); }},
      {"white, diffuse alpha", [](PipelineState& s) { Stage0(s, TextureOp::SelectArg2, TA::Diffuse, TA::Texture, TextureOp::SelectArg1, TA::Diffuse, TA::Current); }},
  };
  const std::vector<Vertex> triangle = {V(0.5f, 0.25f, 0x10FF2080), V(12.75f, 3, 0xF0004010), V(3, 8.5f, 0x80A0FF00)};
  for (const Setup& k : setups) {
    for (bool hasAlpha : {true, false}) {
      // Both canvases start from the same fill, so comparing whole buffers also checks that the
      // two paths cover the same pixels.
      Canvas drawn[2] = {Canvas(13, 9, 0x55555555), Canvas(13, 9, 0x55555555)};
      for (int general = 0; general < 2; ++general) {
        std::vector<uint16_t> depth(13 * 9, 0xFFFF);
        DepthBuffer db{depth.data(), 13, 9, 26, DepthFormat::D16};
        PipelineState s;
        s.cull = CullMode::None;
        s.zEnable = general == 1;
        k.setup(s);
        // Must stay alive through SetState and DrawList, hence a named object in the loop body.
        GeneralPlanScope force(general == 1);
        Rasterizer r;
        r.SetTarget(drawn[general].Target(hasAlpha), &db);
        r.SetState(s);
        DrawList(r, triangle);
        if (general == 0) {
          // Every written pixel has to come from the diffuse plan; otherwise the comparison below
          // could match the general path against itself.
          EXPECT_EQ(r.PixelsDrawn(Plan::Diffuse), r.PixelsWritten()) << k.name;
        }
      }
      EXPECT_EQ(drawn[0].pixels, drawn[1].pixels) << k.name << (hasAlpha ? "" : " without alpha");
      // "white, diffuse alpha" varies only in its alpha byte, so this check is limited to targets
      // that keep alpha.
      if (hasAlpha) {
        EXPECT_NE(drawn[0].At(4, 3), drawn[0].At(8, 3)) << k.name;  // the colours do vary
      }
    }
  }
}

TEST(TextureStages, SpecularIsAddedAfterTheStages) {
  PipelineState s = DiffuseState();
  s.specularEnable = true;
  for (bool enabled : {true, false}) {
    s.specularEnable = enabled;
    Canvas c(1, 1);
    Rasterizer r;
    r.SetTarget(c.Target(), nullptr);
    r.SetState(s);
    std::vector<Vertex> v = Quad(0, 0, 1, 1, kDiffuse);
    for (Vertex& vertex : v) vertex.specular = 0x11804020;
    DrawList(r, v);
    // Red saturates at 0xFF, green is 0x80 + 0x40 = 0xC0 and blue 0x40 + 0x20 = 0x60. Alpha stays
    // 0x80: the specular alpha of 0x11 is not added.
    EXPECT_EQ(c.At(0, 0), enabled ? 0x80FFC060u : kDiffuse);
  }
}

}  // namespace
}  // namespace tw::test
