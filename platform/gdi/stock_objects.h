// The stock objects of GetStockObject, made on first use and never deleted, plus the memory DC's
// default 1 x 1 monochrome bitmap (which has no GetStockObject index).
#pragma once

#include "gdi/gdi_object.h"

namespace tw::gdi {

class Bitmap;

class StockObjects {
 public:
  static constexpr int kCount = DC_PEN + 1;  // GetStockObject's indices

  // Null for an index without a stock object.
  static GdiObject* Get(int index);
  static Bitmap* DefaultBitmap();
};

}  // namespace tw::gdi
