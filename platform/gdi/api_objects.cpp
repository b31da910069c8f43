// Exported: DCs and objects (CreateCompatibleDC, DeleteDC, SelectObject, DeleteObject, stock
// objects, GetObject, GetDeviceCaps, SaveDC/RestoreDC).
#include <windows.h>

#include <cstring>
#include <memory>

#include "gdi/api_support.h"
#include "gdi/bitmap.h"
#include "gdi/brush.h"
#include "gdi/logical_font.h"
#include "gdi/pen.h"
#include "gdi/stock_objects.h"
#include "runtime/codepage.h"
#include "runtime/faults.h"
#include "runtime/settings.h"

using namespace tw;
using namespace tw::gdi;

// Manages the life of DCs and GDI objects and answers questions about them. Handles are resolved
// through the one HandleTable, which also owns the objects. SelectObject puts an object into a DC
// and returns the one it replaces; while a DC holds an object DeleteObject refuses it, so a
// program has to select something else or delete the DC first. GetObjectW and GetObjectA share a
// body that builds the record for the object's kind and passes it to CopyOut, while GetDeviceCaps
// answers from constants and the settings.
HDC WINAPI CreateCompatibleDC(HDC dc) {
  trace::Call call("CreateCompatibleDC");
  call.Arg(dc);
  if (faults::ShouldFail("CreateCompatibleDC")) return call.Result(static_cast<HDC>(nullptr));
  // Every DC here is compatible with the 32-bit screen, so the given DC only has to be valid.
  if (dc && !LookUpDc(dc, call)) return call.Result(static_cast<HDC>(nullptr));
  auto object = std::make_unique<Dc>(Dc::Type::Memory, nullptr);
  HGDIOBJ handle = HandleTable::Instance().Add(std::move(object), "HDC", HandleTable::Ownership::Program);
  return call.Result(static_cast<HDC>(handle));
}

BOOL WINAPI DeleteDC(HDC handle) {
  trace::Call call("DeleteDC");
  call.Arg(handle);
  Dc* dc = LookUpDc(handle, call);
  if (!dc) return call.Result(FALSE);
  // Only DCs of the memory type can be removed here; a window's DC is refused and stays in the
  // table.
  if (dc->GetType() != Dc::Type::Memory) {
    call.Out("a window's DC is released with ReleaseDC");
    return call.Result(FALSE);
  }
  HandleTable::Instance().Remove(handle);  // what it held is now free to delete
  return call.Result(TRUE);
}

HGDIOBJ WINAPI SelectObject(HDC dcHandle, HGDIOBJ objectHandle) {
  trace::Call call("SelectObject");
  call.Arg(dcHandle).Arg(objectHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(static_cast<HGDIOBJ>(nullptr));
  GdiObject* object = HandleTable::Instance().Find(objectHandle);
  // DCs live in the same table as the other objects, so a DC handle is found here and has to be
  // turned away by its kind.
  if (!object || object->Kind() == ObjectKind::Dc) {
    call.Out(objectHandle ? "invalid object" : "null object");
    return call.Result(static_cast<HGDIOBJ>(nullptr));
  }
  // Select returns null when the object does not suit this DC. Otherwise the old object's handle
  // is returned, which lets the program put it back later.
  GdiObject* previous = dc->Select(object);
  if (!previous) call.Out("cannot be selected into this DC");
  return call.Result(previous ? previous->Handle() : static_cast<HGDIOBJ>(nullptr));
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  trace::Call call("DeleteObject");
  call.Arg(handle);
  HandleTable& table = HandleTable::Instance();
  GdiObject* object = table.Find(handle);
  // A DC handle is treated as invalid here, so DeleteDC remains the way to remove one.
  if (!object || object->Kind() == ObjectKind::Dc) {
    call.Out(handle ? "invalid object" : "null object");
    return call.Result(FALSE);
  }
  // This comes before the test for being held, so deleting a stock object succeeds even while a DC
  // has it selected.
  if (object->IsStock()) return call.Result(TRUE);  // stock objects are never deleted
  // A DC's state points straight at its selected objects. Removing one that is still held would
  // leave that pointer dangling.
  if (table.IsHeld(object)) {
    call.Out("still selected into a DC");
    return call.Result(FALSE);
  }
  table.Remove(handle);
  return call.Result(TRUE);
}

HGDIOBJ WINAPI GetStockObject(int index) {
  trace::Call call("GetStockObject");
  call.Arg(int64_t{index});
  // An index that yields no object gives a null handle, without a note in the trace.
  GdiObject* object = StockObjects::Get(index);
  return call.Result(object ? object->Handle() : static_cast<HGDIOBJ>(nullptr));
}

HGDIOBJ WINAPI GetCurrentObject(HDC dcHandle, UINT type) {
  trace::Call call("GetCurrentObject");
  call.Arg(dcHandle).Arg(int64_t{type});
  Dc* dc = LookUpDc(dcHandle, call);
  // Stays null for a bad DC and for a type outside the four below, and both cases return a null
  // handle.
  GdiObject* object = nullptr;
  if (dc) {
    const Dc::State& s = dc->Current();
    switch (type) {
      case OBJ_PEN: object = s.pen; break;
      case OBJ_BRUSH: object = s.brush; break;
      case OBJ_FONT: object = s.font; break;
      case OBJ_BITMAP: object = s.bitmap; break;
      default: break;
    }
  }
  return call.Result(object ? object->Handle() : static_cast<HGDIOBJ>(nullptr));
}

DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  trace::Call call("GetObjectType");
  call.Arg(handle);
  GdiObject* object = HandleTable::Instance().Find(handle);
  // Zero is the answer for a handle that is not in the table; no note is added for it.
  DWORD type = 0;
  if (object) {
    switch (object->Kind()) {
      case ObjectKind::Dc:
        type = static_cast<Dc*>(object)->GetType() == Dc::Type::Memory ? OBJ_MEMDC : OBJ_DC;
        break;
      case ObjectKind::Bitmap: type = OBJ_BITMAP; break;
      case ObjectKind::Brush: type = OBJ_BRUSH; break;
      case ObjectKind::Pen: type = OBJ_PEN; break;
      case ObjectKind::Font: type = OBJ_FONT; break;
    }
  }
  return call.Result(type);
}

namespace {

BITMAP BitmapRecord(Bitmap& b) {
  BITMAP record{};
  record.bmType = 0;
  record.bmWidth = b.Width();
  record.bmHeight = b.Height();
  record.bmWidthBytes = b.WidthBytes();
  record.bmPlanes = 1;
  record.bmBitsPixel = static_cast<WORD>(b.BitsPixel());
  // Only a DIB section reveals its pixel address. Other bitmaps report null here.
  record.bmBits = b.GetType() == Bitmap::Type::DibSection ? b.Bits() : nullptr;
  return record;
}

// Copies `record` when the buffer holds it; the size the call reports, 0 when it is too small.
template <typename R>
int CopyOut(const R& record, int size, void* buffer) {
  // A null buffer is a question about the size needed, so it is answered before `size` is looked
  // at.
  if (!buffer) return static_cast<int>(sizeof(R));
  if (size < static_cast<int>(sizeof(R))) return 0;
  std::memcpy(buffer, &record, sizeof(R));
  return static_cast<int>(sizeof(R));
}

int GetObjectCommon(HANDLE handle, int size, void* buffer, bool wide, trace::Call& call) {
  GdiObject* object = HandleTable::Instance().Find(handle);
  if (!object) {
    call.Out(handle ? "invalid object" : "null object");
    return 0;
  }
  // A negative size gives 0 without a note, even with a null buffer.
  if (size < 0) return 0;
  int written = 0;
  switch (object->Kind()) {
    case ObjectKind::Bitmap: {
      auto& b = *static_cast<Bitmap*>(object);
      BITMAP record = BitmapRecord(b);
      // The longer record is used only if the caller's buffer can hold it. A smaller buffer, or a
      // null one asking for the size, gets the plain BITMAP, so the size reported for a DIB
      // section is also that of BITMAP.
      if (b.GetType() == Bitmap::Type::DibSection && buffer && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = record;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b.Width();
        // The sign carries the row order: a top-down bitmap of 480 rows reports -480, a bottom-up
        // one 480.
        ds.dsBmih.biHeight = b.TopDown() ? -b.Height() : b.Height();
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(b.BitsPixel());
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(b.WidthBytes() * b.Height());
        written = CopyOut(ds, size, buffer);
      } else {
        written = CopyOut(record, size, buffer);
      }
      if (buffer && written)
        call.Out("bitmap=(" + std::to_string(record.bmWidth) + ", " + std::to_string(record.bmHeight) +
                 ", " + std::to_string(record.bmBitsPixel) + " bpp)");
      break;
    }
    case ObjectKind::Brush: {
      auto& b = *static_cast<Brush*>(object);
      LOGBRUSH record{b.Paints() ? 0u : 1u /* BS_SOLID, BS_NULL */, b.Color(), 0};
      written = CopyOut(record, size, buffer);
      break;
    }
    case ObjectKind::Pen: {
      auto& p = *static_cast<Pen*>(object);
      // LOGPEN keeps the width in the x of a POINT; y carries nothing and is set to 0.
      LOGPEN record{static_cast<UINT>(p.Style()), POINT{p.Width(), 0}, p.Color()};
      written = CopyOut(record, size, buffer);
      break;
    }
    case ObjectKind::Font: {
      LOGFONTW w = static_cast<LogicalFont*>(object)->ToLogFont();
      if (wide) {
        written = CopyOut(w, size, buffer);
      } else {
        LOGFONTA a{};
        // The fields before the face name have the same layout in both structures, so they are
        // copied as bytes. Only the name needs converting.
        std::memcpy(&a, &w, offsetof(LOGFONTW, lfFaceName));
        std::string face = codepage::FromUtf16(w.lfFaceName);
        // The record starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the last byte
        // stays 0 and ends even a shortened name.
        std::strncpy(a.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        written = CopyOut(a, size, buffer);
      }
      break;
    }
    // A DC has no record to return, so the result is 0 without the note about the buffer.
    case ObjectKind::Dc:
      return 0;
  }
  // With a buffer given, nothing written means CopyOut found it too small; a size query does not
  // reach this note.
  if (buffer && !written) call.Out("buffer too small");
  return written;
}

}  // namespace

int WINAPI GetObjectW(HANDLE handle, int size, LPVOID buffer) {
  trace::Call call("GetObjectW");
  call.Arg(handle).Arg(int64_t{size}).Arg(buffer ? "&buffer" : "NULL");
  // The flag matters only for fonts, whose record holds text. The other kinds fill the same record
  // for both forms.
  return call.Result(GetObjectCommon(handle, size, buffer, true, call));
}

int WINAPI GetObjectA(HANDLE handle, int size, LPVOID buffer) {
  trace::Call call("GetObjectA");
  call.Arg(handle).Arg(int64_t{size}).Arg(buffer ? "&buffer" : "NULL");
  return call.Result(GetObjectCommon(handle, size, buffer, false, call));
}

int WINAPI GetDeviceCaps(HDC dcHandle, int index) {
  trace::Call call("GetDeviceCaps");
  call.Arg(dcHandle).Arg(int64_t{index});
  // The DC is only checked for validity; no answer below depends on which DC it is.
  if (!LookUpDc(dcHandle, call)) return call.Result(0);
  // Every DC is the 32-bit display's (a memory DC reports the device it is compatible with).
  const settings::Settings& s = settings::Get();
  const int dpi = s.dpi;
  int value = 0;
  switch (index) {
    case DRIVERVERSION: value = 0x4000; break;
    case TECHNOLOGY: value = DT_RASDISPLAY; break;
    // Pixels * 25.4 / dpi, scaled by ten to stay in integers, with half the divisor added to
    // round. For 1920 pixels at 96 dpi, (487680 + 480) / 960 gives 508.
    case HORZSIZE: value = (s.screenWidth * 254 + dpi * 5) / (dpi * 10); break;  // millimetres
    // Here the rounding shows: 1080 pixels at 96 dpi are 285.75 mm, and (274320 + 480) / 960 gives
    // 286.
    case VERTSIZE: value = (s.screenHeight * 254 + dpi * 5) / (dpi * 10); break;
    case HORZRES:
    case DESKTOPHORZRES: value = s.screenWidth; break;
    case VERTRES:
    case DESKTOPVERTRES: value = s.screenHeight; break;
    case BITSPIXEL: value = 32; break;
    case PLANES: value = 1; break;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: value = -1; break;  // more than 8 bits a pixel
    case NUMFONTS: value = 0; break;
    case RASTERCAPS: value = RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP; break;
    case ASPECTX:
    case ASPECTY: value = 36; break;
    case ASPECTXY: value = 51; break;
    case LOGPIXELSX:
    case LOGPIXELSY: value = dpi; break;
    case SIZEPALETTE: value = 0; break;
    case VREFRESH: value = 60; break;
    // An unknown index returns 0. The note tells it apart from indices such as SIZEPALETTE, whose
    // real answer is 0.
    default: call.Out("index not supported"); break;
  }
  return call.Result(value);
}

int WINAPI SaveDC(HDC dcHandle) {
  trace::Call call("SaveDC");
  call.Arg(dcHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  return call.Result(dc ? dc->Save() : 0);
}

BOOL WINAPI RestoreDC(HDC dcHandle, int saved) {
  trace::Call call("RestoreDC");
  call.Arg(dcHandle).Arg(int64_t{saved});
  Dc* dc = LookUpDc(dcHandle, call);
  // Restore runs only on a valid DC; a bad handle and a restore that fails both return FALSE.
  return call.Result(dc && dc->Restore(saved) ? TRUE : FALSE);
}
