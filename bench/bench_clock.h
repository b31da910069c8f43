// Clocks the benchmarks share. "CPU time" in every benchmark here is this process's CPU time, all
// its threads (a worker that spins while it waits counts; the kernel's accounting, as for the
// programs run as processes), unless its header says otherwise.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace bench {

inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A memcpy of `bytes` in this process, the least CPU and the least wall time of twenty rounds of
// ten copies (measured once per size and run). Source and destination are in one allocation, the
// destination a cache line off a 4 KiB boundary after the source: two page-aligned blocks make
// some copies stall on 4K aliasing, which would flatter every ratio to it.
struct CopyCost {
  double cpu = 0, wall = 0;  // seconds a copy
};
inline CopyCost Memcpy(size_t bytes) {
  static std::map<size_t, CopyCost> known;
  if (auto k = known.find(bytes); k != known.end()) return k->second;
  std::vector<uint8_t> storage(2 * bytes + 4096 + 64, 0x5A);
  uint8_t* from = storage.data();
  uint8_t* to = storage.data() + bytes + 4096 + 64;
  CopyCost best{1e9, 1e9};
  for (int round = 0; round < 20; ++round) {
    const double cpu = ProcessCpuSeconds(), wall = WallSeconds();
    for (int i = 0; i < 10; ++i) {
      std::memcpy(to, from, bytes);
      benchmark::DoNotOptimize(to);
      benchmark::ClobberMemory();
    }
    best.cpu = std::min(best.cpu, (ProcessCpuSeconds() - cpu) / 10);
    best.wall = std::min(best.wall, (WallSeconds() - wall) / 10);
  }
  return known[bytes] = best;
}

}  // namespace bench
