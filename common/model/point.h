// A point of the drawing: millimetres, x to the right, y up.
//
// A plain aggregate so element records can hold it in their kind-data union;
// write `Point p{}` for the origin.
#pragma once

namespace korv {

struct Point {
  double x;
  double y;

  friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace korv
