/*
 * Makes the stock brushes, pens and fonts on first request and returns the same object from then
 * on. Get checks the index, has MakeStock build the object, gives it to the handle table to own
 * and keeps a bare pointer in the GDI state. DefaultBitmap does the same for its one bitmap. A
 * reset clears the table and the pointers together, so the next request builds the object again.
 */
#include "gdi/stock_objects.h"

#include <array>
#include <memory>

#include "gdi/bitmap.h"
#include "gdi/brush.h"
#include "gdi/logical_font.h"
#include "gdi/gdi_state.h"
#include "gdi/handle_table.h"
#include "gdi/pen.h"

namespace tw::gdi {
namespace {

// The system font is the platform's "System" face: a 16-pixel cell, bold and never smoothed, as
// GDI's raster system font is. The fixed fonts are raster fonts too. The GUI font is the 9-point
// dialog face, a TrueType face smoothed like any other.
text::FontRequest StockFontRequest(int index) {
  text::FontRequest r;
  r.charSet = DEFAULT_CHARSET;
  switch (index) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      r.face = u"Courier";
      r.pitchAndFamily = FIXED_PITCH | FF_MODERN;
      r.height = 16;
      r.quality = NONANTIALIASED_QUALITY;
      break;
    case DEFAULT_GUI_FONT:
      r.face = u"MS Shell Dlg";
      // A negative height asks for the em height instead of the cell height: 9 points at 96 dpi
      // are 9 * 96 / 72 = 12 pixels.
      r.height = -12;
      r.weight = FW_NORMAL;
      break;
    default:  // ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT
      r.face = u"System";
      r.height = 16;
      r.weight = FW_BOLD;
      r.quality = NONANTIALIASED_QUALITY;
      break;
  }
  return r;
}

std::unique_ptr<GdiObject> MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return std::make_unique<Brush>(Brush::Style::Solid, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return std::make_unique<Brush>(Brush::Style::Solid, RGB(192, 192, 192));
    case GRAY_BRUSH: return std::make_unique<Brush>(Brush::Style::Solid, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return std::make_unique<Brush>(Brush::Style::Solid, RGB(64, 64, 64));
    case BLACK_BRUSH: return std::make_unique<Brush>(Brush::Style::Solid, RGB(0, 0, 0));
    case NULL_BRUSH: return std::make_unique<Brush>(Brush::Style::Null, 0);
    // DC_BRUSH and DC_PEN are made in the colours a new DC starts with, white for the brush and
    // black for the pen.
    case DC_BRUSH: return std::make_unique<Brush>(Brush::Style::Solid, RGB(255, 255, 255));
    // The stock pens have width 0, which PixelWidth turns into 1 pixel.
    case WHITE_PEN: return std::make_unique<Pen>(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return std::make_unique<Pen>(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return std::make_unique<Pen>(PS_NULL, 0, 0);
    case DC_PEN: return std::make_unique<Pen>(PS_SOLID, 0, RGB(0, 0, 0));
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
      return std::make_unique<LogicalFont>(StockFontRequest(index));
    // DEFAULT_PALETTE and the unused index 9 end here, and Get passes the null on to its caller.
    default: return nullptr;
  }
}

const char* StockName(int index) {
  // The index picks the name by position, so the order must follow the GetStockObject constants.
  // The entry after NULL_PEN holds the place of index 9 and keeps OEM_FIXED_FONT at 10.
  static const char* const names[StockObjects::kCount] = {
      "WHITE_BRUSH",   "LTGRAY_BRUSH",   "GRAY_BRUSH",          "DKGRAY_BRUSH",
      "BLACK_BRUSH",   "NULL_BRUSH",     "WHITE_PEN",           "BLACK_PEN",
      "NULL_PEN",      "",               "OEM_FIXED_FONT",      "ANSI_FIXED_FONT",
      "ANSI_VAR_FONT", "SYSTEM_FONT",    "DEVICE_DEFAULT_FONT", "DEFAULT_PALETTE",
      "SYSTEM_FIXED_FONT", "DEFAULT_GUI_FONT", "DC_BRUSH",      "DC_PEN"};
  return names[index];
}

}  // namespace

GdiObject* StockObjects::Get(int index) {
  std::array<GdiObject*, kCount>& made = State().stock;
  // This has to come before made is indexed, since the index may be the caller's own value and the
  // array has only kCount slots.
  if (index < 0 || index >= StockObjects::kCount) return nullptr;
  if (!made[index]) {
    std::unique_ptr<GdiObject> object = MakeStock(index);
    // Nothing is stored for such an index, so each later request tries MakeStock again and gets
    // null again.
    if (!object) return nullptr;
    // Add takes the unique_ptr, so the address is noted first. It stays valid, as moving the
    // pointer does not move the object.
    GdiObject* raw = object.get();
    HandleTable::Instance().Add(std::move(object), StockName(index), HandleTable::Ownership::Stock);
    made[index] = raw;
  }
  return made[index];
}

Bitmap* StockObjects::DefaultBitmap() {
  // A reference to the slot in the state, so that the assignment below is what later calls find.
  Bitmap*& bitmap = State().defaultBitmap;
  if (!bitmap) {
    auto object = std::make_unique<Bitmap>(1, 1, 1, Bitmap::Type::Device, true);
    bitmap = object.get();
    // The table owns the bitmap from here on, and as a stock object it stays out of the live-gdi
    // figure.
    HandleTable::Instance().Add(std::move(object), "DEFAULT_BITMAP", HandleTable::Ownership::Stock);
  }
  return bitmap;
}

}  // namespace tw::gdi
