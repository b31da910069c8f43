// Depth test and write; see depth.h.
#include "d3d9/raster/depth.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "d3d9/raster/alpha_test.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {
namespace {

// How one stored word of each format holds depth: Word is its type, Get takes the depth out in the
// format's integer units, Put builds the word to store from the old word and a new depth. D24X8
// has no specialisation, so a format must pass through Canonical before it picks one.
template <DepthFormat D>
struct Layout;
template <>
struct Layout<DepthFormat::D16> {
  using Word = uint16_t;
  static uint32_t Get(Word w) { return w; }
  // The cast keeps the low 16 bits, so z must already be in D16 units (at most 65535).
  static Word Put(Word, uint32_t z) { return Word(z); }
};
template <>
struct Layout<DepthFormat::D24S8> {
  using Word = uint32_t;
  static uint32_t Get(Word w) { return w >> 8; }
  // The old word supplies the stencil byte: old 0x123456AB with z 0xFFFFFF gives 0xFFFFFFAB. z
  // must be below 2^24, since higher bits are shifted out.
  static Word Put(Word old, uint32_t z) { return z << 8 | (old & 0xFF); }
};
template <>
struct Layout<DepthFormat::D32> {
  using Word = uint32_t;
  static uint32_t Get(Word w) { return w; }
  static Word Put(Word, uint32_t z) { return z; }
};

// Pixel x of row y as a typed pointer. The pitch counts bytes, so it is added before the cast,
// while x counts words and is added after it.
template <DepthFormat D>
typename Layout<D>::Word* Row(const DepthBuffer& b, int y, int x) {
  return reinterpret_cast<typename Layout<D>::Word*>(static_cast<uint8_t*>(b.data) + size_t(y) * b.pitchBytes) + x;
}

#if defined(TW_RASTER_X86)
// Eight incoming depths against eight stored ones (both below 2^32, compared unsigned): all ones
// in the lanes that pass.
template <CompareFunc F>
__attribute__((target("avx2"), always_inline)) inline __m256i PassLanes(__m256i in, __m256i stored) {
  // AVX2 compares 32-bit lanes as signed only. Flipping the top bit of both sides turns unsigned
  // order into signed order: 0x80000000 against 1 becomes 0 against a negative number and still
  // counts as greater. D32 depths need this because they use the top bit.
  const __m256i bias = _mm256_set1_epi32(int(0x80000000u));
  const __m256i a = _mm256_xor_si256(in, bias), b = _mm256_xor_si256(stored, bias), ones = _mm256_set1_epi32(-1);
  if constexpr (F == CompareFunc::Less) return _mm256_cmpgt_epi32(b, a);
  else if constexpr (F == CompareFunc::Equal) return _mm256_cmpeq_epi32(a, b);
  else if constexpr (F == CompareFunc::LessEqual) return _mm256_xor_si256(_mm256_cmpgt_epi32(a, b), ones);
  else if constexpr (F == CompareFunc::Greater) return _mm256_cmpgt_epi32(a, b);
  else if constexpr (F == CompareFunc::NotEqual) return _mm256_xor_si256(_mm256_cmpeq_epi32(a, b), ones);
  else if constexpr (F == CompareFunc::GreaterEqual) return _mm256_xor_si256(_mm256_cmpgt_epi32(b, a), ones);
  else return _mm256_setzero_si256();  // Never
}

// Test over 32-bit depth words, eight at a time where all eight pass (the rest one by one).
template <DepthFormat D, CompareFunc F>
__attribute__((target("avx2"))) void TestAvx2(const DepthBuffer& b, Fragments& f) {
  const auto* row = Row<D>(b, f.y, f.x0);
  int k = 0;
  for (; k + 8 <= f.n; k += 8) {
    __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k));
    // Drops the stencil byte, so the stored lanes are in the same units as f.depth.
    if constexpr (D == DepthFormat::D24S8) stored = _mm256_srli_epi32(stored, 8);
    const __m256i pass = PassLanes<F>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.depth + k)), stored);
    // With all eight passing there is nothing to clear. live is not set to 1 here, so a pixel that
    // an earlier stage killed stays dead.
    if (_mm256_movemask_ps(_mm256_castsi256_ps(pass)) == 0xFF) continue;
    for (int j = k; j < k + 8; ++j)
      if (!Passes<F>(f.depth[j], Layout<D>::Get(row[j]))) f.live[j] = 0;
  }
  // The last n % 8 pixels go singly, because a full load would read beyond the run.
  for (; k < f.n; ++k)
    if (!Passes<F>(f.depth[k], Layout<D>::Get(row[k]))) f.live[k] = 0;
}

// Write over 32-bit depth words, eight at a time where all eight are live.
template <DepthFormat D>
__attribute__((target("avx2"))) void WriteAvx2(const DepthBuffer& b, const Fragments& f) {
  auto* row = Row<D>(b, f.y, f.x0);
  int k = 0;
  for (; k + 8 <= f.n; k += 8) {
    uint64_t live;
    // Reads eight live flags as one integer, so a single compare shows whether each byte is
    // exactly 1. Any other pattern takes the loop below, which skips the dead pixels.
    std::memcpy(&live, f.live + k, 8);
    if (live == 0x0101010101010101u) {
      __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.depth + k));
      if constexpr (D == DepthFormat::D24S8) {
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k));
        // Moves the new depth into the upper 24 bits and keeps the low byte of each stored word,
        // as Layout's Put does.
        z = _mm256_or_si256(_mm256_slli_epi32(z, 8), _mm256_and_si256(old, _mm256_set1_epi32(0xFF)));
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + k), z);
      continue;
    }
    for (int j = k; j < k + 8; ++j)
      if (f.live[j]) row[j] = Layout<D>::Put(row[j], f.depth[j]);
  }
  for (; k < f.n; ++k)
    if (f.live[k]) row[k] = Layout<D>::Put(row[k], f.depth[k]);
}
// Whether all n depths pass, eight at a time; stops at the first that fails.
template <DepthFormat D, CompareFunc F>
__attribute__((target("avx2"))) bool RowTestAvx2(const DepthBuffer& b, int y, int x0, int n, const uint32_t* depths) {
  const auto* row = Row<D>(b, y, x0);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k));
    if constexpr (D == DepthFormat::D24S8) stored = _mm256_srli_epi32(stored, 8);
    const __m256i pass = PassLanes<F>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(depths + k)), stored);
    if (_mm256_movemask_ps(_mm256_castsi256_ps(pass)) != 0xFF) return false;
  }
  for (; k < n; ++k)
    if (!Passes<F>(depths[k], Layout<D>::Get(row[k]))) return false;
  // Also the answer for n of 0, where no depth fails.
  return true;
}

// Stores all n depths without looking at any live flags, so it suits only runs in which every
// pixel is to be written.
template <DepthFormat D>
__attribute__((target("avx2"))) void RowWriteAvx2(const DepthBuffer& b, int y, int x0, int n, const uint32_t* depths) {
  auto* row = Row<D>(b, y, x0);
  int k = 0;
  const __m256i stencil = _mm256_set1_epi32(0xFF);
  for (; k + 8 <= n; k += 8) {
    __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(depths + k));
    if constexpr (D == DepthFormat::D24S8) {
      const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k));
      z = _mm256_or_si256(_mm256_slli_epi32(z, 8), _mm256_and_si256(old, stencil));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + k), z);
  }
  for (; k < n; ++k) row[k] = Layout<D>::Put(row[k], depths[k]);
}
#endif

// Gives the same answer as RowTestAvx2 but reads the whole row, gathering the results with &
// instead of leaving at the first failure.
template <DepthFormat D, CompareFunc F>
bool RowTest(const DepthBuffer& b, int y, int x0, int n, const uint32_t* depths) {
  const auto* row = Row<D>(b, y, x0);
  bool all = true;
  for (int k = 0; k < n; ++k) all &= Passes<F>(depths[k], Layout<D>::Get(row[k]));
  return all;
}

template <DepthFormat D>
void RowWrite(const DepthBuffer& b, int y, int x0, int n, const uint32_t* depths) {
  auto* row = Row<D>(b, y, x0);
  for (int k = 0; k < n; ++k) row[k] = Layout<D>::Put(row[k], depths[k]);
}

// Scalar form for D16 and for processors without AVX2. It only ever clears live, so several tests
// can run one after another on the same fragments.
template <DepthFormat D, CompareFunc F>
void Test(const DepthBuffer& b, Fragments& f) {
  const auto* row = Row<D>(b, f.y, f.x0);
  for (int k = 0; k < f.n; ++k)
    if (!Passes<F>(f.depth[k], Layout<D>::Get(row[k]))) f.live[k] = 0;
}

// Reads live as the earlier stages left it, so it must run after every test that can kill a pixel;
// dead pixels keep their stored depth.
template <DepthFormat D>
void Write(const DepthBuffer& b, const Fragments& f) {
  auto* row = Row<D>(b, f.y, f.x0);
  for (int k = 0; k < f.n; ++k)
    if (f.live[k]) row[k] = Layout<D>::Put(row[k], f.depth[k]);
}

// The widest Test and Write this processor runs for the format.
template <DepthFormat D, CompareFunc F>
DepthTestFn TestFn() {
#if defined(TW_RASTER_X86)
  // The AVX2 loops load eight 32-bit words, which does not fit D16's 16-bit ones. The constexpr
  // test keeps them from being instantiated for D16 at all, and HasAvx2 decides at run time for
  // the other formats.
  if constexpr (D != DepthFormat::D16)
    if (HasAvx2()) return &TestAvx2<D, F>;
#endif
  return &Test<D, F>;
}
template <DepthFormat D>
DepthWriteFn WriteFn() {
#if defined(TW_RASTER_X86)
  if constexpr (D != DepthFormat::D16)
    if (HasAvx2()) return &WriteAvx2<D>;
#endif
  return &Write<D>;
}

template <DepthFormat D, CompareFunc F>
DepthRowTestFn RowTestFn() {
#if defined(TW_RASTER_X86)
  if constexpr (D != DepthFormat::D16)
    if (HasAvx2()) return &RowTestAvx2<D, F>;
#endif
  return &RowTest<D, F>;
}
template <DepthFormat D>
DepthRowWriteFn RowWriteFn() {
#if defined(TW_RASTER_X86)
  if constexpr (D != DepthFormat::D16)
    if (HasAvx2()) return &RowWriteAvx2<D>;
#endif
  return &RowWrite<D>;
}

// pick(F) for the function F names; null for Always (no test).
template <class Fn, class Pick>
Fn ChooseByFunc(CompareFunc func, Pick pick) {
  // Turns the run-time value into a type, so that pick can use it as a template argument and each
  // comparison gets its own loop with no branch on func inside.
  switch (func) {
    case CompareFunc::Never: return pick(std::integral_constant<CompareFunc, CompareFunc::Never>{});
    case CompareFunc::Less: return pick(std::integral_constant<CompareFunc, CompareFunc::Less>{});
    case CompareFunc::Equal: return pick(std::integral_constant<CompareFunc, CompareFunc::Equal>{});
    case CompareFunc::LessEqual: return pick(std::integral_constant<CompareFunc, CompareFunc::LessEqual>{});
    case CompareFunc::Greater: return pick(std::integral_constant<CompareFunc, CompareFunc::Greater>{});
    case CompareFunc::NotEqual: return pick(std::integral_constant<CompareFunc, CompareFunc::NotEqual>{});
    case CompareFunc::GreaterEqual: return pick(std::integral_constant<CompareFunc, CompareFunc::GreaterEqual>{});
    default: return nullptr;  // Always: no test
  }
}

template <DepthFormat D>
DepthTestFn ChooseTest(CompareFunc func) {
  return ChooseByFunc<DepthTestFn>(func, [](auto f) { return TestFn<D, decltype(f)::value>(); });
}

// D24X8 shares D24S8's layout.
DepthFormat Canonical(DepthFormat format) { return format == DepthFormat::D24X8 ? DepthFormat::D24S8 : format; }

}  // namespace

// The largest depth value of the format, 2^bits - 1. A double holds even the 32-bit one exactly.
double DepthScale(DepthFormat format) {
  switch (Canonical(format)) {
    case DepthFormat::D16: return 65535.0;
    case DepthFormat::D32: return 4294967295.0;
    default: return 16777215.0;
  }
}

uint32_t QuantizeDepth(double z, DepthFormat format) {
  // Written as a negated test so that NaN, which fails every comparison, becomes 0 along with the
  // negatives; converting NaN to an integer would be undefined.
  if (!(z > 0)) z = 0;
  if (z > 1) z = 1;
  // Adding 0.5 before truncating rounds to nearest: 0.5 in D16 is 32767.5 + 0.5, stored as 32768.
  // At z = 1 in D32 the sum 4294967295.5 still truncates to a value that fits.
  return uint32_t(z * DepthScale(format) + 0.5);
}

// The result is null for CompareFunc::Always, so a caller must check it before calling.
DepthTestFn ChooseDepthTest(DepthFormat format, CompareFunc func) {
  switch (Canonical(format)) {
    case DepthFormat::D16: return ChooseTest<DepthFormat::D16>(func);
    case DepthFormat::D32: return ChooseTest<DepthFormat::D32>(func);
    default: return ChooseTest<DepthFormat::D24S8>(func);
  }
}

DepthRowTestFn ChooseDepthRowTest(DepthFormat format, CompareFunc func) {
  // The format travels as a type too, because a lambda's argument value could not serve as a
  // template argument; decltype recovers it inside.
  auto choose = [func](auto format) {
    return ChooseByFunc<DepthRowTestFn>(
        func, [](auto f) { return RowTestFn<decltype(format)::value, decltype(f)::value>(); });
  };
  switch (Canonical(format)) {
    case DepthFormat::D16: return choose(std::integral_constant<DepthFormat, DepthFormat::D16>{});
    case DepthFormat::D32: return choose(std::integral_constant<DepthFormat, DepthFormat::D32>{});
    default: return choose(std::integral_constant<DepthFormat, DepthFormat::D24S8>{});
  }
}

DepthRowWriteFn ChooseDepthRowWrite(DepthFormat format) {
  switch (Canonical(format)) {
    case DepthFormat::D16: return RowWriteFn<DepthFormat::D16>();
    case DepthFormat::D32: return RowWriteFn<DepthFormat::D32>();
    default: return RowWriteFn<DepthFormat::D24S8>();
  }
}

// Unlike the test choosers this one returns a routine for every format, so a caller that wants no
// depth write must skip the call itself.
DepthWriteFn ChooseDepthWrite(DepthFormat format) {
  switch (Canonical(format)) {
    case DepthFormat::D16: return WriteFn<DepthFormat::D16>();
    case DepthFormat::D32: return WriteFn<DepthFormat::D32>();
    default: return WriteFn<DepthFormat::D24S8>();
  }
}

}  // namespace tw::d3d::raster
