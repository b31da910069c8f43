// FontObject: a logical font (what CreateFont was given) and, once first used, the font the mapper
// realized for it.
#pragma once

#include <memory>

#include "gdi/GdiObject.h"
#include "gdi/fontsource/font_source.h"

namespace tw::gdi {

class FontObject : public GdiObject {
 public:
  explicit FontObject(FontRequest request) : GdiObject(ObjectKind::Font), request_(std::move(request)) {}

  const FontRequest& Request() const { return request_; }
  // The realized font; the mapper never fails (it substitutes), so this is always usable.
  Font& Realized();

  LOGFONTW ToLogFont() const;
  static FontRequest FromLogFont(const LOGFONTW& font);

 private:
  FontRequest request_;
  std::shared_ptr<Font> font_;
};

}  // namespace tw::gdi
