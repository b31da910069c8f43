// LogicalFont: a logical font (what CreateFont was given) and, once first used, the font the mapper
// realized for it.
#pragma once

#include <memory>

#include "gdi/gdi_object.h"
#include "text/font_source.h"

namespace tw::gdi {

class LogicalFont : public GdiObject {
 public:
  explicit LogicalFont(text::FontRequest request) : GdiObject(ObjectKind::Font), request_(std::move(request)) {}

  const text::FontRequest& Request() const { return request_; }
  // The realized font; the mapper never fails (it substitutes), so this is always usable.
  text::Font& Realized();

  LOGFONTW ToLogFont() const;
  static text::FontRequest FromLogFont(const LOGFONTW& font);

 private:
  text::FontRequest request_;
  std::shared_ptr<text::Font> font_;
};

}  // namespace tw::gdi
