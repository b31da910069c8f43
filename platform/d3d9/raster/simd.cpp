// The instruction-set level; see simd.h.
#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {

// Finds the highest instruction-set level of the processor and the build once, and keeps the
// process-wide level that routines are chosen by, which LimitIsa can lower but not raise past the
// machine's.
Isa MachineIsa() {
  static const Isa machine = [] {
#if defined(TW_RASTER_X86)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Isa::Avx2;
#endif
#if defined(__SSE2__)
    return Isa::Sse2;
#else
    return Isa::Scalar;
#endif
  }();
  return machine;
}

namespace detail {
// Before this initializer runs the level reads as zero, which is Scalar.
std::atomic<uint8_t> isaLevel{uint8_t(MachineIsa())};
}  // namespace detail

Isa IsaLevel() { return Isa(detail::isaLevel.load(std::memory_order_relaxed)); }

void LimitIsa(Isa isa) {
  detail::isaLevel.store(uint8_t(isa < MachineIsa() ? isa : MachineIsa()), std::memory_order_relaxed);
}

const char* IsaName(Isa isa) {
  switch (isa) {
    case Isa::Scalar: return "scalar";
    case Isa::Sse2: return "SSE2";
    case Isa::Avx2: return "AVX2";
  }
  return "?";
}

}  // namespace tw::d3d::raster
