// allocation: the large blocks the platform allocates on behalf of a call (pixels of bitmaps,
// texels, vertex and index bytes, back and depth buffers). Each one of kLargeBytes or more counts for
// the "Alloc" fault (TEXTWAYS_FAIL=Alloc@K fails the K-th, wherever it is made); one that cannot be had throws
// std::bad_alloc, which the exported call that asked for it catches and reports as the platform
// does (a null handle, E_OUTOFMEMORY, D3DERR_OUTOFVIDEOMEMORY) with "out of memory" on its trace line.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "runtime/faults.h"

namespace tw::allocation {

constexpr size_t kLargeBytes = 1024;

// `count` elements of `value`; throws std::bad_alloc when the memory cannot be had or the fault strikes.
template <typename T>
std::vector<T> Buffer(size_t count, T value = T()) {
  if (count * sizeof(T) >= kLargeBytes && faults::ShouldFailAllocation()) throw std::bad_alloc();
  return std::vector<T>(count, value);
}

// `count` elements, zeroed or (`zeroed` false) left for the caller to write; the same failures.
template <typename T>
std::unique_ptr<T[]> Array(size_t count, bool zeroed) {
  if (count * sizeof(T) >= kLargeBytes && faults::ShouldFailAllocation()) throw std::bad_alloc();
  return zeroed ? std::make_unique<T[]>(count) : std::make_unique_for_overwrite<T[]>(count);
}

}  // namespace tw::allocation
