// The gallery page as a reader meets it: generated from a real gallery run (and from a fixture
// report carrying every figure the page can show), opened in headless Chromium from the file
// system, and exercised by the page's own self-test (?selftest), whose findings are read back
// from the DOM Chromium dumps.
#include <gtest/gtest.h>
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
#include "tools/gallery/inked_bounds.h"

namespace tw::test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What the page's self-test wrote, or null when it wrote nothing (its script did not run).
json SelfTest(const Browser& b) {
  const std::string open = "<pre id=\"selftest\">";
  const size_t start = b.dom.rfind(open);  // the last: the page's script names it too
  if (start == std::string::npos) return nullptr;
  const size_t end = b.dom.find("</pre>", start);
  return json::parse(UnescapeHtml(b.dom.substr(start + open.size(), end - start - open.size())), nullptr, false);
}

std::vector<int> Rgba(const std::string& csv) {
  std::vector<int> v;
  std::stringstream s(csv);
  for (std::string part; std::getline(s, part, ',');) v.push_back(std::stoi(part));
  return v;
}

std::vector<int> PngPixel(const fs::path& png, int x, int y) {
  tw::test::Image image;
  if (!tw::test::ReadPng(png.string(), &image) || x >= image.width || y >= image.height) return {};
  const uint32_t p = image.At(x, y);
  return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF), 255};
}

double Median(const json& p) {
  const json& c = p.at("frameCostMicroseconds");
  return c.is_object() ? c.at("median").get<double>() : c.get<double>();
}

// A real gallery run, and beside it a copy whose report carries every figure the page can show.
class PageInBrowser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    real_ = new fs::path(tw::test::TempPath("page-real"));
    fixture_ = new fs::path(tw::test::TempPath("page-fixture"));
    hostile_ = new fs::path(tw::test::TempPath("page-hostile"));
    const std::string run = tw::test::BinDir() + "/textways-gallery --runs 1 --out " + real_->string() + " > " +
                            real_->string() + ".log 2>&1";
    galleryStatus_ = std::system(run.c_str());
    fs::copy(*real_, *fixture_, fs::copy_options::recursive);
    fixtureReport_ = new json(MakeFixture(*fixture_));
    pageStatus_ = std::system((tw::test::BinDir() + "/textways-gallery-page " + fixture_->string()).c_str());
    fs::copy(*real_, *hostile_, fs::copy_options::recursive);
    MakeHostile(*hostile_);
    hostileStatus_ = std::system((tw::test::BinDir() + "/textways-gallery-page " + hostile_->string()).c_str());
  }
  static void TearDownTestSuite() {
    delete real_;
    delete fixture_;
    delete hostile_;
    delete fixtureReport_;
  }

  // The figures another part of the gallery measures, made up where the report lacks them: spreads
  // that overlap for some neighbours, counters, quality, one frame's calls, scaling, one failure.
  static json MakeFixture(const fs::path& dir) {
    json report = json::parse(ReadFile(dir / "report.json"));
    json& programs = report["programs"];
    const size_t n = programs.size();
    for (size_t i = 0; i < n; ++i) {
      json& p = programs[i];
      const std::string name = p["name"];
      const double median = p["frameCostMicroseconds"].get<double>();
      const double half = i % 3 == 0 ? median * 0.25 : 0.5;  // every third one spreads widely
      p["frameCostMicroseconds"] = {{"median", median}, {"q1", median - half}, {"q3", median + half}};
      p["perFrame"] = {{"draws", static_cast<double>((i * 7) % 11 + 1)}, {"primitives", 2.0 * i}, {"vertices", 4.0 * i},
                       {"stateChanges", 3.0}, {"textureCreations", 0.0}, {"uploadBytes", 1500.0 * ((i * 5) % 16)},
                       {"pixelsShaded", 40000.0 + 12345.0 * i}, {"pixelsWritten", 40000.0}, {"texelsFetched", 0.0},
                       {"clears", 1.0}, {"glyphsRasterized", 0.0}, {"glyphsCached", 12.0}, {"gdiPixelsBlitted", 0.0}};
      p["quality"] = {{"coverageError", 0.01 * static_cast<double>(i + 1)}, {"fringePixels", 3 * i}, {"inkPixels", 100 + i}};
      // Another program's crop stands in for the FreeType picture, so that the two differ.
      const std::string other = programs[(i + 1) % n]["crop"];
      fs::copy_file(dir / other, dir / (name + "-reference.png"), fs::copy_options::overwrite_existing);
      std::vector<std::string> calls;
      std::ifstream trace(dir / p["trace"].get<std::string>());
      for (std::string line; std::getline(trace, line) && calls.size() < 6;) calls.push_back(line);
      p["frameCalls"] = calls;
    }
    json& broken = programs[n / 2];
    broken["ok"] = false;
    broken["exitCode"] = 3;
    broken["failure"] = "capture could not be written: disk full";
    broken.erase("perFrame");
    broken.erase("frameCalls");
    json families = json::array();
    const std::pair<const char*, std::pair<double, double>> fits[] = {
        {"GDI text into a window", {8, 0.9}}, {"DIB through the colour key, one quad", {60, 1.4}},
        {"one quad per glyph", {55, 2.6}}, {"atlas", {40, 0.35}}, {"font object", {30, 0.8}},
        {"font object with a sprite", {32, 0.5}}};
    for (const auto& [family, fit] : fits) {
      json points = json::array();
      for (int glyphs : {16, 64, 256, 1024, 4096})
        points.push_back({{"glyphs", glyphs}, {"frameCostMicroseconds", fit.first + fit.second * glyphs}});
      families.push_back({{"family", family}, {"points", points}, {"fixedMicroseconds", fit.first},
                          {"perGlyphMicroseconds", fit.second}});
    }
    report["scaling"] = {{"families", families}};
    std::ofstream(dir / "report.json") << report.dump(1);
    return report;
  }

  // Text that would end the page's scripts or start a comment in them, where a failing program's
  // stderr and the gallery's own strings land.
  static constexpr const char* kHostileText = "</script><!--<script>alert(1)</script>--> & \u2028 ]]>";
  static void MakeHostile(const fs::path& dir) {
    json report = json::parse(ReadFile(dir / "report.json"));
    for (json& p : report["programs"]) {
      p["technique"] = p["technique"].get<std::string>() + " <!--<script>";
      p["failure"] = kHostileText;
      p["stderr"] = kHostileText;
      p["frameCalls"] = {kHostileText, "<script src=x>", "</SCRIPT >"};
    }
    report["note"] = "<!-- <script";
    std::ofstream(dir / "report.json") << report.dump(1);
  }

  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it): no browser to test the page in";
    ASSERT_TRUE(WIFEXITED(galleryStatus_) && WEXITSTATUS(galleryStatus_) == 0) << ReadFile(real_->string() + ".log");
    ASSERT_EQ(pageStatus_, 0);
  }

  // The self-test's findings that hold for any report: the script ran without an error, every
  // picture loaded from the file system and nothing else was fetched, sixteen rows, sorting works,
  // and the viewer opened on a crop shows a grid and reads pixel values that are the crop's own.
  json CheckPage(const fs::path& dir, const std::string& tag, std::string* dom = nullptr) {
    const Browser b = OpenHeadless(chromium_, "file://" + (dir / "index.html").string() + "?selftest", tag);
    if (dom) *dom = b.dom;
    EXPECT_TRUE(WIFEXITED(b.status) && WEXITSTATUS(b.status) == 0) << b.log;
    json r = SelfTest(b);
    if (!r.is_object()) {
      ADD_FAILURE() << "the page's self-test wrote nothing: its script did not run\n" << b.log;
      return json::object();
    }
    EXPECT_EQ(r["errors"], json::array()) << r["errors"];
    EXPECT_EQ(b.log.find("Uncaught"), std::string::npos) << b.log;
    EXPECT_EQ(r["brokenImages"], json::array());
    EXPECT_GE(r["images"].get<int>(), 16 * 3) << "a thumbnail, a crop and a card picture for each program";
    for (const json& url : r["resources"]) EXPECT_EQ(url.get<std::string>().rfind("file://", 0), 0u) << url;
    EXPECT_EQ(r["rows"], 16);
    EXPECT_EQ(r["crops"], 16);

    const json report = json::parse(ReadFile(dir / "report.json"));
    std::map<std::string, json> byName;
    for (const json& p : report["programs"]) byName[p["name"]] = p;
    std::vector<std::string> names;
    for (const json& name : r["order"]["name"]) names.push_back(name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.size(), 16u);
    double last = -1;
    for (const json& name : r["order"]["cpu"]) {
      const double cost = Median(byName.at(name));
      EXPECT_GE(cost, last) << name << " out of CPU order";
      last = cost;
    }

    const json& v = r["viewer"];
    EXPECT_TRUE(v["open"].get<bool>());
    EXPECT_GE(v["scale"].get<int>(), 4);
    const std::vector<int> middle = v["pixelMiddle"], edge = v["gridEdge"];
    const int x = v["point0"][0], y = v["point0"][1];
    const fs::path cropA = dir / byName.at(v["a"]).at("crop").get<std::string>();
    const fs::path cropB = dir / byName.at(v["b"]).at("crop").get<std::string>();
    const std::vector<int> truthA = PngPixel(cropA, x, y), truthB = PngPixel(cropB, x, y);
    EXPECT_EQ(truthA.size(), 4u) << cropA;
    EXPECT_EQ(truthB.size(), 4u) << cropB;
    EXPECT_EQ(middle, truthA) << "the viewer's canvas shows the crop's pixel";
    EXPECT_NE(edge, middle) << "a grid line at the pixel's edge";
    EXPECT_EQ(v["point"], json::array({x, y}));
    EXPECT_EQ(Rgba(v["readA"]), truthA) << v["text"];
    EXPECT_EQ(v["mode"], "diff");
    EXPECT_EQ(Rgba(v["readB"]), truthB);
    std::vector<int> diff;
    for (int c = 0; c < 3; ++c) diff.push_back(std::abs(truthA[c] - truthB[c]));
    diff.push_back(255);
    EXPECT_EQ(Rgba(v["readDiff"]), diff);
    EXPECT_TRUE(v["closed"].get<bool>()) << "Esc closes the viewer";
    CheckControls(r);
    return r;
  }

  // The controls the self-test drove, each against what it should have shown.
  static void CheckControls(const json& r) {
    const json& c = r["controls"];
    ASSERT_TRUE(c.is_object()) << r;
    // Layout at 1400 x 900: no sideways scroll; the sixteen rows within two screen heights.
    EXPECT_LE(c["layout"]["scrollWidth"].get<int>(), c["layout"]["innerWidth"].get<int>()) << c["layout"];
    EXPECT_LE(c["layout"]["tableHeight"].get<int>(), 2 * c["layout"]["innerHeight"].get<int>()) << c["layout"];
    // The text zoom doubles the crops, which stay bounded in their cells.
    const json& zoom = c["textZoom"];
    EXPECT_DOUBLE_EQ(zoom["width"].get<double>(), 2.0 * zoom["natural"].get<double>());
    EXPECT_LE(zoom["frame"].get<int>(), 200) << "bounded in the cell";
    // A card's reference opens the viewer on the text against it, side by side.
    if (c.contains("card")) {
      const std::string card = c["card"]["program"];
      EXPECT_EQ(c["card"]["a"], card + "/crop");
      EXPECT_EQ(c["card"]["b"], card + "/reference");
      EXPECT_EQ(c["card"]["mode"], "split");
    } else {
      ADD_FAILURE() << "no card reference was clicked";
    }
    // The Text column shows what it is set to.
    const json& t = c["textColumn"];
    EXPECT_EQ(t["crop"]["crops"], 16);
    EXPECT_EQ(t["crop"]["references"], 0);
    EXPECT_EQ(t["reference"]["crops"], 0);
    EXPECT_EQ(t["reference"]["references"], r["references"]);
    EXPECT_EQ(t["both"]["crops"], 16);
    EXPECT_EQ(t["both"]["references"], r["references"]);
    // "against its reference" on every row with a reference opens the difference of the two.
    EXPECT_EQ(c["againstButtons"], r["references"]);
    const json& a = c["against"];
    const std::string program = a["program"];
    EXPECT_TRUE(a["open"].get<bool>());
    EXPECT_EQ(a["a"], program + "/crop");
    EXPECT_EQ(a["b"], program + "/reference");
    EXPECT_EQ(a["picker"], program + "/reference") << "the picker names B";
    EXPECT_EQ(a["mode"], "diff");
    // The difference amplified eight times, and black at the threshold.
    if (c.contains("amplified")) {
      const json& m = c["amplified"];
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(m["shown"][k].get<int>(), std::min(255, 8 * m["difference"][k].get<int>())) << m;
      EXPECT_EQ(m["aboveThreshold"], json::array({0, 0, 0, 255})) << m;
    }
    // Side by side: the same pixel of A and of B in the two panes, the readout on it from either.
    const json& s = c["split"];
    EXPECT_EQ(s["mode"], "split");
    EXPECT_EQ(s["panes"], 2);
    EXPECT_EQ(s["left"], s["a"]);
    EXPECT_EQ(s["right"], s["b"]);
    EXPECT_EQ(s["readout"], s["point"]);
    // Dragging 30 and 20 screen pixels pans by that over the zoom.
    const double scale = c["drag"]["scale"].get<double>();
    EXPECT_NEAR(c["drag"]["dx"].get<double>(), 30 / scale, 1e-6);
    EXPECT_NEAR(c["drag"]["dy"].get<double>(), 20 / scale, 1e-6);
    // The wheel zooms in around the pointer; the readout and the zoom shown follow at once.
    const json& z = c["zoom"];
    EXPECT_GT(z["after"].get<double>(), z["before"].get<double>());
    EXPECT_EQ(z["under"], z["point"]) << "the pixel under the pointer stays under it";
    EXPECT_EQ(z["readout"], z["point"]);
    EXPECT_DOUBLE_EQ(std::stod(z["zoomText"].get<std::string>()), z["after"].get<double>());
    // The state in the address as it moves; gone once the viewer closes.
    const std::string url = c["url"];
    EXPECT_NE(url.find("viewer="), std::string::npos) << url;
    EXPECT_NE(url.find("vzoom="), std::string::npos) << url;
    EXPECT_EQ(c["closedUrl"].get<std::string>().find("viewer="), std::string::npos);
    // The coverage view is grey, and not black on ink.
    const json& g = c["coverage"];
    EXPECT_EQ(g["mode"], "coverage");
    EXPECT_EQ(g["pixel"][0], g["pixel"][1]);
    EXPECT_EQ(g["pixel"][1], g["pixel"][2]);
    EXPECT_GT(g["pixel"][0].get<int>(), 0);
    // Fit below one screen pixel a pixel: the whole crop within a 120 x 40 canvas.
    const json& f = c["fit"];
    EXPECT_LT(f["scale"].get<double>(), 1);
    EXPECT_LE(f["scale"].get<double>() * f["width"].get<double>(), 120 + 1e-6);
    EXPECT_LE(f["scale"].get<double>() * f["height"].get<double>(), 40 + 1e-6);
  }

  std::string chromium_;
  static fs::path* real_;
  static fs::path* fixture_;
  static fs::path* hostile_;
  static json* fixtureReport_;
  static int galleryStatus_, pageStatus_, hostileStatus_;
};
fs::path* PageInBrowser::real_ = nullptr;
fs::path* PageInBrowser::fixture_ = nullptr;
fs::path* PageInBrowser::hostile_ = nullptr;
json* PageInBrowser::fixtureReport_ = nullptr;
int PageInBrowser::galleryStatus_ = -1;
int PageInBrowser::pageStatus_ = -1;
int PageInBrowser::hostileStatus_ = -1;

TEST_F(PageInBrowser, RealRunShowsSixteenRowsAndTheViewerReadsPixelsFromTheFileSystem) {
  json r = CheckPage(*real_, "real");
  std::ifstream in(*real_ / "report.json");
  const json report = json::parse(in);
  int references = 0;
  for (const json& p : report["programs"])
    references += p.contains("quality") && p["quality"].is_object() && p["quality"].contains("reference");
  EXPECT_GT(references, 0);
  EXPECT_EQ(r["references"], references) << "a FreeType picture beside each program whose text was compared";
  EXPECT_EQ(r["scalingLines"], report["scaling"].size());
  EXPECT_EQ(r["cards"], 16);
  EXPECT_EQ(r["failures"], json::array());
}

// The viewer's state in the address opens it as it was left.
TEST_F(PageInBrowser, TheViewersAddressOpensItAsItWasLeft) {
  const std::string query = "?selftest&viewer=fontobj_styles/crop,fontobj_styles/reference,split&vzoom=2&vpan=3,4&amp=8&thr=5";
  const Browser b = OpenHeadless(chromium_, "file://" + (*real_ / "index.html").string() + query, "address");
  const std::string open = "<pre id=\"initial-viewer\">";
  const size_t start = b.dom.find(open);
  ASSERT_NE(start, std::string::npos) << b.log;
  const size_t end = b.dom.find("</pre>", start);
  const json v = json::parse(UnescapeHtml(b.dom.substr(start + open.size(), end - start - open.size())));
  EXPECT_EQ(v["a"], "fontobj_styles/crop");
  EXPECT_EQ(v["b"], "fontobj_styles/reference");
  EXPECT_EQ(v["mode"], "split");
  EXPECT_EQ(v["scale"], 2);
  EXPECT_EQ(v["panX"], 3);
  EXPECT_EQ(v["panY"], 4);
  EXPECT_EQ(v["amp"], 8);
  EXPECT_EQ(v["threshold"], 5);
}

TEST_F(PageInBrowser, EveryFigureOfAFullReportIsShown) {
  json r = CheckPage(*fixture_, "fixture");
  const json& programs = (*fixtureReport_)["programs"];
  EXPECT_EQ(r["references"], 16);
  EXPECT_EQ(r["failures"], json::array({programs[programs.size() / 2]["name"]}));
  EXPECT_EQ(r["cards"], 16);
  EXPECT_EQ(r["frameCalls"], 15) << "one settled frame's calls, collapsed, for each program that ran";

  // Ties: neighbours in CPU order whose interquartile ranges overlap.
  std::vector<const json*> order;
  for (const json& p : programs) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(), [](const json* a, const json* b) { return Median(*a) < Median(*b); });
  json ties = json::array();
  for (size_t i = 1; i < order.size(); ++i) {
    const json &a = (*order[i - 1])["frameCostMicroseconds"], &b = (*order[i])["frameCostMicroseconds"];
    if (a["q3"].get<double>() >= b["q1"].get<double>() && b["q3"].get<double>() >= a["q1"].get<double>())
      ties.push_back((*order[i])["name"]);
  }
  EXPECT_FALSE(ties.empty());
  EXPECT_EQ(r["ties"], ties);
  double last = -1;
  for (const json& name : r["order"]["draws"]) {
    const auto p = std::find_if(programs.begin(), programs.end(), [&](const json& q) { return q["name"] == name; });
    const double draws = p->contains("perFrame") ? (*p)["perFrame"]["draws"].get<double>() : (*p)["callsPerFrame"]["draws"].get<double>();
    EXPECT_GE(draws, last) << name;
    last = draws;
  }

  const json& families = (*fixtureReport_)["scaling"]["families"];
  EXPECT_EQ(r["scalingLines"], families.size());
  ASSERT_EQ(r["legend"].size(), families.size());
  for (size_t i = 0; i < families.size(); ++i) {
    const json& row = r["legend"][i];
    EXPECT_NE(row[0].get<std::string>().find(families[i]["family"].get<std::string>()), std::string::npos);
    EXPECT_NEAR(std::stod(row[1].get<std::string>()), families[i]["fixedMicroseconds"].get<double>(), 0.5);
    EXPECT_NEAR(std::stod(row[2].get<std::string>()), families[i]["perGlyphMicroseconds"].get<double>(), 0.001);
  }
}

// A report whose strings would end the page's scripts still gives the whole page: sixteen rows,
// every card, no script error, and the text shown as text where the report puts it.
TEST_F(PageInBrowser, ScriptEndingTextInTheReportIsShownAsText) {
  ASSERT_EQ(hostileStatus_, 0);
  std::string dom;
  json r = CheckPage(*hostile_, "hostile", &dom);
  EXPECT_EQ(r["cards"], 16);
  EXPECT_EQ(r["failures"].size(), 16u) << "each card shows its failure text";
  // As the DOM serializes text: each '<' and '&' escaped, in a failure box and in the calls.
  const std::string shown = "&lt;/script&gt;&lt;!--&lt;script&gt;alert(1)&lt;/script&gt;--&gt; &amp; ";
  int times = 0;
  for (size_t at = dom.find(shown); at != std::string::npos; at = dom.find(shown, at + 1)) ++times;
  EXPECT_EQ(times, 16 * 2) << "the failure and the first call of each card";
  EXPECT_EQ(dom.find("<script>alert"), std::string::npos);
}

// The crops follow the ink: every line of a program's text is inside its crop, with a margin of
// background all round.
TEST_F(PageInBrowser, CropsHoldEveryLineOfText) {
  // Lines: bands of rows holding a pixel that is not the crop's corner colour. fontobj_styles draws
  // nine lines; glyph_quads_grid breaks its text at two line feeds.
  for (const auto& [program, lines] : std::vector<std::pair<std::string, int>>{{"fontobj_styles", 9}, {"glyph_quads_grid", 3}}) {
    SCOPED_TRACE(program);
    tw::test::Image crop;
    ASSERT_TRUE(tw::test::ReadPng((*real_ / (program + "-text.png")).string(), &crop));
    const uint32_t background = crop.At(0, 0);
    std::vector<bool> ink(crop.height, false);
    for (int y = 0; y < crop.height; ++y)
      for (int x = 0; x < crop.width; ++x) ink[y] = ink[y] || crop.At(x, y) != background;
    int bands = 0;
    for (int y = 0; y < crop.height; ++y) bands += ink[y] && (y == 0 || !ink[y - 1]);
    EXPECT_EQ(bands, lines);
    EXPECT_FALSE(ink.front());
    EXPECT_FALSE(ink.back());
    for (int y = 0; y < crop.height; ++y) {
      EXPECT_EQ(crop.At(0, y), background) << "left edge, row " << y;
      EXPECT_EQ(crop.At(crop.width - 1, y), background) << "right edge, row " << y;
    }
  }
}

// InkedBounds on small pictures: what counts as ink, what as flat fill.
TEST(InkedBounds, FindsEverythingThatIsNotFlatFill) {
  using gallery::Box;
  using gallery::Picture;
  struct Case {
    const char* what;
    void (*draw)(Picture*);
    Box area, expected;
  };
  constexpr uint32_t kBlack = 0, kGreen = 0x00FF00;
  const Case cases[] = {
      {"nothing drawn", [](Picture*) {}, {0, 0, 80, 60}, {}},
      {"one stroke pixel", [](Picture* p) { p->Set(20, 10, kGreen); }, {0, 0, 80, 60}, {16, 6, 9, 9}},
      {"a filled rectangle is fill, a stroke well inside it ink",
       [](Picture* p) {
         p->Fill(15, 12, 50, 36, kBlack);
         p->Fill(30, 30, 8, 1, kGreen);
       },
       {0, 0, 80, 60}, {26, 26, 16, 9}},
      // Fill thinner than the square between a stroke and the fill's edge cannot be told from ink.
      {"a thin slab of fill beside a stroke is ink",
       [](Picture* p) {
         p->Fill(15, 12, 50, 36, kBlack);
         p->Fill(30, 15, 8, 1, kGreen);
       },
       {0, 0, 80, 60}, {26, 8, 16, 12}},
      {"a gradient is ink throughout",
       [](Picture* p) {
         for (int y = 20; y < 30; ++y)
           for (int x = 30; x < 50; ++x) p->Set(x, y, static_cast<uint32_t>(x * 4 + y));
       },
       {0, 0, 80, 60}, {26, 16, 28, 18}},
      {"the padding stops at the area", [](Picture* p) { p->Set(1, 1, kGreen); }, {0, 0, 80, 60}, {0, 0, 6, 6}},
      {"ink outside the area is not searched",
       [](Picture* p) {
         p->Set(2, 2, kGreen);
         p->Set(40, 30, kGreen);
       },
       {10, 10, 70, 50}, {36, 26, 9, 9}},
      {"a 2-pixel gap inside a word stays inside",
       [](Picture* p) {
         p->Fill(20, 10, 3, 8, kGreen);
         p->Fill(25, 10, 3, 8, kGreen);
       },
       {0, 0, 80, 60}, {16, 6, 16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture picture(80, 60, 0x0000FF);
    c.draw(&picture);
    const Box got = gallery::InkedBounds(picture, c.area, 9, 4);
    EXPECT_EQ(got.Empty(), c.expected.Empty());
    if (c.expected.Empty()) continue;
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
  }
}

}  // namespace

}  // namespace tw::test
