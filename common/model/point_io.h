#pragma once
// A point in a binary record: x then y, each a little-endian IEEE double.
#include "common/model/point.h"
#include "platform/binio/binio.h"

namespace korv {

inline void WritePoint(BinaryWriter& w, const Point& p) {
  w.F64(p.x);
  w.F64(p.y);
}

inline Point ReadPoint(BinaryReader& r) {
  Point p{};
  p.x = r.F64();
  p.y = r.F64();
  return p;
}

}  // namespace korv
