// Depth test and write; see Depth.h.
#include "d3d9/raster/depth.h"

#include <cmath>

#include "d3d9/raster/alpha_test.h"

namespace tw::d3d::raster {
namespace {

template <DepthFormat D>
struct Layout;
template <>
struct Layout<DepthFormat::D16> {
  using Word = uint16_t;
  static uint32_t Get(Word w) { return w; }
  static Word Put(Word, uint32_t z) { return Word(z); }
};
template <>
struct Layout<DepthFormat::D24S8> {
  using Word = uint32_t;
  static uint32_t Get(Word w) { return w >> 8; }
  static Word Put(Word old, uint32_t z) { return z << 8 | (old & 0xFF); }
};
template <>
struct Layout<DepthFormat::D32> {
  using Word = uint32_t;
  static uint32_t Get(Word w) { return w; }
  static Word Put(Word, uint32_t z) { return z; }
};

template <DepthFormat D>
typename Layout<D>::Word* Row(const DepthBuffer& b, int y, int x) {
  return reinterpret_cast<typename Layout<D>::Word*>(static_cast<uint8_t*>(b.data) + size_t(y) * b.pitchBytes) + x;
}

template <DepthFormat D, CompareFunc F>
void Test(const DepthBuffer& b, Fragments& f) {
  const auto* row = Row<D>(b, f.y, f.x0);
  for (int k = 0; k < f.n; ++k)
    if (!Passes<F>(f.depth[k], Layout<D>::Get(row[k]))) f.live[k] = 0;
}

template <DepthFormat D>
void Write(const DepthBuffer& b, const Fragments& f) {
  auto* row = Row<D>(b, f.y, f.x0);
  for (int k = 0; k < f.n; ++k)
    if (f.live[k]) row[k] = Layout<D>::Put(row[k], f.depth[k]);
}

template <DepthFormat D>
DepthTestFn ChooseTest(CompareFunc func) {
  switch (func) {
    case CompareFunc::Never: return &Test<D, CompareFunc::Never>;
    case CompareFunc::Less: return &Test<D, CompareFunc::Less>;
    case CompareFunc::Equal: return &Test<D, CompareFunc::Equal>;
    case CompareFunc::LessEqual: return &Test<D, CompareFunc::LessEqual>;
    case CompareFunc::Greater: return &Test<D, CompareFunc::Greater>;
    case CompareFunc::NotEqual: return &Test<D, CompareFunc::NotEqual>;
    case CompareFunc::GreaterEqual: return &Test<D, CompareFunc::GreaterEqual>;
    default: return nullptr;  // Always: no test
  }
}

// D24X8 shares D24S8's layout.
DepthFormat Canonical(DepthFormat format) { return format == DepthFormat::D24X8 ? DepthFormat::D24S8 : format; }

}  // namespace

double DepthScale(DepthFormat format) {
  switch (Canonical(format)) {
    case DepthFormat::D16: return 65535.0;
    case DepthFormat::D32: return 4294967295.0;
    default: return 16777215.0;
  }
}

uint32_t QuantizeDepth(double z, DepthFormat format) {
  if (!(z > 0)) z = 0;
  if (z > 1) z = 1;
  return uint32_t(z * DepthScale(format) + 0.5);
}

DepthTestFn ChooseDepthTest(DepthFormat format, CompareFunc func) {
  switch (Canonical(format)) {
    case DepthFormat::D16: return ChooseTest<DepthFormat::D16>(func);
    case DepthFormat::D32: return ChooseTest<DepthFormat::D32>(func);
    default: return ChooseTest<DepthFormat::D24S8>(func);
  }
}

DepthWriteFn ChooseDepthWrite(DepthFormat format) {
  switch (Canonical(format)) {
    case DepthFormat::D16: return &Write<DepthFormat::D16>;
    case DepthFormat::D32: return &Write<DepthFormat::D32>;
    default: return &Write<DepthFormat::D24S8>;
  }
}

}  // namespace tw::d3d::raster
