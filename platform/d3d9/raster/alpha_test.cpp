// Alpha test; see alpha_test.h.
#include "d3d9/raster/alpha_test.h"

namespace tw::d3d::raster {
namespace {

// Only ever clears live flags, so a pixel rejected earlier stays rejected. The reference is
// compared whole against an 8-bit alpha.
template <CompareFunc F>
void AlphaTest(Fragments& f, uint32_t reference) {
  for (int k = 0; k < f.n; ++k)
    if (!Passes<F>(f.color[k] >> 24, reference)) f.live[k] = 0;
}

}  // namespace

// The compare is fixed once here rather than per pixel. A null result means every pixel passes, so
// the caller must check the pointer before calling it.
AlphaTestFn ChooseAlphaTest(CompareFunc func) {
  switch (func) {
    case CompareFunc::Never: return &AlphaTest<CompareFunc::Never>;
    case CompareFunc::Less: return &AlphaTest<CompareFunc::Less>;
    case CompareFunc::Equal: return &AlphaTest<CompareFunc::Equal>;
    case CompareFunc::LessEqual: return &AlphaTest<CompareFunc::LessEqual>;
    case CompareFunc::Greater: return &AlphaTest<CompareFunc::Greater>;
    case CompareFunc::NotEqual: return &AlphaTest<CompareFunc::NotEqual>;
    case CompareFunc::GreaterEqual: return &AlphaTest<CompareFunc::GreaterEqual>;
    default: return nullptr;  // Always: no test
  }
}

}  // namespace tw::d3d::raster
