// Exported: a DC's text and background attributes and its mapping mode.
#include <windows.h>

#include "gdi/api_support.h"

using namespace tw;
using namespace tw::gdi;

int WINAPI SetBkMode(HDC dcHandle, int mode) {
  trace::Call call("SetBkMode");
  call.Arg(dcHandle).Arg(int64_t{mode});
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(0);
  // A refused mode leaves the DC as it was. The 0 returned is neither TRANSPARENT (1) nor OPAQUE
  // (2), so a caller can tell it from a previous mode.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    call.Out("invalid mode");
    return call.Result(0);
  }
  int previous = dc->Current().bkMode;
  dc->Current().bkMode = mode;
  return call.Result(previous);
}

int WINAPI GetBkMode(HDC dcHandle) {
  trace::Call call("GetBkMode");
  call.Arg(dcHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  return call.Result(dc ? dc->Current().bkMode : 0);
}

namespace {

// The shared body of SetBkColor and SetTextColor: the member pointer picks the attribute, and the
// caller's own trace call is passed in so that the line carries the exported name.
COLORREF SetColor(HDC dcHandle, COLORREF color, COLORREF Dc::State::*field, trace::Call& call) {
  if (call.Writes()) call.Arg(dcHandle).Arg(ColorText(color));
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(static_cast<COLORREF>(CLR_INVALID));
  // The mask below clears the top byte, so 0x020000FF is kept as 0x000000FF, and a colour stored
  // here can never read back as CLR_INVALID (0xFFFFFFFF).
  COLORREF previous = dc->Current().*field;
  dc->Current().*field = color & 0x00FFFFFFu;  // palette-relative flags mean nothing at 32 bits
  return call.Result(previous);
}

COLORREF GetColor(HDC dcHandle, COLORREF Dc::State::*field, trace::Call& call) {
  call.Arg(dcHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  return call.Result(dc ? dc->Current().*field : static_cast<COLORREF>(CLR_INVALID));
}

}  // namespace

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
  trace::Call call("SetBkColor");
  return SetColor(dc, color, &Dc::State::bkColor, call);
}

COLORREF WINAPI GetBkColor(HDC dc) {
  trace::Call call("GetBkColor");
  return GetColor(dc, &Dc::State::bkColor, call);
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
  trace::Call call("SetTextColor");
  return SetColor(dc, color, &Dc::State::textColor, call);
}

COLORREF WINAPI GetTextColor(HDC dc) {
  trace::Call call("GetTextColor");
  return GetColor(dc, &Dc::State::textColor, call);
}

UINT WINAPI SetTextAlign(HDC dcHandle, UINT align) {
  trace::Call call("SetTextAlign");
  call.Arg(dcHandle).Arg(int64_t{align});
  Dc* dc = LookUpDc(dcHandle, call);
  // Failure is GDI_ERROR rather than 0, because 0 is a real alignment: TA_LEFT, TA_TOP and
  // TA_NOUPDATECP together.
  if (!dc) return call.Result(static_cast<UINT>(GDI_ERROR));
  UINT previous = dc->Current().textAlign;
  // Bits outside the horizontal, vertical and update-position flags are dropped without an error:
  // 0x106 is stored as 0x006, which is TA_CENTER.
  dc->Current().textAlign = align & (TA_UPDATECP | TA_RIGHT | TA_CENTER | TA_BOTTOM | TA_BASELINE);
  return call.Result(previous);
}

UINT WINAPI GetTextAlign(HDC dcHandle) {
  trace::Call call("GetTextAlign");
  call.Arg(dcHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  return call.Result(dc ? dc->Current().textAlign : static_cast<UINT>(GDI_ERROR));
}

// Only MM_TEXT (one logical unit is one pixel, y down) is supported; other modes are refused
// rather than recorded and then ignored.
int WINAPI SetMapMode(HDC dcHandle, int mode) {
  trace::Call call("SetMapMode");
  call.Arg(dcHandle).Arg(int64_t{mode});
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(0);
  // The refusal returns 0, which is no mapping mode, and comes before the DC is touched, so the
  // mode in force stays.
  if (mode != MM_TEXT) {
    call.Out("only MM_TEXT is supported");
    return call.Result(0);
  }
  int previous = dc->Current().mapMode;
  dc->Current().mapMode = mode;
  return call.Result(previous);
}

int WINAPI GetMapMode(HDC dcHandle) {
  trace::Call call("GetMapMode");
  call.Arg(dcHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  return call.Result(dc ? dc->Current().mapMode : 0);
}
