// The stored values of a dimension element in the order its file records
// hold them. The design file writes them as doubles in this order and the
// nest's dimension records place them in their cells by position in it, so
// both formats read and write one list.
#pragma once

#include <array>
#include <cstdint>

#include "common/model/element.h"

namespace korv {

struct DimensionValues {
  // 9 for a linear dimension, 7 for a radius or diameter, 10 for an angle.
  int count = 0;
  std::array<double*, 10> values{};
  // The text width in pixels radius and diameter dimensions keep; null for
  // the others.
  std::int32_t* textPixels = nullptr;
};

inline DimensionValues DimensionValuesOf(Element& e) {
  DimensionValues list;
  auto add = [&](double& v) { list.values[static_cast<std::size_t>(list.count++)] = &v; };
  auto addPoint = [&](Point& p) {
    add(p.x);
    add(p.y);
  };
  switch (e.kind) {
    case kDimLineKind:
      addPoint(e.dimLine.firstPoint);
      addPoint(e.dimLine.secondPoint);
      addPoint(e.dimLine.anchor);
      add(e.dimLine.value);
      addPoint(e.dimLine.direction);
      break;
    case kDimAngleKind:
      addPoint(e.dimAngle.anchor);
      addPoint(e.dimAngle.vertex);
      addPoint(e.dimAngle.armStart);
      addPoint(e.dimAngle.armEnd);
      add(e.dimAngle.radius);
      add(e.dimAngle.angle);
      break;
    default:
      addPoint(e.dimRadius.centre);
      addPoint(e.dimRadius.anchor);
      add(e.dimRadius.value);
      addPoint(e.dimRadius.direction);
      list.textPixels = &e.dimRadius.textPixels;
      break;
  }
  return list;
}

}  // namespace korv
