// Runs the whole gallery into a temporary folder and checks what a reader of it gets.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/program_run.h"
#include "tools/gallery/trace_stats.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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
  EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << Slurp(out_->string() + ".log");
  for (const char* file : {"sheet.png", "index.html", "report.json"})
    EXPECT_TRUE(fs::exists(*out_ / file)) << file;
  tw::test::Image sheet;
  ASSERT_TRUE(tw::test::ReadPng((*out_ / "sheet.png").string(), &sheet));
  EXPECT_GT(sheet.width, 1000);
}

TEST_F(GalleryRun, ReportHoldsSixteenProgramsWhoseCountsMatchTheirTraces) {
  nlohmann::json report = nlohmann::json::parse(Slurp(*out_ / "report.json"));
  const auto& programs = report.at("programs");
  ASSERT_EQ(programs.size(), 16u);
  std::set<std::string> names;
  for (const auto& p : programs) {
    const std::string name = p.at("name");
    names.insert(name);
    SCOPED_TRACE(name);
    EXPECT_TRUE(p.at("ok").get<bool>());
    EXPECT_GT(p.at("frameCostMicroseconds").get<long>(), 0);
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

TEST_F(GalleryRun, IndexNamesSixteenWindowPicturesThatExist) {
  const std::string html = Slurp(*out_ / "index.html");
  std::regex image(R"(<img src="([^"]+)\" alt="([a-z_0-9]+) window")");
  std::set<std::string> shown;
  for (std::sregex_iterator it(html.begin(), html.end(), image), end; it != end; ++it) {
    EXPECT_TRUE(fs::exists(*out_ / (*it)[1].str())) << (*it)[1];
    shown.insert((*it)[2]);
  }
  EXPECT_EQ(shown.size(), 16u);
  EXPECT_EQ(html.find("http://"), std::string::npos) << "the page must work without a network";
  EXPECT_EQ(html.find("https://"), std::string::npos);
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

// A program that does not run is named, the others still run, and the gallery exits non-zero.
TEST(GalleryFailure, NamesTheProgramThatDidNotRunAndKeepsGoing) {
  const fs::path bin = tw::test::TempPath("partial-bin");
  fs::create_directories(bin);
  fs::copy_file(tw::test::BinDir() + "/textways-gallery", bin / "textways-gallery");
  for (const fs::directory_entry& e : fs::directory_iterator(tw::test::BinDir())) {
    const std::string name = e.path().filename().string();
    if (name != "textways-gallery" && name != "atlas_font") fs::copy(e.path(), bin / name);
  }
  const fs::path out = tw::test::TempPath("partial-out");
  const std::string log = out.string() + ".log";
  const int status =
      std::system(((bin / "textways-gallery").string() + " --out " + out.string() + " > " + log + " 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  const std::string text = Slurp(log);
  EXPECT_NE(text.find("atlas_font             FAILED"), std::string::npos) << text;
  EXPECT_NE(text.find("1 of 16 programs failed: atlas_font"), std::string::npos) << text;
  EXPECT_NE(text.find("fontobj_styles         ok"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(out / "sheet.png"));
}

}  // namespace
