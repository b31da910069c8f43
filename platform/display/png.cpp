#include "display/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "runtime/atomic_file.h"

namespace tw::display {
namespace {

struct PngWriter {
  files::AtomicFile file;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

// The header and the rows; false when libpng failed (its error handler jumps back here). Only
// plain values live across the setjmp, so nothing the jump skips needs destroying.
bool WriteImage(png_structp png, png_infop info, FILE* stream, const PixelRows& rows, PngColorSpace space,
                png_byte* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, stream);
  png_set_IHDR(png, info, rows.width, rows.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (space == PngColorSpace::Srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  for (int y = 0; y < rows.height; ++y) {
    const uint32_t* src = rows.first + static_cast<size_t>(y) * rows.stride;
    for (int x = 0; x < rows.width; ++x) {
      row[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

// The file is written whole or not at all (a failed write leaves what was there). Errors name what
// failed with the system's reason ("cannot open for writing: ...", "cannot write: ..."); libpng's
// own handlers, which print to stderr, are replaced so the caller reports instead.
bool WritePng(const std::string& path, const PixelRows& rows, PngColorSpace space, std::string* error) {
  PngWriter out;
  if (!out.file.Open(path, error)) return false;
  errno = 0;
  auto quietError = [](png_structp png, png_const_charp) { png_longjmp(png, 1); };
  auto quietWarning = [](png_structp, png_const_charp) {};
  out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (out.png) out.info = png_create_info_struct(out.png);
  if (!out.png || !out.info) {
    if (error) *error = "libpng could not start";
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(rows.width) * 3);
  if (!WriteImage(out.png, out.info, out.file.Stream(), rows, space, row.data())) {
    if (error) *error = "cannot write: " + files::Reason(errno ? errno : EIO);
    return false;
  }
  return out.file.Commit(error);
}

bool ReadPng(const std::string& path, Image* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // little-endian words read 0xAARRGGBB
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  for (uint32_t& p : pixels) p &= 0x00FFFFFF;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels = std::move(pixels);
  return true;
}

}  // namespace tw::display
