// The GDI font engine: a cached glyph lookup (what every TextOut of the same string costs after
// the first) against rendering the same glyphs the first time, and against FreeType alone.
// Time: the CPU column, and every figure derived from it, is this process's CPU time, all threads
// (MeasureProcessCPUTime); the Time column is wall time.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "text/font_source.h"

namespace {

using tw::text::FontRequest;
using tw::text::FontSource;

const std::u32string kText = U"퇴근전 커밋!";

FontRequest Request() {
  FontRequest request;
  request.face = u"궁서";
  request.height = -16;
  return request;
}

void BM_GlyphForCached(benchmark::State& state) {
  auto font = FontSource::Instance().Realize(Request());
  for (char32_t ch : kText) font->GlyphFor(ch);
  for (auto _ : state) {
    for (char32_t ch : kText) benchmark::DoNotOptimize(&font->GlyphFor(ch));
  }
  state.SetItemsProcessed(state.iterations() * kText.size());
}
BENCHMARK(BM_GlyphForCached)->MeasureProcessCPUTime();

// Each iteration is a distinct request (the ignored orientation differs), so a new Font whose
// glyphs are all rendered for the first time; the faces are already open.
void BM_GlyphForFirstRender(benchmark::State& state) {
  FontRequest request = Request();
  for (auto _ : state) {
    ++request.orientation;
    auto font = FontSource::Instance().Realize(request);
    for (char32_t ch : kText) benchmark::DoNotOptimize(&font->GlyphFor(ch));
  }
  state.SetItemsProcessed(state.iterations() * kText.size());
}
BENCHMARK(BM_GlyphForFirstRender)->Iterations(2000)->MeasureProcessCPUTime();

// FreeType alone: load and render the same glyphs of the same face at the same size.
void BM_FreeTypeRender(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 ||
      FT_New_Face(library, "/usr/share/fonts/truetype/unfonts-core/UnGungseo.ttf", 0, &face) != 0) {
    state.SkipWithError("UnGungseo.ttf cannot be opened");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 16);
  for (auto _ : state) {
    for (char32_t ch : kText) {
      FT_Load_Char(face, ch, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * kText.size());
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRender)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
