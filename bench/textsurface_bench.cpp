// The colour-key rule over a 256 x 256 text surface (65,536 words: key to transparent black, text to
// opaque), in place and into other memory, against memcpy of the same bytes, in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "textsurface/textsurface.h"

namespace {

constexpr int kSide = 256;

// A surface as GDI leaves it: mostly key, with text-coloured runs.
// Time: the CPU column, and every figure derived from it, is this process's CPU time, all threads
// (MeasureProcessCPUTime); the Time column is wall time.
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
BENCHMARK(BM_ConvertColorKeyInPlace)->Name("ColorKey/InPlace65536")->MeasureProcessCPUTime();

// The transfer's form: the rule from a surface into separate memory (a locked texture's texels),
// rows packed on both sides as TransferTextSurface of a whole surface gives them.
void BM_ApplyColorKeyToOtherMemory(benchmark::State& state) {
  std::vector<DWORD> block(2 * kSide * kSide + 16);
  const std::vector<DWORD> surface = TextLikeSurface();
  std::copy(surface.begin(), surface.end(), block.begin());
  const DWORD* source = block.data();
  DWORD* dest = block.data() + kSide * kSide + 16;
  for (auto _ : state) {
    ApplyColorKey(source, kSide, dest, kSide, kSide, kSide);
    benchmark::DoNotOptimize(dest);
  }
  state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_ApplyColorKeyToOtherMemory)->Name("ColorKey/Transfer65536")->MeasureProcessCPUTime();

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
BENCHMARK(BM_MemcpySameBytes)->Name("ColorKey/Memcpy65536")->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
