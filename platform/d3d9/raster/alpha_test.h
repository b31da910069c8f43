// Alpha test and the compare functions shared with the depth test: a pixel passes when
// `incoming FUNC stored` (or `alpha FUNC reference`) holds.
#pragma once

#include <cstdint>

#include "d3d9/raster/fragments.h"
#include "d3d9/raster/raster_types.h"

namespace tw::d3d::raster {

template <CompareFunc F, class T>
constexpr bool Passes(T incoming, T stored) {
  if constexpr (F == CompareFunc::Never) return false;
  else if constexpr (F == CompareFunc::Less) return incoming < stored;
  else if constexpr (F == CompareFunc::Equal) return incoming == stored;
  else if constexpr (F == CompareFunc::LessEqual) return incoming <= stored;
  else if constexpr (F == CompareFunc::Greater) return incoming > stored;
  else if constexpr (F == CompareFunc::NotEqual) return incoming != stored;
  else if constexpr (F == CompareFunc::GreaterEqual) return incoming >= stored;
  else return true;
}

// Clears f.live for the pixels whose colour alpha fails against `reference`.
using AlphaTestFn = void (*)(Fragments& f, uint32_t reference);
AlphaTestFn ChooseAlphaTest(CompareFunc func);

}  // namespace tw::d3d::raster
