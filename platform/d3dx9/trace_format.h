// TraceFormat: how D3DX arguments read in the trace (rectangles, vectors, colours, flags).
#pragma once

#include <d3dx9.h>

#include <string>

#include "runtime/trace.h"

namespace tw::d3dx {

inline std::string RectArg(const RECT* rect) {
  if (!rect) return "NULL";
  return trace::RectText(rect->left, rect->top, rect->right, rect->bottom);
}

inline std::string VectorArg(const D3DXVECTOR3* v) {
  if (!v) return "NULL";
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v->x, v->y, v->z);
  return buf;
}

inline std::string HexArg(uint32_t value) { return trace::Hex(value); }

}  // namespace tw::d3dx
