// allocation: the large blocks the platform allocates on behalf of a call (pixels of bitmaps,
// texels, vertex and index bytes, back and depth buffers). Each one of kLargeBytes or more counts for
// the "Alloc" fault (TEXTWAYS_FAIL=Alloc@K fails the K-th, wherever it is made); one that cannot be had throws
// std::bad_alloc, which the exported call that asked for it catches and reports as the platform
// does (a null handle, E_OUTOFMEMORY, D3DERR_OUTOFVIDEOMEMORY) with "out of memory" on its trace line.
//
// OrOutOfMemory wraps the body of an exported call whose small allocations (strings, glyph caches,
// queues) may also fail: the call then returns its failure value. The body must leave the objects it
// works on usable when it throws (the standard containers' guarantees, or its own clean-up). The
// form taking a name is for an entry point whose work starts before its traced call opens (an ANSI
// form decoding its text first): a failure there is traced under that name alone.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "runtime/faults.h"
#include "runtime/trace.h"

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

// body(), or `failure` with "out of memory" on the call's trace line when an allocation in it fails.
template <typename R, typename Body>
R OrOutOfMemory(trace::Call& call, R failure, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    call.Out("out of memory");
    return call.Result(failure);
  }
}

template <typename R, typename Body>
R OrOutOfMemory(const char* name, R failure, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    trace::Call call(name);
    call.Out("out of memory");
    return call.Result(failure);
  }
}

}  // namespace tw::allocation
