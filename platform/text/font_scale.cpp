/*
 * Turns a request and an open face into pixel sizes. It settles the ascent and descent in font
 * units, derives the vertical em from the height asked, and scales the other metrics by that em or
 * by the horizontal one. The order matters: the win cell must be known before the em, the em
 * before the leadings, and the descent before the underline, which is kept inside it. Each table
 * may be absent, so the values read from one have a substitute.
 */
#include "text/font_scale.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace tw::text {
namespace {

constexpr uint8_t kTmpfVariablePitch = 0x01;  // TMPF_FIXED_PITCH: set when the pitch is NOT fixed
constexpr uint8_t kTmpfVector = 0x02, kTmpfTrueType = 0x04;
constexpr uint8_t kFfRoman = 0x10, kFfSwiss = 0x20, kFfModern = 0x30, kFfScript = 0x40, kFfDecorative = 0x50;
constexpr int kDefaultCharset = 1, kHangulCharset = 129, kAnsiCharset = 0;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// The result fills only the high nibble, so it can be ORed with the TMPF bits. A fixed pitch
// decides before PANOSE is looked at; 0 means that no family is known.
uint8_t FamilyFromPanose(const TT_OS2* os2, bool fixedPitch) {
  if (fixedPitch) return kFfModern;
  if (!os2) return 0;
  const FT_Byte* panose = os2->panose;
  switch (panose[0]) {
    case 2:  // Latin text: by serif style
      if (panose[3] == 9) return kFfModern;  // monospaced proportion
      // Serif styles 11 to 13 are the sans-serif ones; values outside 2..13 end as Swiss too, by
      // the last return.
      if (panose[1] >= 11 && panose[1] <= 13) return kFfSwiss;
      if (panose[1] >= 2 && panose[1] <= 10) return kFfRoman;
      return kFfSwiss;
    case 3: return kFfScript;
    case 4: return kFfDecorative;
    default: return 0;
  }
}

}  // namespace

FontScale ScaleFace(FT_Face face, const FontRequest& request) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // The substitute keeps the divisions below defined for a face that reports no units per em.
  const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;

  // FreeType's descender is negative below the baseline; the sign is turned so that both values
  // are distances.
  double winAscent = face->ascender, winDescent = -face->descender;
  // FreeType marks a missing OS/2 table with version 0xFFFF, so a non-null pointer alone is not
  // enough; the later reads repeat this test.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  // A cell of zero or less would break the divisions by winCell; this one equals the em.
  if (winAscent + winDescent <= 0) {
    winAscent = unitsPerEm * 0.8;
    winDescent = unitsPerEm * 0.2;
  }
  const double winCell = winAscent + winDescent;

  FontScale out;
  FontMetrics& m = out.metrics;
  // cellAsked stays 0 for a negative height, which marks an em request for the branches below.
  int cellAsked = request.height > 0 ? request.height : request.height == 0 ? FontRequest::kDefaultCellHeight : 0;
  // Caps the cell where the em reaches kMaxEm: with 1000 units per em and a win cell of 1250, at
  // 5120 pixels.
  cellAsked = std::min(cellAsked, static_cast<int>(kMaxEm * winCell / unitsPerEm));
  if (cellAsked > 0) {
    // With 1000 units per em and a win cell of 1250, a cell of 16 gives 12.8, so an em of 13.
    out.emY = std::clamp(Round(cellAsked * unitsPerEm / winCell), 1, kMaxEm);
  } else {
    // Widened before the negation, because the smallest int has no positive counterpart.
    out.emY = static_cast<int>(std::clamp<int64_t>(-static_cast<int64_t>(request.height), 1, kMaxEm));
  }
  const double scale = out.emY / unitsPerEm;
  m.emHeight = out.emY;
  if (cellAsked > 0) {
    // The cell is what was asked: the ascent is rounded, the descent is the rest.
    m.ascent = Round(winAscent * cellAsked / winCell);
    // Rounding both parts could miss the cell: ascent 900 and descent 350 of 1000 units, at em 13,
    // round to 12 and 5, a height of 17. The remainder gives 12 and 4.
    m.descent = cellAsked - m.ascent;
  } else {
    m.ascent = Round(winAscent * scale);
    m.descent = Round(winDescent * scale);
  }
  m.height = m.ascent + m.descent;
  m.internalLeading = m.height - out.emY;

  double lineGap = hhea ? hhea->Line_Gap : 0;
  double hheaCell = hhea ? hhea->Ascender - hhea->Descender : winCell;
  // The extra height of the win cell over the hhea cell uses up line gap first: gap 100, win cell
  // 1250 and hhea cell 1200 leave 50 units, 1 pixel at em 20 of 1000 units.
  m.externalLeading = std::max(0, Round((lineGap - (winCell - hheaCell)) * scale));

  double avgUnits = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth
                                                                              : face->max_advance_width / 2.0;
  out.emX = out.emY;
  if (request.width > 0 && avgUnits > 0) {
    // An average of 500 in 1000 units and a width of 10 give an emX of 20. The width is limited
    // before the multiplication so that the rounded value fits an int.
    out.emX = std::clamp(Round(std::min(request.width, kMaxEm) * unitsPerEm / avgUnits), 1, kMaxEm);
  }
  const double scaleX = out.emX / unitsPerEm;
  m.aveCharWidth = std::max(1, Round(avgUnits * scaleX));
  double maxUnits = hhea ? hhea->advance_Width_Max : face->max_advance_width;
  m.maxCharWidth = std::max(m.aveCharWidth, Round(maxUnits * scaleX));

  m.weight = os2 && os2->version != 0xFFFF && os2->usWeightClass ? os2->usWeightClass : 400;
  m.overhang = 0;
  if (os2 && os2->version != 0xFFFF) {
    m.firstChar = os2->usFirstCharIndex;
    m.lastChar = os2->usLastCharIndex;
    // These two fields exist only from table version 2 on. Otherwise the break character is a
    // space and the default is the code before the first one, 0x1F when that is 0x20.
    m.breakChar = os2->version >= 2 && os2->usBreakChar ? os2->usBreakChar : u' ';
    m.defaultChar = os2->version >= 2 && os2->usDefaultChar ? os2->usDefaultChar
                    : m.firstChar > 0 ? char16_t(m.firstChar - 1) : u'\0';
  } else {
    m.firstChar = u' ';
    m.lastChar = 0xFFFF;
    m.breakChar = u' ';
    m.defaultChar = 0x1F;
  }

  bool fixedPitch = FT_IS_FIXED_WIDTH(face) || (post && post->isFixedPitch);
  m.pitchAndFamily = static_cast<uint8_t>((fixedPitch ? 0 : kTmpfVariablePitch) | kTmpfVector | kTmpfTrueType |
                                          FamilyFromPanose(os2, fixedPitch));
  // Only the default character set is worked out from the face; another value is reported back as
  // asked, cut to 8 bits.
  if (request.charSet == kDefaultCharset) {
    bool korean = (os2 && os2->version != 0xFFFF && (os2->ulCodePageRange1 & (1u << 19))) ||
                  FT_Get_Char_Index(face, 0xAC00) != 0;  // code page 949, or at least Hangul
    m.charSet = static_cast<uint8_t>(korean ? kHangulCharset : kAnsiCharset);
  } else {
    m.charSet = static_cast<uint8_t>(request.charSet);
  }

  // Decorations: post's underline position is the top of the stroke (y up); OS/2's strike-out
  // position the top of its stroke.
  double underlinePos = post && post->underlinePosition ? post->underlinePosition : -unitsPerEm / 10.0;
  double underlineSize = post && post->underlineThickness > 0 ? post->underlineThickness : unitsPerEm / 20.0;
  m.underlineThickness = std::max(1, Round(underlineSize * scale));
  m.underlineOffset = std::max(0, Round(-underlinePos * scale));
  // Keeps the stroke within the descent: with descent 3 and thickness 1 the offset is at most 2. A
  // stroke thicker than the descent starts at the baseline.
  m.underlineOffset = std::min(m.underlineOffset, std::max(0, m.descent - m.underlineThickness));
  double strikePos = os2 && os2->version != 0xFFFF && os2->yStrikeoutPosition ? os2->yStrikeoutPosition
                                                                              : unitsPerEm * 0.26;
  double strikeSize = os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0 ? os2->yStrikeoutSize : underlineSize;
  m.strikeOutThickness = std::max(1, Round(strikeSize * scale));
  // Font units count upwards and the offset downwards, hence the sign: 260 of 1000 units at em 20
  // gives -5.
  m.strikeOutOffset = -Round(strikePos * scale);

  m.underlined = request.underline;
  m.struckOut = request.strikeOut;
  return out;
}

}  // namespace tw::text
