// Runs the whole gallery into a temporary folder and checks what a reader of it gets.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "tests/support/program_run.h"
#include "tools/gallery/scaling.h"
#include "tools/gallery/text_replay.h"
#include "tools/gallery/trace_stats.h"

namespace tw::test {

namespace fs = std::filesystem;

namespace {

class GalleryRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new fs::path(tw::test::TempPath("gallery-out"));
    const std::string command = tw::test::BinDir() + "/textways-gallery --out " + out_->string() +
                                " > " + out_->string() + ".log 2>&1";
    status_ = std::system(command.c_str());
  }
  static void TearDownTestSuite() { delete out_; }
  static fs::path* out_;
  static int status_;
};
fs::path* GalleryRun::out_ = nullptr;
int GalleryRun::status_ = -1;

TEST_F(GalleryRun, EveryProgramRunsAndEveryOutputIsThere) {
  EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << ReadFile(out_->string() + ".log");
  for (const char* file : {"sheet.png", "index.html", "report.json"})
    EXPECT_TRUE(fs::exists(*out_ / file)) << file;
  tw::display::Image sheet;
  ASSERT_TRUE(tw::display::ReadPng((*out_ / "sheet.png").string(), &sheet));
  EXPECT_GT(sheet.width, 1000);
}

TEST_F(GalleryRun, ReportHoldsSixteenProgramsWhoseCountsMatchTheirTraces) {
  nlohmann::json report = nlohmann::json::parse(ReadFile(*out_ / "report.json"));
  const auto& programs = report.at("programs");
  ASSERT_EQ(programs.size(), 16u);
  std::set<std::string> names;
  for (const auto& p : programs) {
    const std::string name = p.at("name");
    names.insert(name);
    SCOPED_TRACE(name);
    EXPECT_TRUE(p.at("ok").get<bool>());
    EXPECT_GT(p.at("frameCostMicroseconds").get<double>(), 0);
    EXPECT_GE(p.at("measuredFrames").get<long>(), 100) << "the cost is a median of too few frames";
    const auto& spread = p.at("frameCostSpread");
    EXPECT_LE(spread.at("lowerQuartile").get<double>(), p.at("frameCostMicroseconds").get<double>());
    EXPECT_GE(spread.at("upperQuartile").get<double>(), p.at("frameCostMicroseconds").get<double>());
    EXPECT_GT(p.at("frames").get<long>(), 0);
    EXPECT_TRUE(fs::exists(*out_ / p.at("picture").get<std::string>()));

    // Recount the calls of the trace it names, independently of the gallery's frame reading.
    std::ifstream trace(*out_ / p.at("trace").get<std::string>());
    gallery::CallCounts counts;
    bool ended = false;
    for (std::string line; std::getline(trace, line);) {
      if (line.rfind("exit live-gdi=", 0) == 0) ended = true;
      std::string call = gallery::CallName(line);
      if (!call.empty() && call != "WndProc") gallery::CountCall(call, &counts);
    }
    EXPECT_TRUE(ended) << "trace has no exit line";
    const auto& calls = p.at("calls");
    EXPECT_EQ(calls.at("gdi").get<long>(), counts.gdi);
    EXPECT_EQ(calls.at("d3d9").get<long>(), counts.d3d9);
    EXPECT_EQ(calls.at("d3dx").get<long>(), counts.d3dx);
    EXPECT_EQ(calls.at("draws").get<long>(), counts.draws);
    EXPECT_GT(counts.Total(), 0);
  }
  EXPECT_EQ(names.size(), 16u);
}

// Counters per settled frame worked out from each program's own geometry and the platform's metrics.
TEST_F(GalleryRun, CountersMatchWhatEachProgramsGeometryGives) {
  nlohmann::json report = nlohmann::json::parse(ReadFile(*out_ / "report.json"));
  std::map<std::string, nlohmann::json> byName;
  for (const auto& p : report.at("programs")) byName[p.at("name")] = p.at("perFrame");
  struct Case {
    const char* program;
    const char* counter;
    double value;
  } cases[] = {
      // A Gouraud square from (50, 50) to (250, 250): two indexed triangles over vertices 0 to 4.
      {"quad_indexed_basic", "pixelsShaded", 200 * 200},
      {"quad_indexed_basic", "pixelsWritten", 200 * 200},
      {"quad_indexed_basic", "draws", 1},
      {"quad_indexed_basic", "primitives", 2},
      {"quad_indexed_basic", "vertices", 5},
      {"quad_indexed_basic", "texelsFetched", 0},
      {"quad_indexed_basic", "clears", 1},
      {"quad_indexed_basic", "uploadBytes", 0},
      // The whole 256 x 256 text texture on one quad, point sampled; the whole 32-bit surface is
      // transferred into it every frame.
      {"quad_text_textout", "pixelsShaded", 256 * 256},
      {"quad_text_textout", "texelsFetched", 256 * 256},
      {"quad_text_textout", "uploadBytes", 256 * 256 * 4},
      {"quad_text_textout", "primitives", 2},
      // "sfsf....asdf ": twelve glyphs and a space, two triangles a glyph, one batch.
      {"atlas_font", "primitives", 12 * 2},
      {"atlas_font", "vertices", 12 * 2 * 3},
      {"atlas_font", "draws", 1},
      // The first two glyphs as two quads: four triangles over eight vertices.
      {"glyph_quads_two_lines", "primitives", 4},
      {"glyph_quads_two_lines", "vertices", 8},
      {"glyph_quads_two_lines", "draws", 1},
      // One word into the 256 x 256 DIB section, then the whole section copied with BitBlt.
      {"gdi_text_colorkey", "gdiPixelsBlitted", 256 * 256},
      {"gdi_text_colorkey", "textCalls", 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(byName.count(c.program)) << c.program;
    const nlohmann::json& perFrame = byName[c.program];
    ASSERT_TRUE(perFrame.is_object()) << c.program;
    EXPECT_DOUBLE_EQ(perFrame.at(c.counter).get<double>(), c.value) << c.program << " " << c.counter;
  }
}

TEST_F(GalleryRun, OneSettledFrameOfCallsIsShownForEachProgram) {
  nlohmann::json report = nlohmann::json::parse(ReadFile(*out_ / "report.json"));
  for (const auto& p : report.at("programs")) {
    SCOPED_TRACE(p.at("name").get<std::string>());
    const auto& calls = p.at("frameCalls");
    ASSERT_TRUE(calls.is_array());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().get<std::string>().rfind("WndProc(", 0), 0u) << "the message that made it comes last";
    for (const auto& line : calls) EXPECT_FALSE(std::isdigit(line.get<std::string>()[0])) << "no clock: " << line;
    if (p.at("name") == "quad_indexed_basic") {
      std::vector<std::string> lines = calls.get<std::vector<std::string>>();
      EXPECT_NE(std::find(lines.begin(), lines.end(), "IDirect3DDevice9::DrawIndexedPrimitive(4, 0, 0, 5, 0, 2) -> 0"),
                lines.end());
    }
  }
  const auto& ranking = report.at("ranking");
  ASSERT_EQ(ranking.size(), 16u);
  for (const auto& e : ranking) EXPECT_FALSE(e.at("failed").get<bool>()) << e;
  const auto& scaling = report.at("scaling");
  ASSERT_EQ(scaling.size(), gallery::ScalingFamilies().size());
  for (const auto& family : scaling) {
    EXPECT_TRUE(family.at("ok").get<bool>()) << family;
    EXPECT_EQ(family.at("points").size(), 5u);
    EXPECT_TRUE(family.at("fit").at("cpuMicroseconds").is_object()) << family;
  }
}

// The references replay every text call of the settled frame through FreeType on the program's
// background: every line the program draws is in its reference, 1-bit text that FreeType itself
// would draw matches exactly in 1-bit and not antialiased, and the key's black around quads cut
// from a keyed texture is a fringe.
TEST_F(GalleryRun, ReferencesReplayEveryTextCallOnTheProgramsBackground) {
  nlohmann::json report = nlohmann::json::parse(ReadFile(*out_ / "report.json"));
  std::map<std::string, nlohmann::json> quality;
  for (const auto& p : report.at("programs")) quality[p.at("name")] = p.at("quality");
  EXPECT_TRUE(quality.at("quad_indexed_basic").is_null()) << "it shows no text";
  auto bands = [](const tw::display::Image& image) {
    const uint32_t background = image.At(0, 0);
    int count = 0;
    bool last = false;
    for (int y = 0; y < image.height; ++y) {
      bool ink = false;
      for (int x = 0; x < image.width && !ink; ++x) ink = image.At(x, y) != background;
      count += ink && !last;
      last = ink;
    }
    return count;
  };
  // Program, text calls, lines of text, whether its reference is drawn from the trace.
  const std::tuple<const char*, int, int, const char*> cases[] = {
      {"fontobj_styles", 14, 9, "trace"}, {"fontobj_basic", 3, 6, "trace"}, {"gdi_text_basic", 1, 1, "trace"},
      {"gdi_text_font", 1, 1, "trace"}, {"glyph_quads_grid", 1, 3, "trace font, program list layout"},
      {"atlas_font", 0, 1, "program list"}};
  for (const auto& [name, calls, lines, source] : cases) {
    SCOPED_TRACE(name);
    const nlohmann::json& q = quality.at(name);
    ASSERT_TRUE(q.is_object());
    EXPECT_EQ(q.at("textCalls").get<int>(), calls);
    EXPECT_EQ(q.at("lines").size(), static_cast<size_t>(lines));
    EXPECT_EQ(q.at("source"), source);
    tw::display::Image crop, reference, second;
    ASSERT_TRUE(tw::display::ReadPng((*out_ / (std::string(name) + "-text.png")).string(), &crop));
    ASSERT_TRUE(tw::display::ReadPng((*out_ / q.at("reference").get<std::string>()).string(), &reference));
    ASSERT_TRUE(tw::display::ReadPng((*out_ / q.at("second").at("reference").get<std::string>()).string(), &second));
    EXPECT_EQ(reference.width, crop.width);
    EXPECT_EQ(reference.height, crop.height);
    // The program's background colour (where the crop's corner is not a shape drawn under the
    // text: gdi_text_basic's ellipse, gdi_text_font's box), and every line the crop holds.
    const std::string n = name;
    if (n != "gdi_text_basic" && n != "gdi_text_font") {
      EXPECT_EQ(reference.At(0, 0), crop.At(0, 0));
    }
    if (n == "fontobj_styles" || n == "glyph_quads_grid") {
      EXPECT_EQ(bands(reference), bands(crop)) << "every line of the crop";
    }
    EXPECT_NE(q.at("mode"), q.at("second").at("mode"));
  }
  // The font object's text is FreeType's antialiased rendering: no fringe, small error on the lines
  // drawn in the face itself.
  for (const char* a : {"fontobj_basic", "fontobj_sizes", "fontobj_styles"}) {
    EXPECT_EQ(quality.at(a).at("fringePixels").get<long>(), 0) << a;
    EXPECT_EQ(quality.at(a).at("mode"), "antialiased") << a;
  }
  EXPECT_LT(quality.at("fontobj_styles").at("lines")[0].at("coverageError").get<double>(), 0.01);
  // Every line, the wrapped ones and the characters from the fallback faces included, where no
  // weight is synthesized.
  for (const char* a : {"fontobj_basic", "fontobj_sizes"}) {
    EXPECT_LT(quality.at(a).at("coverageError").get<double>(), 0.01) << a;
    for (const auto& line : quality.at(a).at("lines"))
      EXPECT_LT(line.at("coverageError").get<double>(), 0.01) << a << ": " << line.at("text");
  }
  // 1-bit text copied whole through the key is FreeType's 1-bit rendering.
  for (const char* k : {"gdi_text_font", "dib_text_sprite"}) {
    SCOPED_TRACE(k);
    const nlohmann::json& q = quality.at(k);
    EXPECT_EQ(q.at("mode"), "1-bit");
    EXPECT_LT(q.at("coverageError").get<double>(), 0.01);
    EXPECT_GT(q.at("second").at("coverageError").get<double>(), 0.03) << "against antialiased";
    const double ink = q.at("inkPixels").get<double>(), reference = q.at("referenceInkPixels").get<double>();
    EXPECT_GT(reference, 0);
    EXPECT_LT(std::abs(ink - reference), reference / 4);
  }
  // Quads cut from a keyed texture without blending show the key's black around every glyph.
  EXPECT_GT(quality.at("glyph_quads_row").at("fringePixels").get<long>(), 100);
  EXPECT_GT(quality.at("glyph_quads_row").at("coverageError").get<double>(),
            quality.at("dib_text_sprite").at("coverageError").get<double>());
}

// The page builds itself in the browser from the report it embeds (page_test opens it there).
TEST_F(GalleryRun, IndexEmbedsAReportNamingSixteenWindowPicturesThatExist) {
  const std::string html = ReadFile(*out_ / "index.html");
  const std::string open = "<script type=\"application/json\" id=\"report\">";
  const size_t start = html.find(open);
  ASSERT_NE(start, std::string::npos);
  const size_t end = html.find("</script>", start);
  std::string embedded = html.substr(start + open.size(), end - start - open.size());
  for (size_t at = embedded.find("<\\/"); at != std::string::npos; at = embedded.find("<\\/", at)) embedded.erase(at + 1, 1);
  const nlohmann::json report = nlohmann::json::parse(embedded);
  EXPECT_EQ(report, nlohmann::json::parse(ReadFile(*out_ / "report.json")));
  std::set<std::string> shown;
  for (const auto& p : report.at("programs")) {
    EXPECT_TRUE(fs::exists(*out_ / p.at("picture").get<std::string>())) << p.at("picture");
    shown.insert(p.at("name").get<std::string>());
  }
  EXPECT_EQ(shown.size(), 16u);
  // Nothing the page loads comes from a network: no http(s) source, link or style url.
  std::regex network(R"((src|href)\s*=\s*["']?https?:|url\(\s*["']?https?:|@import)");
  EXPECT_FALSE(std::regex_search(html, network)) << "the page must work without a network";
}

// The text calls a reference replays, read from trace lines: the font selected into each DC (or
// named on the font object's line), its colour, background mode and place, frame by frame.
TEST(GalleryTraceReading, TextCallsCarryTheirFontColourModeAndPlace) {
  const std::vector<std::string> lines = {
      "65536 CreateFontW(30, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 3, 0x0, \"궁서\") -> HFONT#3",
      "65536 D3DXCreateFontA(IDirect3DDevice9#1, -20, 0, 900, 1, 0, 1, 0, 4, 0, \"Arial\") -> 0 ID3DXFont#2",
      "65536 WndProc(WM_CREATE, 0x0, 0x0) -> 0 cpu-us=5",
      "65600 BeginPaint(HWND#1, PAINTSTRUCT*) -> HDC#2 rcPaint=(0, 0, 10, 10) fErase=1",
      "65600 CreateCompatibleDC(HDC#2) -> HDC#5",
      "65600 SelectObject(HDC#5, HFONT#3) -> SYSTEM_FONT#1",
      "65600 SetTextColor(HDC#5, 0xff00) -> 0",
      "65600 SetBkMode(HDC#5, 1) -> 2",
      "65600 TextOutW(HDC#5, 40, 30, \"원본\", 2) -> 1",
      "65600 SetBkColor(HDC#2, 0xffff) -> 16777215",
      "65600 DrawTextW(HDC#2, \"a\\nb, \\\"c\\\"\", -1, (1, 2, 30, 40), 0x11) -> 32",
      "65600 WndProc(WM_PAINT, 0x0, 0x0) -> 0 cpu-us=9",
      "65650 ID3DXFont::DrawTextA(NULL, \"x\", -1, (10, 20, 0, 0), 0x100, 0x80ffffff) -> 16 font=ID3DXFont#2",
      "65650 ID3DXFont::DrawTextA(NULL, \"no font named\", -1, (0, 0, 0, 0), 0x100, 0xffffffff) -> 16",
      "65650 IDirect3DDevice9::Present(NULL, NULL, NULL, NULL) -> 0",
      "65650 WndProc(WM_MOUSEMOVE, 0x0, 0x0) -> 0 cpu-us=20",
      "65700 WndProc(WM_KEYDOWN, 0x70, 0x3b0001) -> 0 cpu-us=20",
      "65700 IDirect3DDevice9::Present(NULL, NULL, NULL, NULL) -> 0",
      "65700 WndProc(WM_MOUSEMOVE, 0x0, 0x0) -> 0 cpu-us=20",
  };
  const std::vector<gallery::TextCall> paint = gallery::SettledTextCalls(lines, 0);
  ASSERT_EQ(paint.size(), 2u);
  const gallery::TextCall& off = paint[0];
  EXPECT_EQ(off.call, "TextOutW");
  EXPECT_EQ(off.text, u"원본");
  EXPECT_EQ(off.x, 40);
  EXPECT_EQ(off.y, 30);
  EXPECT_EQ(off.font.face, u"궁서");
  EXPECT_EQ(off.font.height, 30);
  EXPECT_EQ(off.font.weight, 700);
  EXPECT_TRUE(off.font.italic);
  EXPECT_EQ(off.font.quality, 3);
  EXPECT_EQ(off.argb, 0xFF00FF00u) << "COLORREF 0x00bbggrr as 0xAARRGGBB";
  EXPECT_FALSE(off.onScreen) << "a memory DC";
  EXPECT_FALSE(off.opaque);
  const gallery::TextCall& on = paint[1];
  EXPECT_TRUE(on.drawText);
  EXPECT_EQ(on.text, u"a\nb, \"c\"");
  EXPECT_EQ(on.x, 1);
  EXPECT_EQ(on.bottom, 40);
  EXPECT_EQ(on.format, 0x11u);
  EXPECT_EQ(on.font.face, u"System") << "the stock font of a DC that selected none";
  EXPECT_TRUE(on.onScreen);
  EXPECT_TRUE(on.opaque) << "OPAQUE is the default background mode";
  EXPECT_EQ(on.bkArgb, 0xFFFFFF00u);

  const std::vector<gallery::TextCall> device = gallery::SettledTextCalls(lines, 1);
  ASSERT_EQ(device.size(), 1u) << "a font object's line that names no font is left out";
  EXPECT_EQ(device[0].font.face, u"Arial");
  EXPECT_EQ(device[0].font.height, -20);
  EXPECT_EQ(device[0].font.weight, 900);
  EXPECT_EQ(device[0].font.quality, 4);
  EXPECT_EQ(device[0].argb, 0x80FFFFFFu);
  EXPECT_EQ(device[0].y, 20);
  // The frame the capture shows: the last before F1, or the last of all.
  EXPECT_EQ(gallery::CapturedTextCalls(lines, "WndProc(WM_KEYDOWN, 0x70,").size(), 1u);
  EXPECT_TRUE(gallery::CapturedTextCalls(lines, "").empty()) << "the last frame draws no text";
}

// Trace lines that say anything: places held within a million pixels, broken strings and
// argument lists read as far as they go.
TEST(GalleryTraceReading, TextCallsFromOutlandishLinesStayBounded) {
  const std::vector<std::string> lines = {
      "1 GetDC(HWND#1) -> HDC#2",
      "1 TextOutW(HDC#2, 99999999999, -99999999999, \"x\", 1) -> 1",
      "1 TextOutW(HDC#2, 5, 6, \"unterminated \\x",
      "1 DrawTextW(HDC#2, \"y\", -1, (1, 2, 3), 0x0) -> 1",
      "1 ExtTextOutW(HDC#2) -> 1",
      "1 WndProc(WM_PAINT, 0x0, 0x0) -> 0 cpu-us=1",
  };
  const std::vector<gallery::TextCall> calls = gallery::SettledTextCalls(lines, 0);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].x, 1000000);
  EXPECT_EQ(calls[0].y, -1000000);
  for (const gallery::TextCall& c : calls) EXPECT_NE(c.call, "DrawTextW") << "a rectangle of three numbers is no rectangle";
}

TEST(GalleryTraceReading, AFrameIsAMessageWhoseHandlingPresentedOrDrewAndItsCostIsTheMedian) {
  const std::vector<std::string> lines = {
      "65536 WndProc(WM_NCHITTEST, 0x0, 0x640064) -> 1 cpu-us=5",
      "65536 IDirect3DDevice9::Clear(0, NULL, 0x1, 0xff, 1, 0) -> 0",
      "65536 IDirect3DTexture9::LockRect(0, NULL, 0) -> 0",
      "65536 IDirect3DDevice9::DrawIndexedPrimitive(4, 0, 0, 4, 0, 2) -> 0",
      "65536 IDirect3DDevice9::Present(NULL, NULL, NULL, NULL) -> 0",
      "65536 WndProc(WM_MOUSEMOVE, 0x0, 0x640064) -> 0 cpu-us=300",
      "65586 WndProc(WM_SETCURSOR, 0x0, 0x0) -> 0 cpu-us=2",
      "65600 ID3DXFont::DrawTextA(NULL, \"a\", -1, (0, 0, 1, 1), 0x0, 0xffffffff) -> 16",
      "65600 IDirect3DDevice9::Present(NULL, NULL, NULL, NULL) -> 0",
      "65600 WndProc(WM_PAINT, 0x0, 0x0) -> 0 cpu-us=100",
      "65650 EndPaint(HWND#1, 0x1) -> 1",
      "65650 WndProc(WM_PAINT, 0x0, 0x0) -> 0 cpu-us=1",
      "65700 TextOutW(HDC#1, 10, 10, \"a\", 1) -> 1",
      "65700 EndPaint(HWND#1, 0x1) -> 1",
      "65700 WndProc(WM_PAINT, 0x0, 0x0) -> 0 cpu-us=200",
      "exit live-gdi=0 live-com=0",
  };
  gallery::TraceStats stats = gallery::ReadTrace(lines);
  ASSERT_EQ(stats.frames.size(), 3u);
  EXPECT_EQ(stats.frames[0].calls.d3d9, 4);
  EXPECT_EQ(stats.frames[0].calls.locks, 1);
  EXPECT_EQ(stats.frames[0].calls.draws, 1);
  EXPECT_EQ(stats.frames[1].calls.d3dx, 1);
  EXPECT_EQ(stats.frames[2].calls.gdi, 2);  // the empty paint before it is no frame
  EXPECT_EQ(stats.frames[2].calls.draws, 1);
  EXPECT_EQ(gallery::MedianCost(stats.frames, 0), 200);
  EXPECT_TRUE(stats.ended);
  EXPECT_EQ(stats.liveGdiAtExit, 0);
}

}  // namespace

namespace {

// Programs that do not run are named with how they failed, the others still run, the report keeps
// their counters empty (not zero) and their trace link only when a trace exists, and the gallery
// exits non-zero.
TEST(GalleryFailure, NamesHowEachProgramFailedAndKeepsGoing) {
  const fs::path bin = tw::test::TempPath("partial-bin");
  fs::create_directories(bin);
  // Stand-ins: atlas_font is missing, fontobj_sizes crashes, gdi_text_font exits 4 with a message,
  // quad_text_fitted runs but writes no capture (its output goes nowhere).
  const std::map<std::string, std::string> standIns = {
      {"fontobj_sizes", "#!/bin/sh\nkill -SEGV $$\n"},
      {"gdi_text_font", "#!/bin/sh\necho 'no font for you' >&2\nexit 4\n"},
      {"quad_text_fitted", "#!/bin/sh\necho \"$TEXTWAYS_SCRIPT\" > /dev/null\n"},
  };
  for (const fs::directory_entry& e : fs::directory_iterator(tw::test::BinDir())) {
    const std::string name = e.path().filename().string();
    if (name == "atlas_font") continue;
    if (standIns.count(name)) {
      std::ofstream(bin / name) << standIns.at(name);
      fs::permissions(bin / name, fs::perms::owner_all);
    } else {
      fs::copy(e.path(), bin / name);
    }
  }
  const fs::path out = tw::test::TempPath("partial-out");
  const std::string log = out.string() + ".log";
  const int status =
      std::system(((bin / "textways-gallery").string() + " --runs 1 --out " + out.string() + " > " + log + " 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  const std::string text = ReadFile(log);
  EXPECT_NE(text.find("atlas_font             FAILED  did not start"), std::string::npos) << text;
  EXPECT_NE(text.find("fontobj_sizes          FAILED  crashed with signal 11"), std::string::npos) << text;
  EXPECT_NE(text.find("gdi_text_font          FAILED  exit code 4"), std::string::npos) << text;
  EXPECT_NE(text.find("quad_text_fitted       FAILED  wrote no capture"), std::string::npos) << text;
  EXPECT_NE(text.find("4 of 16 programs failed:"), std::string::npos) << text;
  EXPECT_NE(text.find("fontobj_styles         ok"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(out / "sheet.png"));

  nlohmann::json report = nlohmann::json::parse(ReadFile(out / "report.json"));
  std::map<std::string, nlohmann::json> byName;
  for (const auto& p : report.at("programs")) byName[p.at("name")] = p;
  struct Expected {
    const char* name;
    const char* failure;
    bool traced;
  } failed[] = {{"atlas_font", "did not start", false},
                {"fontobj_sizes", "crashed with signal 11", false},
                {"gdi_text_font", "exit code 4: no font for you", false},
                {"quad_text_fitted", "wrote no capture", false}};
  for (const Expected& f : failed) {
    SCOPED_TRACE(f.name);
    const nlohmann::json& p = byName.at(f.name);
    EXPECT_FALSE(p.at("ok").get<bool>());
    EXPECT_EQ(p.at("failure").get<std::string>().rfind(f.failure, 0), 0u) << p.at("failure");
    EXPECT_TRUE(p.at("perFrame").is_null()) << "a failed program has no counters, not zeros";
    EXPECT_TRUE(p.at("frameCostMicroseconds").is_null());
    EXPECT_TRUE(p.at("callsPerFrame").is_null());
    EXPECT_TRUE(p.at("trace").is_null()) << "no trace was written, so there is no link";
  }
  const nlohmann::json& good = byName.at("fontobj_styles");
  EXPECT_TRUE(fs::exists(out / good.at("trace").get<std::string>()));
  EXPECT_TRUE(good.at("perFrame").is_object());
  const auto& ranking = report.at("ranking");
  ASSERT_EQ(ranking.size(), 16u);
  for (size_t i = 0; i < ranking.size(); ++i) {
    const bool isFailed = ranking[i].at("failed").get<bool>();
    EXPECT_EQ(isFailed, i >= 12) << ranking[i] << ": failed programs are marked and ranked last";
    EXPECT_EQ(ranking[i].at("rank").is_null(), isFailed);
  }
}

// An output folder that exists but cannot be written stops the gallery before any program runs.
// --runs N pools N measuring runs of every program: the same settled frames a run, N times over.
TEST_F(GalleryRun, RunsPoolsThatManyMeasuringRuns) {
  const nlohmann::json pooled7 = nlohmann::json::parse(ReadFile(*out_ / "report.json"));
  EXPECT_EQ(pooled7.at("measuringRuns"), 7) << "the default";
  const fs::path out = tw::test::TempPath("gallery-runs-2");
  const std::string log = out.string() + ".log";
  const int status = std::system((tw::test::BinDir() + "/textways-gallery --runs 2 --out " + out.string() + " > " + log + " 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(log);
  const nlohmann::json pooled2 = nlohmann::json::parse(ReadFile(out / "report.json"));
  EXPECT_EQ(pooled2.at("measuringRuns"), 2);
  for (size_t i = 0; i < 16; ++i) {
    const auto &a = pooled7.at("programs")[i], &b = pooled2.at("programs")[i];
    SCOPED_TRACE(a.at("name").get<std::string>());
    EXPECT_EQ(a.at("measuringRuns"), 7);
    EXPECT_EQ(b.at("measuringRuns"), 2);
    EXPECT_EQ(a.at("measuredFrames").get<long>() * 2, b.at("measuredFrames").get<long>() * 7);
  }
  // A count that is not a whole number from 1 to 100 is refused before anything runs.
  for (const char* bad : {"0", "101", "x", "3x", "-2", ""}) {
    SCOPED_TRACE(bad);
    const std::string badLog = out.string() + "-bad.log";
    const int refused = std::system((tw::test::BinDir() + "/textways-gallery --out " + out.string() + "-bad --runs '" + bad +
                                     "' > " + badLog + " 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(refused) && WEXITSTATUS(refused) == 2);
    EXPECT_NE(ReadFile(badLog).find("--runs takes a whole number from 1 to 100"), std::string::npos) << ReadFile(badLog);
    EXPECT_FALSE(fs::exists(out.string() + "-bad/report.json"));
  }
}

TEST(GalleryFailure, AnUnwritableOutputFolderFailsBeforeAnyProgramRuns) {
  const std::string log = tw::test::TempPath("unwritable.log");
  const int status = std::system((tw::test::BinDir() + "/textways-gallery --out /proc > " + log + " 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  const std::string text = ReadFile(log);
  EXPECT_NE(text.find("cannot write into '/proc'"), std::string::npos) << text;
  EXPECT_EQ(text.find(" ok "), std::string::npos) << text;
  EXPECT_EQ(text.find("index.html"), std::string::npos) << text;
}

}  // namespace

}  // namespace tw::test
