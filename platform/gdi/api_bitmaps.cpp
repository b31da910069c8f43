// Exported: bitmaps and DIB sections. Pixels are 32 bits (0x00RRGGBB); a DIB section of another depth
// is refused rather than drawn wrongly.
#include <windows.h>

#include <memory>

#include "gdi/api_support.h"
#include "gdi/bitmap.h"
#include "runtime/faults.h"

using namespace tw;
using namespace tw::gdi;

namespace {

// The limit itself is allowed: 8192 x 8192 is exactly 2^26 pixels and passes, one more row does
// not.
constexpr int64_t kMaxPixels = int64_t{1} << 26;  // 256 MiB of pixels at most

// A bitmap, or null with "out of memory" on the call's line when its pixels cannot be had.
std::unique_ptr<Bitmap> MakeBitmap(trace::Call& call, int width, int height, int bpp, Bitmap::Type type, bool topDown) {
  // The exception is caught here so that it does not leave an exported function; callers turn the
  // null into a null handle.
  try {
    return std::make_unique<Bitmap>(width, height, bpp, type, topDown);
  } catch (const std::bad_alloc&) {
    call.Out("out of memory");
    return nullptr;
  }
}

// Ownership moves to the handle table, so anything a caller still needs from the bitmap must be
// read before this call.
HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap) {
  return static_cast<HBITMAP>(
      HandleTable::Instance().Add(std::move(bitmap), "HBITMAP", HandleTable::Ownership::Program));
}

std::string SizeText(int w, int h, int bpp) {
  return "(" + std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(bpp) + " bpp)";
}

}  // namespace

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset) {
  trace::Call call("CreateDIBSection");
  call.Arg(dc).Arg(info ? "BITMAPINFO" : "NULL").Arg(int64_t{usage}).Arg(bits ? "&bits" : "NULL")
      .Arg(section).Arg(int64_t{offset});
  // Cleared before the first check, so each failure below leaves the caller a null pointer and not
  // a stale one.
  if (bits) *bits = nullptr;
  auto fail = [&](const char* why) {
    call.Out(why);
    return call.Result(static_cast<HBITMAP>(nullptr));
  };
  if (faults::ShouldFail("CreateDIBSection")) return call.Result(static_cast<HBITMAP>(nullptr));
  if (!info) return fail("null header");
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // This comes before the other header fields are read, since a shorter structure need not contain
  // them. Larger headers that begin with the same fields pass.
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return fail("header too small");
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return fail("invalid usage");
  if (section) return fail("file-mapping sections are not supported");
  if (h.biPlanes != 1) return fail("planes must be 1");
  if (h.biBitCount != 32) return fail("only 32-bit DIB sections are supported");
  if (h.biCompression != BI_RGB) return fail("only BI_RGB is supported");
  // A negative height means top-down rows. It is widened before the sign is turned, because the
  // negation of -2147483648 does not fit 32 bits; the product below fits 64 bits for the same
  // reason.
  const int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
  if (width <= 0 || height <= 0) return fail("empty size");
  if (width * height > kMaxPixels) return fail("too large");
  // The DC is only checked: null is accepted, but a handle that does not resolve fails the call.
  if (dc && !LookUpDc(dc, call)) return call.Result(static_cast<HBITMAP>(nullptr));

  auto bitmap = MakeBitmap(call, static_cast<int>(width), static_cast<int>(height), 32, Bitmap::Type::DibSection,
                           h.biHeight < 0);
  if (!bitmap) return call.Result(static_cast<HBITMAP>(nullptr));
  // The pixel address is taken while the bitmap is still held here, as the next step moves it into
  // the table. The caller's pointer is set only after the handle exists.
  void* memory = bitmap->Bits();
  HBITMAP handle = AddBitmap(std::move(bitmap));
  if (bits) *bits = memory;
  if (call.Writes())
    call.Out(SizeText(static_cast<int>(width), static_cast<int>(height), 32) +
             (h.biHeight < 0 ? " top-down" : " bottom-up"));
  return call.Result(handle);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dcHandle, int width, int height) {
  trace::Call call("CreateCompatibleBitmap");
  call.Arg(dcHandle).Arg(int64_t{width}).Arg(int64_t{height});
  if (faults::ShouldFail("CreateCompatibleBitmap")) return call.Result(static_cast<HBITMAP>(nullptr));
  int bpp = 32;
  if (dcHandle) {
    Dc* dc = LookUpDc(dcHandle, call);
    if (!dc) return call.Result(static_cast<HBITMAP>(nullptr));
    // A memory DC makes bitmaps like the one it holds: monochrome while it has its default bitmap.
    if (dc->GetType() == Dc::Type::Memory && dc->Current().bitmap) bpp = dc->Current().bitmap->BitsPixel();
  }
  // Multiplying in 64 bits keeps a large size from wrapping past the limit. A zero side passes
  // this check and is replaced below.
  if (width < 0 || height < 0 || int64_t{width} * height > kMaxPixels) {
    call.Out("invalid size");
    return call.Result(static_cast<HBITMAP>(nullptr));
  }
  if (width == 0 || height == 0) width = height = 1, bpp = 1;  // as documented: a 1 x 1 monochrome bitmap
  auto bitmap = MakeBitmap(call, width, height, bpp, Bitmap::Type::Device, true);
  if (!bitmap) return call.Result(static_cast<HBITMAP>(nullptr));
  HBITMAP handle = AddBitmap(std::move(bitmap));
  if (call.Writes()) call.Out(SizeText(width, height, bpp));
  return call.Result(handle);
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  trace::Call call("CreateBitmap");
  call.Arg(int64_t{width}).Arg(int64_t{height}).Arg(int64_t{planes}).Arg(int64_t{bitCount}).Arg(bits ? "bits" : "NULL");
  // Only 1 and 32 bits a pixel are accepted, so the copy below needs just two cases.
  if (width < 0 || height < 0 || planes != 1 || (bitCount != 1 && bitCount != 32) ||
      int64_t{width} * height > kMaxPixels) {
    call.Out("unsupported format");
    return call.Result(static_cast<HBITMAP>(nullptr));
  }
  if (width == 0 || height == 0) width = height = 1, bitCount = 1;
  auto bitmap = MakeBitmap(call, width, height, static_cast<int>(bitCount), Bitmap::Type::Device, true);
  if (!bitmap) return call.Result(static_cast<HBITMAP>(nullptr));
  if (bits) {
    uint32_t* out = bitmap->Bits();
    if (bitCount == 32) {
      const auto* in = static_cast<const uint32_t*>(bits);
      for (int64_t i = 0; i < int64_t{width} * height; ++i) out[i] = in[i];
    } else {
      const auto* in = static_cast<const uint8_t*>(bits);
      // Monochrome input rows are padded to 16 bits: a width of 16 takes 2 bytes, 17 takes 4. The
      // leftmost pixel is the highest bit, so x = 9 tests mask 0x40 of the row's second byte. Each
      // bit becomes a whole 32-bit word, white when set and black when clear.
      const int rowBytes = ((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          out[y * width + x] = (in[y * rowBytes + x / 8] & (0x80 >> (x % 8))) ? 0x00FFFFFFu : 0u;
    }
  }
  return call.Result(AddBitmap(std::move(bitmap)));
}
