#include "design/exchange/dxf_bulge.h"

#include <cmath>
#include <utility>

#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/tolerances.h"

namespace korv {

bool BulgeToArc(const Point& s, const Point& e, double bulge, CircleData& arc) {
  if (!std::isfinite(bulge) || bulge == 0.0) return false;
  const double d = PointDistance(s, e);
  if (d < kCoincidenceTolerance) return false;
  const double h = 2.0 * std::atan(std::fabs(bulge));
  const double sinH = std::sin(h);
  if (std::fabs(sinH) < kCoincidenceTolerance) return false;
  const double r = (d / 2.0) / sinH;
  Point m;
  MidPoint(m, s, e);
  // The unit normal on the right of S->E; the centre lies on the left of a
  // counter-clockwise arc's chord as long as the sweep is below a half turn.
  Point u{2.0 * (m.y - s.y) / d, -2.0 * (m.x - s.x) / d};
  arc.arc = 1;
  arc.radius = r;
  arc.start = s;
  arc.end = e;
  if (bulge > 0) {
    u.x = -u.x;
    u.y = -u.y;
  } else {
    std::swap(arc.start, arc.end);
  }
  const double toCentre = r * std::cos(h);
  arc.centre = {m.x + toCentre * u.x, m.y + toCentre * u.y};
  return true;
}

Element* AddBulgedSegment(DesignDatabase& design, const Point& s, const Point& e, double bulge) {
  CircleData arc{};
  if (BulgeToArc(s, e, bulge, arc)) return CreateArcThreePoints(design, arc.centre, arc.start, arc.end, arc.radius);
  return CreateLineTwoPoints(design, s, e, 1);
}

}  // namespace korv
