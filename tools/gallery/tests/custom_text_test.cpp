// The gallery on a user's own text, face, size and DPI, run end to end headless into temporary
// folders: the six families' report, crops and shaped references; the page in headless Chromium;
// --dpi reaching a program; --baseline gating on changed counters; and the bad input that stops it
// before anything runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/browser.h"
#include "tests/support/program_run.h"
#include "tools/runner/runner.h"

namespace tw::test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Ran {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

Ran Gallery(const std::vector<std::string>& args, const std::string& tag) {
  const std::string log = TempPath(tag + ".log");
  std::string command = Quote(BinDir() + "/textways-gallery");
  for (const std::string& a : args) command += " " + Quote(a);
  command += " > " + Quote(log) + " 2>&1";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log)};
}

json ReadJson(const fs::path& path) { return json::parse(ReadFile(path.string()), nullptr, false); }

std::map<std::string, json> ByName(const json& report) {
  std::map<std::string, json> out;
  for (const json& p : report["programs"]) out[p["name"]] = p;
  return out;
}

bool Lists(const json& list, const std::string& character) {
  for (const json& c : list)
    if (c["char"] == character) return true;
  return false;
}

const std::vector<std::string> kFamilies = {"gdi-window", "dib-quad", "dib-glyph-quads",
                                            "atlas",      "fontobj",  "fontobj-sprite"};

// Latin with a kerning pair, Hangul, a combining acute (e + U+0301) and Arabic, in the private
// font 2002L (Latin and Hangul; the mark and the Arabic come from fallback faces), from a path
// with spaces in it.
class CustomTextRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new fs::path(TempPath("custom-out"));
    const fs::path fonts = TempPath("font folder");
    fs::create_directories(fonts);
    fs::copy_file(BinDir() + "/2002.ttf", fonts / "my font.ttf", fs::copy_options::overwrite_existing);
    const fs::path text = TempPath("custom.txt");
    std::ofstream(text, std::ios::binary) << "AVAWA Hello\n\xEC\x95\x88\xEB\x85\x95 e\xCC\x81\n"
                                             "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\n";
    ran_ = new Ran(Gallery({"--out", out_->string(), "--text-file", text.string(), "--font-file",
                            (fonts / "my font.ttf").string(), "--size", "20"},
                           "custom"));
  }
  static void TearDownTestSuite() {
    delete out_;
    delete ran_;
  }
  static fs::path* out_;
  static Ran* ran_;
};
fs::path* CustomTextRun::out_ = nullptr;
Ran* CustomTextRun::ran_ = nullptr;

TEST_F(CustomTextRun, EveryFamilyDrawsTheTextBesideItsShapedReference) {
  ASSERT_EQ(ran_->exitCode, 0) << ran_->output;
  const json report = ReadJson(*out_ / "report.json");
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["customText"]["face"], "2002L") << "the font file's own family, loaded as a private font";
  EXPECT_EQ(report["customText"]["lines"].size(), 3u);
  std::vector<std::string> names;
  for (const json& p : report["programs"]) names.push_back(p["name"]);
  EXPECT_EQ(names, kFamilies);
  for (const json& p : report["programs"]) {
    SCOPED_TRACE(p["name"].get<std::string>());
    EXPECT_TRUE(p["ok"].get<bool>()) << p.value("failure", "");
    ASSERT_TRUE(p["quality"].is_object()) << p.value("qualityNote", "");
    EXPECT_GT(p["frameCostMicroseconds"].get<double>(), 0);
    EXPECT_TRUE(p["perFrame"].is_object());
    // The crop and its reference: the same box, both with ink.
    Image crop, reference;
    ASSERT_TRUE(ReadPng((*out_ / p["crop"].get<std::string>()).string(), &crop));
    ASSERT_TRUE(ReadPng((*out_ / p["quality"]["reference"].get<std::string>()).string(), &reference));
    EXPECT_EQ(crop.width, reference.width);
    EXPECT_EQ(crop.height, reference.height);
    EXPECT_GT(crop.width, 60);
    EXPECT_GT(p["quality"]["referenceInkPixels"].get<long>(), 100);
    // The face has the Latin and the Hangul; the mark and the Arabic come from fallback faces where
    // the family draws through the font engine, and are not drawn at all by the ASCII atlas.
    const json& chars = p["characters"];
    EXPECT_EQ(chars["face"], "2002L");
    EXPECT_FALSE(Lists(chars["fallback"], "A") || Lists(chars["missing"], "A"));
    if (p["name"] == "atlas") {
      EXPECT_TRUE(Lists(chars["missing"], "\xEC\x95\x88"));
      EXPECT_TRUE(Lists(chars["missing"], "\xD9\x85"));
      EXPECT_TRUE(Lists(chars["missing"], "\xCC\x81"));
      EXPECT_EQ(chars["fallback"].size(), 0u);
    } else {
      EXPECT_FALSE(Lists(chars["fallback"], "\xEC\x95\x88") || Lists(chars["missing"], "\xEC\x95\x88"));
      EXPECT_TRUE(Lists(chars["fallback"], "\xD9\x85"));
      EXPECT_TRUE(Lists(chars["fallback"], "\xCC\x81"));
      EXPECT_EQ(chars["missing"].size(), 0u);
    }
  }
  const json& scaling = report["scaling"];
  ASSERT_EQ(scaling.size(), kFamilies.size());
  for (const json& f : scaling) EXPECT_TRUE(f["ok"].get<bool>()) << f.value("failure", "");
}

// Where shaping changes nothing (one Latin word), a family that draws glyph by glyph in the same
// face stays close to the shaped reference; the Arabic, which it draws unjoined and left to right,
// is far from it, cluster by cluster.
TEST_F(CustomTextRun, TheShapedReferenceShowsWhatGlyphByGlyphDrawingLoses) {
  ASSERT_EQ(ran_->exitCode, 0) << ran_->output;
  const json gdi = ByName(ReadJson(*out_ / "report.json"))["gdi-window"];
  double hello = 0, arabic = 0;
  for (const json& c : gdi["clusters"]) {
    const std::string text = c["text"];
    const double error = c["coverageError"];
    if (c["line"] == 0 && std::string("Hello").find(text) != std::string::npos) hello = std::max(hello, error);
    if (c["line"] == 2) arabic = std::max(arabic, error);
  }
  EXPECT_LT(hello, 0.12) << gdi["clusters"];
  EXPECT_GT(arabic, 0.25) << gdi["clusters"];
}

TEST_F(CustomTextRun, ReportCsvHasARowPerFamily) {
  ASSERT_EQ(ran_->exitCode, 0) << ran_->output;
  std::stringstream csv(ReadFile((*out_ / "report.csv").string()));
  std::vector<std::string> rows;
  for (std::string line; std::getline(csv, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 1 + kFamilies.size());
  EXPECT_EQ(rows[0].rfind("name,group,ok,cpu_us_median,", 0), 0u) << rows[0];
  const json report = ReadJson(*out_ / "report.json");
  for (size_t i = 0; i < kFamilies.size(); ++i) {
    std::stringstream cells(rows[1 + i]);
    std::vector<std::string> cell;
    for (std::string c; std::getline(cells, c, ',');) cell.push_back(c);
    ASSERT_GE(cell.size(), 14u) << rows[1 + i];
    EXPECT_EQ(cell[0], kFamilies[i]);
    EXPECT_EQ(std::stod(cell[3]), report["programs"][i]["frameCostMicroseconds"].get<double>());
    EXPECT_EQ(std::stol(cell[13].substr(0, cell[13].find('\r'))), long(report["programs"][i]["characters"]["missing"].size()));
  }
}

// The page of the custom run as a reader opens it: the page's own self-test (?selftest) finds no
// script error and no broken picture, a row, a crop and a reference for each family, and a viewer
// that reads the crop's own pixels; the text, and what each family's face lacked, are on it.
TEST_F(CustomTextRun, ThePageShowsTheTextTheFamiliesAndWhatTheirFacesLack) {
  ASSERT_EQ(ran_->exitCode, 0) << ran_->output;
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
  const Browser b = OpenHeadless(chromium, "file://" + (*out_ / "index.html").string() + "?selftest", "custom");
  ASSERT_EQ(b.status, 0) << b.log;
  const std::string& page = b.dom;
  const std::string open = "<pre id=\"selftest\">";
  const size_t start = page.rfind(open);
  ASSERT_NE(start, std::string::npos) << "the page's self-test wrote nothing: its script did not run";
  const json r = json::parse(UnescapeHtml(page.substr(start + open.size(), page.find("</pre>", start) - start - open.size())),
                             nullptr, false);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["errors"], json::array());
  EXPECT_EQ(r["brokenImages"], json::array());
  EXPECT_EQ(r["rows"], kFamilies.size());
  EXPECT_EQ(r["crops"], kFamilies.size());
  EXPECT_EQ(r["references"], kFamilies.size());
  EXPECT_EQ(r["cards"], kFamilies.size());
  EXPECT_EQ(r["scalingLines"], kFamilies.size());
  const json& v = r["viewer"];
  EXPECT_TRUE(v["open"].get<bool>());
  Image crop;
  ASSERT_TRUE(ReadPng((*out_ / (v["a"].get<std::string>() + "-text.png")).string(), &crop));
  const int x = v["point0"][0], y = v["point0"][1];
  ASSERT_TRUE(x >= 0 && y >= 0 && x < crop.width && y < crop.height);
  const uint32_t p = crop.pixels[size_t(y) * crop.width + x];
  EXPECT_EQ(v["readA"], std::to_string(p >> 16 & 0xFF) + "," + std::to_string(p >> 8 & 0xFF) + "," +
                            std::to_string(p & 0xFF) + ",255");
  // The text itself, and a line per family on what its face lacked: the atlas leaves Hangul out.
  EXPECT_NE(page.find("class=\"custom-lines\">AVAWA Hello\n\xEC\x95\x88\xEB\x85\x95"), std::string::npos);
  size_t lines = 0;
  for (size_t at = page.find("class=\"characters\""); at != std::string::npos; at = page.find("class=\"characters\"", at + 1))
    ++lines;
  EXPECT_EQ(lines, kFamilies.size());
  EXPECT_NE(page.find("not drawn: \xEC\x95\x88 U+C548"), std::string::npos);
}

// One program at two DPIs, the second against the first as its baseline: the atlas program's
// points become more pixels (its counters change: exit 1, each change named); the same run again
// against the first changes no counter (exit 0).
TEST(GalleryOptions, DpiReachesTheProgramsAndTheBaselineGatesOnCounters) {
  const std::string a = TempPath("dpi-96"), b = TempPath("dpi-144"), c = TempPath("dpi-96-again");
  const Ran first = Gallery({"--out", a, "--only", "atlas_font"}, "dpi-96");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const Ran second = Gallery({"--out", b, "--only", "atlas_font", "--dpi", "144", "--baseline", a + "/report.json"}, "dpi-144");
  EXPECT_EQ(second.exitCode, 1) << second.output;
  EXPECT_NE(second.output.find("atlas_font: counter pixelsShaded changed from"), std::string::npos) << second.output;
  const json at96 = ReadJson(fs::path(a) / "report.json"), at144 = ReadJson(fs::path(b) / "report.json");
  ASSERT_EQ(at96["programs"].size(), 1u);
  ASSERT_EQ(at144["programs"].size(), 1u);
  EXPECT_EQ(at96["scaling"].size(), 0u) << "--only names no family";
  EXPECT_EQ(at144["settings"]["dpi"], 144);
  EXPECT_GT(at144["programs"][0]["quality"]["referenceInkPixels"].get<double>(),
            1.5 * at96["programs"][0]["quality"]["referenceInkPixels"].get<double>());
  EXPECT_LT(at144["programs"][0]["quality"]["coverageError"].get<double>(), 0.15) << "the reference follows the DPI";
  EXPECT_GT(at144["programs"][0]["perFrame"]["pixelsShaded"].get<double>(),
            1.5 * at96["programs"][0]["perFrame"]["pixelsShaded"].get<double>());
  const Ran third = Gallery({"--out", c, "--only", "atlas_font", "--baseline", a + "/report.json"}, "dpi-96-again");
  EXPECT_EQ(third.exitCode, 0) << third.output;
  EXPECT_NE(third.output.find("1 programs and families compared, 0 counters changed"), std::string::npos) << third.output;
  // A run that shares nothing with its baseline compared nothing: that is not a pass.
  const Ran other = Gallery({"--out", TempPath("dpi-other"), "--only", "gdi_text_font", "--baseline", a + "/report.json"},
                            "dpi-other");
  EXPECT_EQ(other.exitCode, 1) << other.output;
  EXPECT_NE(other.output.find("nothing in this run is in the baseline"), std::string::npos) << other.output;
}

// A family program gets its arguments as WinMain's command line: quotes, backslashes and spaces
// come through the platform's quoting and the program's splitting unchanged.
TEST(FamilyProgram, ArgumentsReachWinMainUnchanged) {
  const std::string text = TempPath("hi.txt"), trace = TempPath("family.trace");
  std::ofstream(text) << "Hi\n";
  const std::string face = "a\"b\\\\\"c d\\";  // a"b\\"c d\ as the program should see it
  const tw::runner::RunOutcome run = tw::runner::RunHeadless(
      BinDir(), "textways-family", "wait 50", trace,
      {.timeLimitSeconds = 60, .args = {"gdi-window", "--text-file", text, "--font", face, "--size", "12"}});
  ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errorText;
  std::string escaped;  // as the trace writes a string
  for (char c : face) escaped += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  EXPECT_NE(ReadFile(trace).find(", 4, 0x0, \"" + escaped + "\") -> HFONT#"), std::string::npos) << ReadFile(trace);
  const tw::runner::RunOutcome bad = tw::runner::RunHeadless(
      BinDir(), "textways-family", "wait 50", "", {.timeLimitSeconds = 60, .args = {"gdi-window", "--size", "9999"}});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.errorText.find("--size: bad value '9999'"), std::string::npos) << bad.errorText;
}

// Bad input: a message naming what is wrong, exit 2, and nothing run or written.
TEST(GalleryOptions, BadInputStopsWithExitTwoBeforeAnythingRuns) {
  const fs::path dir = TempPath("bad-input");
  fs::create_directories(dir);
  std::ofstream(dir / "latin1.txt", std::ios::binary) << "caf\xE9\n";
  std::ofstream(dir / "blank.txt", std::ios::binary) << " \n\t\n";
  std::ofstream(dir / "not-a-font.ttf", std::ios::binary) << "OTTO this is not a font";
  std::ofstream(dir / "not-a-report.json", std::ios::binary) << "{\"programs\": 3}";
  std::ofstream(dir / "huge.txt", std::ios::binary) << std::string(65 * 1024, 'a');
  std::ofstream(dir / "deep.json", std::ios::binary) << "{\"programs\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}";
  fs::remove(dir / "pipe.json");
  ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0644), 0);  // a FIFO nobody writes: never waited on
  const std::string d = dir.string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--text-file", d + "/absent.txt"}, "--text-file '" + d + "/absent.txt': no such file"},
      {{"--text-file", d + "/latin1.txt"}, "not UTF-8 text"},
      {{"--text", "caf\xC3"}, "--text: not UTF-8 text"},
      {{"--text", ""}, "--text: the text is empty"},
      {{"--text-file", d + "/blank.txt"}, "the text is empty"},
      {{"--text-file", d + "/huge.txt"}, "larger than 64 KiB"},
      {{"--text", "a", "--font-file", d + "/not-a-font.ttf"}, "not a TrueType or OpenType font"},
      {{"--text", "a", "--font-file", d + "/absent.ttf"}, "absent.ttf': no such file"},
      {{"--text", "a", "--font-file", d}, "--font-file '" + d + "': not a regular file"},
      {{"--text-file", "/dev/null"}, "--text-file '/dev/null': not a regular file"},
      {{"--text", "a", "--size", "0"}, "--size: '0' is not a number from 4 to 200"},
      {{"--text", "a", "--size", "12px"}, "--size: '12px' is not a number"},
      {{"--text", "a", "--dpi", "2000"}, "--dpi: '2000' is not a number from 24 to 960"},
      {{"--dpi", "10"}, "--dpi: '10' is not a number from 24 to 960"},
      {{"--text", "a", "--weight", "-5"}, "--weight: '-5' is not a number from 1 to 1000"},
      {{"--only", "gdi_text_basic,nosuch"}, "--only: unknown name 'nosuch'"},
      {{"--text", "a", "--only", "gdi_text_basic"}, "--only: unknown name 'gdi_text_basic'"},
      {{"--text", "a", "--text-file", d + "/blank.txt"}, "give --text or --text-file, not both"},
      {{"--font", "Arial"}, "need --text or --text-file"},
      {{"--text", "a", "--font", std::string(32, 'F')}, "--font: not a face name of at most 31 characters"},
      {{"--baseline", d + "/absent.json"}, "--baseline: cannot read"},
      {{"--baseline", d + "/not-a-report.json"}, "is not a gallery report"},
      {{"--baseline", "/dev/zero"}, "--baseline: cannot read '/dev/zero': is a device, not a regular file"},
      {{"--baseline", d + "/pipe.json"}, "pipe.json': is a FIFO, not a regular file"},
      {{"--baseline", d + "/deep.json"}, "is not a gallery report: it nests deeper than 64 levels"},
      {{"--size"}, "--size needs a value"},
      {{"--colour", "red"}, "unknown option '--colour'"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string out = (dir / ("out-" + std::to_string(i))).string();
    std::vector<std::string> args = {"--out", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran ran = Gallery(args, "bad-" + std::to_string(i));
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ran.exitCode, 2) << ran.output;
    EXPECT_NE(ran.output.find(c.message), std::string::npos) << ran.output;
    EXPECT_FALSE(fs::exists(out)) << "nothing is written for bad input";
  }
}

}  // namespace
}  // namespace tw::test
