// The TEXTMETRIC that GetTextMetrics reports for a realized font; the D3DX font object reports the
// same record, as it would from its GDI font.
#pragma once

#include <windows.h>

#include "text/font_request.h"
#include "runtime/settings.h"

namespace tw::text {

template <typename TM>
void FillTextMetrics(const FontMetrics& m, TM* tm) {
  const int dpi = settings::Get().dpi;
  tm->tmHeight = m.height;
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  tm->tmInternalLeading = m.internalLeading;
  tm->tmExternalLeading = m.externalLeading;
  tm->tmAveCharWidth = m.aveCharWidth;
  tm->tmMaxCharWidth = m.maxCharWidth;
  tm->tmWeight = m.weight;
  tm->tmOverhang = m.overhang;
  tm->tmDigitizedAspectX = dpi;
  tm->tmDigitizedAspectY = dpi;
  tm->tmItalic = m.italic ? 255 : 0;
  tm->tmUnderlined = m.underlined ? 255 : 0;
  tm->tmStruckOut = m.struckOut ? 255 : 0;
  tm->tmPitchAndFamily = m.pitchAndFamily;
  tm->tmCharSet = m.charSet;
  // The A record holds the character range in bytes: characters past 0xFF read as 0xFF.
  using Char = decltype(tm->tmFirstChar);
  auto narrow = [](char16_t c) { return static_cast<Char>(sizeof(Char) == 1 && c > 0xFF ? 0xFF : c); };
  tm->tmFirstChar = narrow(m.firstChar);
  tm->tmLastChar = narrow(m.lastChar);
  tm->tmDefaultChar = narrow(m.defaultChar);
  tm->tmBreakChar = narrow(m.breakChar);
}

}  // namespace tw::text
