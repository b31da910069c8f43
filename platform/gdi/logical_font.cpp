/*
 * Realizes a logical font when it is first needed and converts between LOGFONTW and the request
 * the mapper takes. The realized font stays with the object, so later calls skip the mapper, even
 * if private fonts have changed since.
 */
#include "gdi/logical_font.h"

#include <algorithm>

namespace tw::gdi {

text::Font& LogicalFont::Realized() {
  if (!font_) font_ = text::FontSource::Instance().Realize(request_);
  return *font_;
}

LOGFONTW LogicalFont::ToLogFont() const {
  LOGFONTW f{};
  f.lfHeight = request_.height;
  f.lfWidth = request_.width;
  f.lfEscapement = request_.escapement;
  f.lfOrientation = request_.orientation;
  f.lfWeight = request_.weight;
  f.lfItalic = request_.italic;
  f.lfUnderline = request_.underline;
  f.lfStrikeOut = request_.strikeOut;
  f.lfCharSet = static_cast<BYTE>(request_.charSet);
  f.lfOutPrecision = static_cast<BYTE>(request_.outPrecision);
  f.lfClipPrecision = static_cast<BYTE>(request_.clipPrecision);
  f.lfQuality = static_cast<BYTE>(request_.quality);
  f.lfPitchAndFamily = static_cast<BYTE>(request_.pitchAndFamily);
  // One place is kept for the terminator: with LF_FACESIZE at 32, a name of 40 characters is cut
  // to 31.
  size_t n = std::min<size_t>(request_.face.size(), LF_FACESIZE - 1);
  std::copy_n(request_.face.begin(), n, f.lfFaceName);
  f.lfFaceName[n] = 0;
  return f;
}

text::FontRequest LogicalFont::FromLogFont(const LOGFONTW& f) {
  text::FontRequest r;
  r.height = f.lfHeight;
  r.width = f.lfWidth;
  r.escapement = f.lfEscapement;
  r.orientation = f.lfOrientation;
  r.weight = f.lfWeight;
  // Any nonzero byte counts as set, so an lfItalic of 255 comes back from ToLogFont as 1.
  r.italic = f.lfItalic != 0;
  r.underline = f.lfUnderline != 0;
  r.strikeOut = f.lfStrikeOut != 0;
  r.charSet = f.lfCharSet;
  r.outPrecision = f.lfOutPrecision;
  r.clipPrecision = f.lfClipPrecision;
  r.quality = f.lfQuality;
  r.pitchAndFamily = f.lfPitchAndFamily;
  size_t n = 0;
  while (n < LF_FACESIZE && f.lfFaceName[n]) ++n;  // a face name fills at most the whole array
  // The length is passed along because a name that fills the whole array has no terminator to stop
  // at.
  r.face.assign(f.lfFaceName, n);
  return r;
}

}  // namespace tw::gdi
