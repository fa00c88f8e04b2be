// The plate a file draws: its outer contour with the openings of its inner
// contours taken out, straight and arc edges as drawn. A hole belongs to the
// plate when its centre lies on this area, its edges within a tolerance
// counting as on it, so a hole centred on an edge or a notch's corner is
// kept and one beyond the edge, or inside an opening, is not.
#pragma once

#include <vector>

#include "common/model/design_database.h"

namespace korv {

// One edge of a contour: a straight line, or an arc about `centre` run
// counter-clockwise (direction 1) or clockwise (-1); an arc whose ends meet
// is a whole circle.
struct OutlineEdge {
  Point from{};
  Point to{};
  bool arc = false;
  Point centre{};
  double radius = 0;
  int direction = 1;
};

using OutlineContour = std::vector<OutlineEdge>;

// The edges of a profile in its order; a profile whose last element does
// not end at its first is closed by a straight edge.
OutlineContour ContourOfProfile(const Element* profile);

// How far `p` lies from the nearest edge of the contour.
double DistanceToContour(const OutlineContour& contour, const Point& p);

// How many times the contour runs round `p` (0 outside; its sign tells the
// contour's sense). Meaningless for a point on an edge.
int WindingAround(const OutlineContour& contour, const Point& p);

class PlateOutline {
 public:
  void SetOuter(OutlineContour outer);
  void AddOpening(OutlineContour opening) { openings_.push_back(std::move(opening)); }
  bool HasOuter() const { return !outer_.empty(); }
  // Whether `p` lies on the plate: inside its outer contour or within
  // `tolerance` of it, and not inside an opening farther than that from
  // the opening's edge.
  bool Holds(const Point& p, double tolerance) const;
  // The outer contour's extents.
  const Point& LowerLeft() const { return lowerLeft_; }
  const Point& UpperRight() const { return upperRight_; }

 private:
  OutlineContour outer_;
  std::vector<OutlineContour> openings_;
  Point lowerLeft_{};
  Point upperRight_{};
};

}  // namespace korv
