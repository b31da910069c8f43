// The in-place colour-key conversion of a 256 x 256 text surface (65,536 words: key to
// transparent black, text to opaque) against memcpy of the same bytes, in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "textsurface/textsurface.h"

namespace {

constexpr int kSide = 256;

// A surface as GDI leaves it: mostly key, with text-coloured runs.
std::vector<DWORD> TextLikeSurface() {
  std::vector<DWORD> pixels(kSide * kSide, ColorKey);
  for (int y = 40; y < 62; ++y)
    for (int x = 0; x < 140; ++x)
      if ((x / 2 + y) % 3 == 0) pixels[y * kSide + x] = 0x0000FF00;
  return pixels;
}

void BM_ConvertColorKeyInPlace(benchmark::State& state) {
  // Converting an already converted surface again costs the same: every word is read, compared
  // and written whatever it holds, so the surface is not restored between runs.
  std::vector<DWORD> pixels = TextLikeSurface();
  for (auto _ : state) {
    ConvertColorKeyInPlace(pixels.data(), kSide, kSide);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_ConvertColorKeyInPlace)->Name("ColorKey/InPlace65536");

void BM_MemcpySameBytes(benchmark::State& state) {
  // One block for both halves: separate allocations may alias in the cache and slow the copy.
  std::vector<DWORD> block(2 * kSide * kSide + 16, ColorKey);
  DWORD* source = block.data();
  DWORD* dest = block.data() + kSide * kSide + 16;
  for (auto _ : state) {
    std::memcpy(dest, source, kSide * kSide * 4);
    benchmark::DoNotOptimize(dest);
  }
  state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_MemcpySameBytes)->Name("ColorKey/Memcpy65536");

}  // namespace

BENCHMARK_MAIN();
