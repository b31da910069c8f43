// GdiState: the gdi layer's process state, the handle table and the stock objects made so far
// (owned by the table).
#pragma once

#include <array>

#include "gdi/handle_table.h"
#include "gdi/stock_objects.h"

namespace tw::gdi {

struct GdiState {
  HandleTable handles;
  std::array<GdiObject*, StockObjects::kCount> stock{};
  Bitmap* defaultBitmap = nullptr;
};

// Made on first use (registered with platform::Reset); never destroyed, so static destructors that
// run at exit may still ask.
GdiState& State();

}  // namespace tw::gdi
