// Exported: brushes, pens, FillRect, shapes, pixels and the blits (BitBlt, StretchBlt, TransparentBlt).
#include <windows.h>

#include <cwchar>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gdi/api_support.h"
#include "gdi/bitmap.h"
#include "gdi/blitter.h"
#include "gdi/brush.h"
#include "gdi/color.h"
#include "gdi/pen.h"
#include "gdi/shapes.h"
#include "runtime/faults.h"
#include "runtime/counters.h"

using namespace tw;
using namespace tw::gdi;

namespace {

// Carries out the drawing calls made on a DC. A typical call opens its trace, turns handles into
// objects, takes the DC's Surface from Target, changes pixels through it and ends with Dc::Drawn.
// BitBlt and StretchBlt share StretchCommon, which checks the arguments before RasterBlit picks a
// fill or a Blitter copy; TransparentBlt drives the Blitter itself because it has to test pixels
// against a key. CopyKeyedRow is the row copier for both routes, and a plain copy hands it a key
// that cannot match. The draw counter moves only for the outermost traced call.
std::string RectArg(const RECT* r) { return r ? trace::RectText(r->left, r->top, r->right, r->bottom) : "NULL"; }

// A key no 0x00RRGGBB colour equals.
constexpr uint32_t kNoKey = 0xFF000000u;

#if defined(__x86_64__)
// Handles whole groups of eight and returns how many pixels it finished, so the caller must
// complete the row: n = 21 returns 16 and leaves five. The target attribute allows AVX2
// instructions in this function alone, so it may run only after the CPU has been checked.
__attribute__((target("avx2"))) int CopyKeyedRowAvx2(const uint32_t* s, uint32_t* d, int n, uint32_t key,
                                                      uint32_t keep) {
  int i = 0;
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), keyed = _mm256_set1_epi32(int(key));
  const __m256i kept = _mm256_set1_epi32(int(keep));
  for (; i + 8 <= n; i += 8) {
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    // The top byte is masked off before comparing, so a pixel matches on its 24 colour bits
    // whatever its high byte holds. A key with a nonzero high byte therefore matches no pixel.
    __m256i skip = _mm256_cmpeq_epi32(_mm256_and_si256(p, colour), keyed);
    __m256i out = _mm256_and_si256(p, kept);
    if (_mm256_testz_si256(skip, skip)) {  // no pixel of the eight is the key: the row is not read
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
      continue;
    }
    __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    // The blend takes the old destination where the mask is set. Each lane of the mask is all ones
    // or all zeros, so a pixel is kept or replaced as a whole.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(out, q, skip));
  }
  return i;
}
#endif

// d[i] = s[i] & keep where the colour of s[i] is not `key`; d[i] stays where it is.
void CopyKeyedRow(const uint32_t* s, uint32_t* d, int n, uint32_t key, uint32_t keep) {
  // One index runs through all the stages, each resuming where the last stopped. With n = 15 on an
  // AVX2 machine, pixels 0 to 7 go eight wide, 8 to 11 four wide and 12 to 14 singly.
  int i = 0;
#if defined(__x86_64__)
  // The static keeps the answer, so the CPU is asked once and not for each row.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) i = CopyKeyedRowAvx2(s, d, n, key, keep);
#endif
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF), keyed = _mm_set1_epi32(int(key)), kept = _mm_set1_epi32(int(keep));
  for (; i + 4 <= n; i += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // Unlike the AVX2 loop, this one reads and rewrites the destination even when no pixel is the
    // key. SSE2 has no blend instruction, so the choice is built from and, andnot and or.
    __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i skip = _mm_cmpeq_epi32(_mm_and_si128(p, colour), keyed);
    __m128i out = _mm_or_si128(_mm_and_si128(skip, q), _mm_andnot_si128(skip, _mm_and_si128(p, kept)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
  }
#endif
  // Finishes the last few pixels after the wide loops, or does the entire row in a build with
  // neither of them.
  for (; i < n; ++i)
    if ((s[i] & 0x00FFFFFFu) != key) d[i] = s[i] & keep;
}

}  // namespace

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  trace::Call call("CreateSolidBrush");
  if (call.Writes()) call.Arg(ColorText(color));
  // Tested before the brush is made, so a forced failure adds nothing to the handle table.
  if (faults::ShouldFail("CreateSolidBrush")) return call.Result(static_cast<HBRUSH>(nullptr));
  // Only the 24 colour bits are stored: 0x02123456 becomes 0x00123456.
  auto brush = std::make_unique<Brush>(Brush::Style::Solid, color & 0x00FFFFFFu);
  return call.Result(static_cast<HBRUSH>(
      HandleTable::Instance().Add(std::move(brush), "HBRUSH", HandleTable::Ownership::Program)));
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  trace::Call call("CreatePen");
  if (call.Writes()) call.Arg(int64_t{style}).Arg(int64_t{width}).Arg(ColorText(color));
  // The accepted styles are the range from PS_SOLID to 6; anything else gives a null handle and a
  // note in the trace.
  if (style < PS_SOLID || style > 6 /* PS_INSIDEFRAME */) {
    call.Out("invalid style");
    return call.Result(static_cast<HPEN>(nullptr));
  }
  // A negative width is stored as 0, so -3 and 0 make the same pen.
  auto pen = std::make_unique<Pen>(style, width < 0 ? 0 : width, color & 0x00FFFFFFu);
  return call.Result(static_cast<HPEN>(
      HandleTable::Instance().Add(std::move(pen), "HPEN", HandleTable::Ownership::Program)));
}

int WINAPI FillRect(HDC dcHandle, const RECT* rect, HBRUSH brushHandle) {
  trace::Call call("FillRect");
  if (call.Writes()) call.Arg(dcHandle).Arg(RectArg(rect)).Arg(brushHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  // Both handles are looked up before either result is tested, so a call with two bad handles
  // notes both in the trace.
  auto* brush = LookUp<Brush>(brushHandle, ObjectKind::Brush, call, "HBRUSH");
  if (!dc || !brush) return call.Result(0);
  if (!rect) {
    call.Out("null rectangle");
    return call.Result(0);
  }
  if (call.Outermost()) ++counters::Current().gdiDraws;
  // A memory DC's bitmap filled whole only records the colour.
  Bitmap* bitmap = dc->MemoryBitmap();
  // The rectangle has to cover the bitmap: for one of 64 by 32, {0, 0, 64, 32} and {-5, -5, 100,
  // 100} qualify and {1, 0, 64, 32} does not. FillAll must stay last in the condition because it
  // acts on the bitmap; when it returns false the ordinary fill below does the work.
  if (bitmap && brush->Paints() && rect->left <= 0 && rect->top <= 0 && rect->right >= bitmap->Width() &&
      rect->bottom >= bitmap->Height() && bitmap->FillAll(PixelFromColorRef(brush->Color()))) {
    // Counted as the fill it stands for.
    counters::Current().gdiPixelsFilled += uint64_t(bitmap->Width()) * uint64_t(bitmap->Height());
    return call.Result(1);
  }
  Surface surface = dc->Target();
  // A brush that paints nothing leaves the pixels alone, yet the call still succeeds with 1.
  if (brush->Paints()) surface.Fill({rect->left, rect->top, rect->right, rect->bottom}, PixelFromColorRef(brush->Color()));
  Dc::Drawn(surface);
  return call.Result(1);
}

BOOL WINAPI Ellipse(HDC dcHandle, int left, int top, int right, int bottom) {
  trace::Call call("Ellipse");
  call.Arg(dcHandle).Arg(int64_t{left}).Arg(int64_t{top}).Arg(int64_t{right}).Arg(int64_t{bottom});
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(FALSE);
  Surface surface = dc->Target();
  // The pen and brush are the ones selected at this moment. Both pointers are dereferenced without
  // a test, so a DC must have a pen and a brush selected at all times.
  Shapes::Ellipse(surface, {left, top, right, bottom}, *dc->Current().pen, *dc->Current().brush);
  Dc::Drawn(surface);
  if (call.Outermost()) ++counters::Current().gdiDraws;
  return call.Result(TRUE);
}

BOOL WINAPI Rectangle(HDC dcHandle, int left, int top, int right, int bottom) {
  trace::Call call("Rectangle");
  call.Arg(dcHandle).Arg(int64_t{left}).Arg(int64_t{top}).Arg(int64_t{right}).Arg(int64_t{bottom});
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(FALSE);
  Surface surface = dc->Target();
  // Follows the same steps as Ellipse: take the target, draw with the DC's current pen and brush,
  // then report the surface to Dc::Drawn.
  Shapes::Rectangle(surface, {left, top, right, bottom}, *dc->Current().pen, *dc->Current().brush);
  Dc::Drawn(surface);
  if (call.Outermost()) ++counters::Current().gdiDraws;
  return call.Result(TRUE);
}

COLORREF WINAPI GetPixel(HDC dcHandle, int x, int y) {
  trace::Call call("GetPixel");
  call.Arg(dcHandle).Arg(int64_t{x}).Arg(int64_t{y});
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(static_cast<COLORREF>(CLR_INVALID));
  Surface surface = dc->Target();
  // Stays CLR_INVALID unless the callback below runs, which is how a point outside the clip or the
  // surface is reported.
  COLORREF result = CLR_INVALID;
  // Only pixels that can be seen (inside the clip) can be read, as on the platform.
  surface.ForEachVisible({x, y, x + 1, y + 1}, [&](const PixelRect& r) {
    result = ColorRefFromPixel(surface.Row(r.top)[r.left]);
  });
  return call.Result(result);
}

COLORREF WINAPI SetPixel(HDC dcHandle, int x, int y, COLORREF color) {
  trace::Call call("SetPixel");
  if (call.Writes()) call.Arg(dcHandle).Arg(int64_t{x}).Arg(int64_t{y}).Arg(ColorText(color));
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(static_cast<COLORREF>(-1));
  Surface surface = dc->Target();
  bool visible = false;
  // The one-pixel rectangle {x, y, x + 1, y + 1} serves purely as a visibility test here; the
  // callback runs only if something of it is left after clipping.
  surface.ForEachVisible({x, y, x + 1, y + 1}, [&](const PixelRect&) { visible = true; });
  // Converted to COLORREF, -1 is 0xFFFFFFFF, the value of CLR_INVALID. Returning here also skips
  // Dc::Drawn, as nothing changed.
  if (!visible) return call.Result(static_cast<COLORREF>(-1));
  surface.SetPixel(x, y, PixelFromColorRef(color));
  Dc::Drawn(surface);
  // The result is the requested colour without its top byte, not a value read back from the
  // surface.
  return call.Result(color & 0x00FFFFFFu);
}

namespace {

// The raster operations supported: the source copy and the ones that need no pattern but the brush.
bool RasterBlit(Dc& dst, PixelRect to, Dc* src, PixelRect from, DWORD rop) {
  Surface target = dst.Target();
  const Brush* brush = dst.Current().brush;
  // The 0 for a brush that paints nothing is a placeholder and is not drawn, since PATCOPY tests
  // Paints again before it fills.
  const uint32_t pattern = brush->Paints() ? PixelFromColorRef(brush->Color()) : 0;
  switch (rop) {
    case BLACKNESS: target.Fill(to, 0); break;
    case WHITENESS: target.Fill(to, 0x00FFFFFF); break;
    case PATCOPY: if (brush->Paints()) target.Fill(to, pattern); break;
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT: {
      // StretchCommon passes a null source only for the three operations that need none, so this
      // guards against a direct caller.
      if (!src) return false;
      Surface source = src->Target();
      // Combines one source pixel into the destination and returns true because it handles each
      // pixel it is given; the matching function in TransparentBlt returns false for a pixel it
      // leaves alone. For SRCPAINT, s = 0x00F0 and d = 0x0F00 give 0x0FF0.
      auto op = [rop](uint32_t s, uint32_t& d) {
        switch (rop) {
          case SRCPAINT: d |= s; break;
          case SRCAND: d &= s; break;
          case SRCINVERT: d ^= s; break;
          default: d = s; break;
        }
        return true;
      };
      // Only the plain copy supplies a row function. The combining operations depend on the old
      // destination value, so they go through op alone.
      if (rop == SRCCOPY)  // no colour is the key: every pixel is copied
        Blitter::Copy(target, to, source, from, op, [](const uint32_t* s, uint32_t* d, int n, uint32_t keep) {
          CopyKeyedRow(s, d, n, kNoKey, keep);
        });
      else
        Blitter::Copy(target, to, source, from, op);
      break;
    }
    // An unknown operation leaves before Dc::Drawn with no pixel changed, and StretchCommon turns
    // the false into a trace note.
    default: return false;
  }
  Dc::Drawn(target);
  return true;
}

// An unknown operation counts as needing a source. With a null source handle such a call is
// therefore noted as a bad HDC, not as an unsupported operation.
bool NeedsSource(DWORD rop) { return rop != BLACKNESS && rop != WHITENESS && rop != PATCOPY; }

// Works inside the caller's trace, so its notes appear under BitBlt or StretchBlt. All the
// argument checks come before any drawing.
BOOL StretchCommon(trace::Call& call, HDC dest, int x, int y, int width, int height, HDC source, int sx,
                   int sy, int sw, int sh, DWORD rop) {
  Dc* dst = LookUpDc(dest, call);
  if (!dst) return FALSE;
  Dc* src = nullptr;
  if (NeedsSource(rop)) {
    src = LookUpDc(source, call);
    if (!src) return FALSE;
  }
  // Only negative sizes are refused; a zero width or height passes on as an empty rectangle.
  if (width < 0 || height < 0 || sw < 0 || sh < 0) {
    call.Out("mirrored blits are not supported");
    return FALSE;
  }
  // Sizes become exclusive right and bottom edges: x = 10 with width = 20 covers columns 10 to 29
  // and gives right = 30.
  if (!RasterBlit(*dst, {x, y, x + width, y + height}, src, {sx, sy, sx + sw, sy + sh}, rop)) {
    call.Out("raster operation not supported");
    return FALSE;
  }
  if (call.Outermost()) ++counters::Current().gdiDraws;
  return TRUE;
}

}  // namespace

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                   DWORD rop) {
  trace::Call call("BitBlt");
  if (call.Writes())
    call.Arg(dest).Arg(int64_t{x}).Arg(int64_t{y}).Arg(int64_t{width}).Arg(int64_t{height}).Arg(source)
        .Arg(int64_t{sourceX}).Arg(int64_t{sourceY}).Arg(trace::Hex(rop));
  // The destination size doubles as the source size, which makes this the unscaled case of
  // StretchBlt.
  return call.Result(StretchCommon(call, dest, x, y, width, height, source, sourceX, sourceY, width, height, rop));
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, DWORD rop) {
  trace::Call call("StretchBlt");
  if (call.Writes())
    call.Arg(dest).Arg(int64_t{x}).Arg(int64_t{y}).Arg(int64_t{width}).Arg(int64_t{height}).Arg(source)
        .Arg(int64_t{sourceX}).Arg(int64_t{sourceY}).Arg(int64_t{sourceWidth}).Arg(int64_t{sourceHeight})
        .Arg(trace::Hex(rop));
  return call.Result(StretchCommon(call, dest, x, y, width, height, source, sourceX, sourceY, sourceWidth,
                                   sourceHeight, rop));
}

BOOL WINAPI TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX,
                           int sourceY, int sourceWidth, int sourceHeight, UINT transparent) {
  trace::Call call("TransparentBlt");
  if (call.Writes())
    call.Arg(dest).Arg(int64_t{x}).Arg(int64_t{y}).Arg(int64_t{width}).Arg(int64_t{height}).Arg(source)
        .Arg(int64_t{sourceX}).Arg(int64_t{sourceY}).Arg(int64_t{sourceWidth}).Arg(int64_t{sourceHeight})
        .Arg(ColorText(transparent));
  Dc* dst = LookUpDc(dest, call);
  // The source is looked up only once the destination is known to be valid, so at most one bad
  // handle is noted.
  Dc* src = dst ? LookUpDc(source, call) : nullptr;
  if (!dst || !src) return call.Result(FALSE);
  if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) {
    call.Out("negative size");
    return call.Result(FALSE);
  }
  Surface target = dst->Target();
  // The key must be in pixel form, as it is compared with raw source pixels and not with COLORREF
  // values.
  const uint32_t key = PixelFromColorRef(transparent);
  // A one-to-one copy from another bitmap whose rows wait for a colour reads the colour of those
  // rows instead of writing them first (the row copy is the only reader on that path).
  Bitmap* waiting = src->MemoryBitmap();
  // The two bitmaps must differ because the source rows are read here while they still wait for
  // their colour. Scaled copies and monochrome targets take the ordinary path through Target.
  const bool peek = waiting && waiting->AnyWaiting() && waiting != dst->MemoryBitmap() && width == sourceWidth &&
                    height == sourceHeight && !target.Monochrome();
  Surface from = peek ? waiting->PeekSurface() : src->Target();
  // Null when not peeking; the row function tests peek before it uses this pointer.
  const uint32_t* base = peek ? from.Row(0) : nullptr;
  // Turns a source pointer back into a row number: with a width of 100, s = base + 305 lies in row
  // 3. This relies on rows following each other exactly one width apart.
  const int pitch = from.Width();
  Blitter::Copy(target, {x, y, x + width, y + height}, from,
                {sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight},
                [key](uint32_t s, uint32_t& d) {
                  // Returning false leaves the destination pixel as it was, which is what makes
                  // the key colour transparent.
                  if ((s & 0x00FFFFFFu) == key) return false;
                  d = s;
                  return true;
                },
                [&](const uint32_t* s, uint32_t* d, int n, uint32_t keep) {
                  if (peek && waiting->RowWaits(static_cast<int>((s - base) / pitch))) {
                    const uint32_t c = waiting->WaitingColor();
                    // wmemset stores wchar_t units, so it can fill pixels only where a wchar_t is
                    // as wide as a pixel.
                    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
                    // A waiting row has a single colour, so one test decides for all n pixels:
                    // either the row is filled or nothing is written.
                    if ((c & 0x00FFFFFFu) != key)
                      std::wmemset(reinterpret_cast<wchar_t*>(d), static_cast<wchar_t>(c & keep), size_t(n));
                    // Leaves before CopyKeyedRow, because the stored pixels of a waiting row do
                    // not hold its colour yet.
                    return;
                  }
                  CopyKeyedRow(s, d, n, key, keep);
                });
  Dc::Drawn(target);
  if (call.Outermost()) ++counters::Current().gdiDraws;
  return call.Result(TRUE);
}
