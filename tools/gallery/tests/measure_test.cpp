// The gallery's measurements: the counter log and its reading, the ranking's ties, the fit, and
// the scaling sweep run for real.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "tests/support/program_run.h"
#include "tools/gallery/counter_log.h"
#include "tools/gallery/freetype_text.h"
#include "tools/gallery/quality.h"
#include "tools/gallery/report.h"
#include "tools/gallery/scaling.h"
#include "tools/gallery/trace_stats.h"

namespace tw::test {

namespace {

TEST(GalleryCounterLog, SettledFramesGiveTheMedianTheQuartilesAndTheMeanCounters) {
  const std::vector<std::string> lines = {
      "frame cpu-us=900 draws=5 pixelsShaded=1",  // settling
      "frame cpu-us=10 draws=1 pixelsShaded=100",
      "frame cpu-us=30 draws=1 pixelsShaded=100",
      "not a frame line",
      "frame cpu-us=20 draws=3 pixelsShaded=400",
      "frame cpu-us=40 draws=1 pixelsShaded=200",
      "frame cpu-us=50 draws=4 pixelsShaded=200",
  };
  const std::vector<gallery::CounterFrame> frames = gallery::ReadCounterLog(lines);
  ASSERT_EQ(frames.size(), 6u);
  const gallery::CostSpread cost = gallery::SettledCost(frames, 1);
  ASSERT_TRUE(cost.valid);
  EXPECT_EQ(cost.frames, 5u);
  EXPECT_DOUBLE_EQ(cost.median, 30);
  EXPECT_DOUBLE_EQ(cost.lowerQuartile, 20);
  EXPECT_DOUBLE_EQ(cost.upperQuartile, 40);
  const auto counters = gallery::SettledCounters(frames, 1);
  EXPECT_DOUBLE_EQ(counters.at("draws"), 2);
  EXPECT_DOUBLE_EQ(counters.at("pixelsShaded"), 200);
  EXPECT_FALSE(gallery::SettledCost({}, 1).valid);
  EXPECT_TRUE(gallery::SettledCounters({}, 1).empty());
}

TEST(GalleryRanking, OverlappingSpreadsTieAndFailedProgramsComeLastUnranked) {
  gallery::ProgramEntry entries[4];
  const char* names[4] = {"slow", "fast", "close", "broken"};
  for (int i = 0; i < 4; ++i) entries[i].name = names[i];
  std::vector<gallery::ProgramResult> results(4);
  const double spreads[4][3] = {{300, 280, 320}, {100, 90, 110}, {115, 105, 130}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    results[i].entry = &entries[i];
    results[i].ok = i != 3;
    results[i].cost.valid = i != 3;
    results[i].cost.median = spreads[i][0];
    results[i].cost.lowerQuartile = spreads[i][1];
    results[i].cost.upperQuartile = spreads[i][2];
  }
  const std::vector<gallery::RankEntry> ranked = gallery::Rank(results);
  ASSERT_EQ(ranked.size(), 4u);
  EXPECT_EQ(ranked[0].result->entry->name, "fast");
  EXPECT_EQ(ranked[0].rank, 1);
  EXPECT_EQ(ranked[0].tiedWith, std::vector<std::string>{"close"});
  EXPECT_EQ(ranked[1].result->entry->name, "close");
  EXPECT_EQ(ranked[1].tiedWith, std::vector<std::string>{"fast"});
  EXPECT_EQ(ranked[2].result->entry->name, "slow");
  EXPECT_TRUE(ranked[2].tiedWith.empty());
  EXPECT_EQ(ranked[3].result->entry->name, "broken");
  EXPECT_EQ(ranked[3].rank, 0);
}

TEST(GalleryScalingFit, RecoversAFixedCostAndACostPerGlyph) {
  const std::vector<double> glyphs = {16, 64, 256, 1024, 4096};
  struct Case {
    double fixed, perGlyph;
  } cases[] = {{150, 0.75}, {0, 2}, {-10, 3}};  // the last has a negative value: plain least squares
  for (const Case& c : cases) {
    std::vector<double> cost;
    for (double n : glyphs) cost.push_back(c.fixed + c.perGlyph * n);
    const gallery::LinearFit fit = gallery::FitLine(glyphs, cost);
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.fixed, c.fixed, 1e-6);
    EXPECT_NEAR(fit.perGlyph, c.perGlyph, 1e-9);
  }
  EXPECT_FALSE(gallery::FitLine({16, 16}, {1, 2}).valid);
}

// Each family's work grows with the text: its pixels (Direct3D) or its glyph lookups (GDI in the
// window) rise at every step, no counter falls, and the fit gives that counter a cost per glyph.
TEST(GalleryScaling, EveryFamilysCountersRiseWithTheNumberOfGlyphs) {
  for (const auto& [name, description] : gallery::ScalingFamilies()) {
    SCOPED_TRACE(name);
    const std::string out = tw::test::TempPath("scaling-" + name + ".txt");
    const gallery::ScalingFamily family = gallery::RunScaling(tw::test::BinDir(), name, out, 120);
    ASSERT_TRUE(family.ok) << family.failure;
    ASSERT_EQ(family.points.size(), 5u);
    const std::string work = name == "gdi-window" ? "glyphsCached" : "pixelsShaded";
    for (size_t i = 1; i < family.points.size(); ++i) {
      const gallery::ScalingPoint &a = family.points[i - 1], &b = family.points[i];
      EXPECT_EQ(b.glyphs, 4 * a.glyphs);
      EXPECT_GT(b.counters.at(work), a.counters.at(work)) << b.glyphs;
      for (const auto& [counter, value] : b.counters)
        EXPECT_GE(value, a.counters.at(counter)) << counter << " at " << b.glyphs << " glyphs";
    }
    EXPECT_GT(family.counters.at(work).perGlyph, 0);
    // One quad for the whole text, or two triangles for every glyph.
    const double primitives = family.points.back().counters.at("primitives");
    EXPECT_EQ(primitives, name == "dib-quad" ? 2 : name == "gdi-window" ? 0 : 2 * 4096);
    if (name == "fontobj-sprite") {
      EXPECT_EQ(family.points.back().counters.at("draws"), 1) << "one sprite batch";
    }
  }
}

TEST(GalleryScaling, AnUnknownFamilyIsAFailureThatSaysWhy) {
  const gallery::ScalingFamily family =
      gallery::RunScaling(tw::test::BinDir(), "sky-writing", tw::test::TempPath("scaling-bad.txt"), 60);
  EXPECT_FALSE(family.ok);
  EXPECT_NE(family.failure.find("exit code 2"), std::string::npos) << family.failure;
  EXPECT_NE(family.failure.find("unknown family 'sky-writing'"), std::string::npos) << family.failure;
}

// Every frame of gdi_text_backbuffer, moved over without its key: the 740 x 580 window's 724 x 541
// client area composed off screen and copied with one TransparentBlt, after one TextOutW of the
// readout; nothing drawn with Direct3D.
TEST(ProgramCounters, EachBackBufferFrameCopiesTheWholeClientAreaOnce) {
  const std::string log = tw::test::TempPath("backbuffer.counters");
  tw::test::RunResult r = tw::test::RunProgram(
      "gdi_text_backbuffer", "wait 100; repeat 20; move 100 100; wait 50; invalidate; wait 50; move 140 120; wait 50; end",
      {"TEXTWAYS_COUNTERS=" + log});
  ASSERT_EQ(r.exitCode, 0) << r.errorText;
  const std::vector<gallery::CounterFrame> frames = gallery::ReadCounterLog(gallery::ReadLines(log));
  ASSERT_GE(frames.size(), 20u);
  for (size_t i = 1; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].counters.at("gdiPixelsBlitted"), 724 * 541);
    // The background fill of the whole off-screen bitmap, and the readout's glyph boxes.
    EXPECT_GT(frames[i].counters.at("gdiPixelsFilled"), 724 * 541);
    EXPECT_LT(frames[i].counters.at("gdiPixelsFilled"), 724 * 541 + 11 * 24 * 24);
    EXPECT_EQ(frames[i].counters.at("gdiDraws"), 2);  // the background fill and the blit
    EXPECT_EQ(frames[i].counters.at("textCalls"), 1);
    EXPECT_EQ(frames[i].counters.at("draws"), 0);
    EXPECT_GE(frames[i].cpuMicroseconds, 0);
  }
}

// The quality figures on pictures made for them: text that FreeType itself drew is found where it
// lies and matches its reference; drawn in the other mode it does not; an opaque cell drawn under
// it is part of the reference, and a box drawn under it by something else is no error.
TEST(GalleryQuality, AReplayMatchesFreeTypesOwnPictureWhereverItLies) {
  gallery::FreeTypeText freetype;
  ASSERT_TRUE(freetype.Ready());
  const gallery::FaceRequest face{"Liberation Sans", -16, 400, false};
  constexpr uint32_t kBlue = 0x0000C0, kWhite = 0xFFFFFF, kYellow = 0xFFFF00;
  const std::u16string text = u"Hello, 한글";
  // A window picture: the frame's offset (8, 31) to the client area, text at client (20, 12) + shift.
  auto window = [&](gallery::RenderMode mode, int dx, int dy, bool cell, bool box) {
    gallery::Picture picture(200, 90, kBlue);
    const int x = 8 + 20 + dx, y = 31 + 12 + dy;
    const int advance = freetype.Advance(face, mode, text), height = freetype.CellOf(face).height;
    if (box) picture.Fill(x - 6, y - 6, advance + 12, height + 12, 0x303030);
    if (cell) picture.Fill(x, y, advance, height, kYellow);
    gallery::Coverage coverage{0, 0, 200, 90, std::vector<float>(200 * 90, 0.f)};
    freetype.Draw(face, mode, text, x, y, 0, &coverage);
    for (int py = 0; py < 90; ++py)
      for (int px = 0; px < 200; ++px) {
        const float v = coverage.At(px, py);
        if (v <= 0) continue;
        const uint32_t under = picture.At(px, py);
        auto mix = [&](int shift) {
          const double u = (under >> shift) & 0xFF, t = (kWhite >> shift) & 0xFF;
          return static_cast<uint32_t>(std::lround(u + v * (t - u))) << shift;
        };
        picture.Set(px, py, mix(16) | mix(8) | mix(0));
      }
    return picture;
  };
  gallery::TextCall call;
  call.call = "TextOutW";
  call.text = text;
  call.x = 20, call.y = 12;
  call.argb = 0xFF000000u | kWhite;
  call.font = {u"Arial", -16, 400, false, 4};
  call.onScreen = true;
  const auto mapped = [](const gallery::TracedFont&) { return std::string("Liberation Sans"); };
  auto measure = [&](const gallery::Picture& picture, const gallery::TextCall& c) {
    return gallery::MeasureText(picture, {c}, ReferenceText{}, 8, 31, 184, 51, &freetype, mapped);
  };

  const gallery::TextQuality same = measure(window(gallery::RenderMode::Normal, 2, -1, false, false), call);
  ASSERT_TRUE(same.valid) << same.note;
  EXPECT_EQ(same.source, "trace");
  EXPECT_EQ(same.mode, "antialiased");
  EXPECT_LT(same.coverageError, 0.002);
  EXPECT_EQ(same.offsetX, 2);
  EXPECT_EQ(same.offsetY, -1);
  EXPECT_EQ(same.fringePixels, 0);
  ASSERT_EQ(same.lines.size(), 1u);
  EXPECT_EQ(same.lines[0].text, "Hello, 한글");
  EXPECT_GT(same.secondCoverageError, same.coverageError) << "against light hinting";
  EXPECT_EQ(same.reference.At(0, 0), kBlue) << "on the program's background";

  const gallery::TextQuality mono = measure(window(gallery::RenderMode::Mono, 0, 0, false, false), call);
  ASSERT_TRUE(mono.valid);
  EXPECT_GT(mono.coverageError, 0.03) << "1-bit text against an antialiased reference";

  gallery::TextCall opaque = call;
  opaque.opaque = true;
  opaque.bkArgb = 0xFF000000u | kYellow;
  const gallery::TextQuality cell = measure(window(gallery::RenderMode::Normal, 0, 0, true, false), opaque);
  ASSERT_TRUE(cell.valid);
  EXPECT_LT(cell.coverageError, 0.002) << "the opaque cell is in the reference";
  const gallery::TextQuality boxed = measure(window(gallery::RenderMode::Normal, 0, 0, false, true), call);
  ASSERT_TRUE(boxed.valid);
  EXPECT_LT(boxed.coverageError, 0.002) << "a box under the text is the colour under it, not error";
}

TEST(ProgramCounters, ALogThatCannotBeWrittenEndsTheRunWithExitThree) {
  tw::test::RunResult r =
      tw::test::RunProgram("quad_indexed_basic", "wait 100; repeat 200; move 100 100; wait 50; end",
                              {"TEXTWAYS_COUNTERS=/dev/full"});
  EXPECT_EQ(r.exitCode, 3) << r.errorText;
  EXPECT_NE(r.errorText.find("TEXTWAYS_COUNTERS: cannot write '/dev/full': No space left on device"), std::string::npos) << r.errorText;
}

}  // namespace

}  // namespace tw::test
