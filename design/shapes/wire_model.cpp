/*
 * Turns the typed sizes of a shape into a skin of four-cornered facets. A builder empties the
 * model, works out two rim points for each 10-degree station and joins neighbouring stations,
 * through WalkRing for plain rings and through Ring with AddFlat where curved corners and flat
 * sides mix. Facets are stored by AddFacet, which enforces the capacity. The lobster builders work
 * around the bend centre and therefore finish with CentreModel.
 */
#include "design/shapes/wire_model.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "common/model/tolerances.h"

namespace korv {

namespace {

struct P3 {
  double x = 0, y = 0, z = 0;
};


WirePoint Wp(const P3& p, std::uint32_t kind) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), kind};
}

// The kind stored with a point belongs to the edge leaving it: ka to a-b, kb to b-c, kc to c-d and
// kd to d-a. AddFacet's result is not passed on, so callers do not learn of a full model.
void AddQuad(ShapeWireModel& m, const P3& a, const P3& b, const P3& c, const P3& d, std::uint32_t ka, std::uint32_t kb,
             std::uint32_t kc, std::uint32_t kd) {
  WireFacet f;
  f.pointCount = 4;
  f.points = {Wp(a, ka), Wp(b, kb), Wp(c, kc), Wp(d, kd)};
  AddFacet(m, f);
}

// A flat face or triangle: its rims outlines, its slanted edges folds.
void AddFlat(ShapeWireModel& m, const P3& top0, const P3& top1, const P3& bottom1, const P3& bottom0) {
  // A triangle is passed as a quad whose two top points are equal; its top edge then has no
  // length.
  AddQuad(m, top0, top1, bottom1, bottom0, kEdgeOutline, kEdgeFold, kEdgeOutline, kEdgeFold);
}

// A ring of generators: the facet between the previous and the current
// station, rims outlines, generators internal unless marked.
struct Ring {
  explicit Ring(ShapeWireModel& m) : model(m) {}
  ShapeWireModel& model;
  bool started = false;
  P3 first, second;  // the previous station's two rim points
  void Station(const P3& a, const P3& b, std::uint32_t previousKind = kEdgeInternal,
               std::uint32_t currentKind = kEdgeInternal) {
    if (started) AddQuad(model, first, a, b, second, kEdgeOutline, currentKind, kEdgeOutline, previousKind);
    first = a;
    second = b;
    started = true;
  }
  // Sets the starting generator without adding a facet, so the next Station call draws from here.
  void Restart(const P3& a, const P3& b) {
    first = a;
    second = b;
    started = true;
  }
};

// Walks a ring over its span from the seam, 10 degrees a station; an open
// ring's two end generators are outlines.
void WalkRing(ShapeWireModel& m, int span, const std::function<void(int walked, P3& a, P3& b)>& station) {
  if (span < 10) return;
  // Integer division cuts the span to whole steps: 95 gives last = 90, ten stations and nine
  // facets. A full 360 gives 36 facets, the last station falling on the first.
  int last = span / 10 * 10;
  bool open = span < 360;
  Ring ring(m);
  for (int walked = 0; walked <= last; walked += 10) {
    P3 a, b;
    station(walked, a, b);
    // The first facet appears at the second station, so the opening generator is the previous one
    // at walked 10. With a span of 10 both ends belong to the same facet.
    std::uint32_t previous = open && walked == 10 ? kEdgeOutline : kEdgeInternal;
    std::uint32_t current = open && walked == last ? kEdgeOutline : kEdgeInternal;
    ring.Station(a, b, previous, current);
  }
}

int WholeDegrees(double angle) { return static_cast<int>(std::lround(angle)); }

// Moves every point so that the model's box is centred on the origin.
void CentreModel(ShapeWireModel& m) {
  // Without a point the box would keep its 1e30 starting values and give no usable centre.
  if (m.count == 0) return;
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < m.count; ++i) {
    for (int j = 0; j < m.facets[i].pointCount; ++j) {
      const WirePoint& p = m.facets[i].points[j];
      float v[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
      }
    }
  }
  float c[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  for (int i = 0; i < m.count; ++i) {
    for (int j = 0; j < m.facets[i].pointCount; ++j) {
      WirePoint& p = m.facets[i].points[j];
      p.x -= c[0];
      p.y -= c[1];
      p.z -= c[2];
    }
  }
}

}  // namespace

int AddFacet(ShapeWireModel& model, const WireFacet& facet) {
  if (model.count >= model.capacity) return 0;
  WireFacet& slot = model.facets[static_cast<std::size_t>(model.count)];
  slot.pointCount = std::min(facet.pointCount, model.pointsPerFacet);
  slot.points = facet.points;
  slot.centroidX = facet.centroidX;
  slot.centroidY = facet.centroidY;
  slot.centroidZ = facet.centroidZ;
  slot.spare[0] = facet.spare[0];
  slot.spare[1] = facet.spare[1];
  ++model.count;
  return 1;
}

// The slots stay allocated and AddFacet overwrites them; zeroing orderCount as well keeps an old
// depth order from being painted. Scale and fitPending are untouched.
void ClearModel(ShapeWireModel& model) {
  model.count = 0;
  model.orderCount = 0;
}

int RingSpan(int seam, int finish) {
  if (seam == finish) return 360;
  // The remainder takes the sign of the difference, so 360 is added before the second one: seam
  // 270, finish 90 gives -180 and then 180.
  return ((finish - seam) % 360 + 360) % 360;
}

// The axis lies along x. The typed length is first reduced to effective, for plane cuts the
// distance between the ends' low points, then each end adds its own share per generator. With
// diameter 100, a 45-degree left cut, a square right end and 300 measured at the high point,
// effective is 200; the longest generator runs from -200 to 100, which is 300 again.
void BuildRightCylinderModel(const RightCylinderParameters& p, ShapeWireModel& m) {
  ClearModel(m);
  double r = p.diameter / 2;
  double tanA = std::tan(DegreesToRadians(p.angleA)), tanA2 = std::tan(DegreesToRadians(p.angleA2));
  bool leftCylinder = p.leftContour == kLeftContourCylinder;
  bool rightCylinder = p.rightContour == kRightContourCylinder;
  double rc = p.dimC / 2, rc2 = p.dimC2 / 2;
  auto allowance = [&](int option, int high, double tanAngle, double angle, double rcEnd) {
    // Option high takes off the whole rise across the diameter, high + 2 the rise to the axis, and
    // high + 3 also rcEnd over the cosine; any other option takes off nothing.
    if (option == high) return tanAngle * p.diameter;
    if (option == high + 2) return tanAngle * r;
    if (option == high + 3) return tanAngle * r + rcEnd / std::cos(DegreesToRadians(angle));
    return 0.0;
  };
  double effective = p.length - allowance(p.leftMeasuringPoint, kMeasureHighPoint, tanA, p.angleA, rc) -
                     allowance(p.rightMeasuringPoint, kMeasureHighPoint + kRightEndOffset, tanA2, p.angleA2, rc2);
  // How far an end lies beyond half the effective length at its angle.
  auto endOffset = [&](bool cylinder, double angle, double tanAngle, double rcEnd, double offset, double phi) {
    if (!cylinder) return (1 - std::cos(DegreesToRadians(phi))) * r * tanAngle;
    double s = std::sin(DegreesToRadians(90 - angle)), c = std::cos(DegreesToRadians(90 - angle));
    double across = r * std::sin(DegreesToRadians(phi)) + offset;
    // A generator that passes beside the cutting cylinder gives a negative square; it is taken as
    // 0, which makes depth the full rcEnd.
    double inside = rcEnd * rcEnd - across * across;
    double depth = rcEnd - std::sqrt(inside > 0 ? inside : 0);
    return s != 0 ? ((r - r * std::cos(DegreesToRadians(phi))) * c + depth) / s : 0.0;
  };
  int seam = WholeDegrees(p.seamAngle);
  // Shifted so that phi reaches 180, where a plane cut adds the most, at angleB: seam 0 and angleB
  // 90 start at 90, and after walking 90 degrees phi is 180.
  int phiLeft = ((seam - WholeDegrees(p.angleB) - 180 + 720) % 360 + 360) % 360;
  int phiRight = ((seam - WholeDegrees(p.angleB2) - 180 + 720) % 360 + 360) % 360;
  WalkRing(m, RingSpan(seam, WholeDegrees(p.finishAngle)), [&](int walked, P3& a, P3& b) {
    double angle = DegreesToRadians(seam + walked);
    double y = r * std::cos(angle), z = r * std::sin(angle);
    double left = effective / 2 + endOffset(leftCylinder, p.angleA, tanA, rc, p.dimD, phiLeft + walked);
    double right = effective / 2 + endOffset(rightCylinder, p.angleA2, tanA2, rc2, p.dimD2, phiRight + walked);
    a = {-left, y, z};
    b = {right, y, z};
  });
}

// The section is an ellipse and the ends slope with y: a generator at y = b has the bare length,
// one at y = -b gains yDiameter times each tangent. The measuring point tells how much of that
// gain the typed length contains; yDiameter 80 at 45 degrees takes off 80 at the high point and 40
// at the middle.
void BuildObliqueCylinderModel(const ObliqueCylinderParameters& p, ShapeWireModel& m) {
  ClearModel(m);
  double b = p.yDiameter / 2, c = p.xDiameter / 2;
  double tanA = std::tan(DegreesToRadians(p.angleA)), tanA2 = std::tan(DegreesToRadians(p.angleA2));
  double length = p.length;
  if (p.leftMeasuringPoint == kMeasureHighPoint) length -= tanA * p.yDiameter;
  if (p.leftMeasuringPoint == kMeasureMidPoint) length -= tanA * p.yDiameter / 2;
  if (p.rightMeasuringPoint == kMeasureHighPoint + kRightEndOffset) length -= tanA2 * p.yDiameter;
  if (p.rightMeasuringPoint == kMeasureMidPoint + kRightEndOffset) length -= tanA2 * p.yDiameter / 2;
  WalkRing(m, 360, [&](int walked, P3& left, P3& right) {
    double y = b * std::cos(DegreesToRadians(walked)), z = c * std::sin(DegreesToRadians(walked));
    left = {-(length / 2 + (b - y) * tanA), y, z};
    right = {length / 2 + (b - y) * tanA2, y, z};
  });
}

// Points are placed at the walked angle alone, so the seam lies at +x; the seam angle counts only
// in the span and in the distance to each cut's high angle.
void BuildRightConeModel(const RightConeParameters& p, ShapeWireModel& m) {
  ClearModel(m);
  double rt = p.smallDiameter / 2, rb = p.largeDiameter / 2;
  double h = p.height;
  // A typed height up to the apex is cut down to the frustum: 200 with diameters 50 and 100 leaves
  // 200 * (1 - 0.5) = 100.
  if (p.fullHeight && p.largeDiameter != 0) h = p.height * (1 - p.smallDiameter / p.largeDiameter);
  double tanT = std::tan(DegreesToRadians(p.topCutAngle)), tanB = std::tan(DegreesToRadians(p.bottomCutAngle));
  int seam = WholeDegrees(p.seamAngle);
  int topStart = ((seam - WholeDegrees(p.topHighAngle)) % 360 + 360) % 360;
  int bottomStart = ((seam - WholeDegrees(p.bottomHighAngle)) % 360 + 360) % 360;
  // A fraction along the generator, kept on it where a cut would miss it.
  auto fraction = [](double numerator, double denominator) {
    // The negated test also catches a NaN denominator. The answer is then one end of the generator
    // or the other.
    if (!(denominator > 0)) return numerator > 0 ? 1.0 : 0.0;
    double t = numerator / denominator;
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
  };
  WalkRing(m, RingSpan(seam, WholeDegrees(p.finishAngle)), [&](int walked, P3& a, P3& b) {
    double ang = DegreesToRadians(walked);
    P3 small{rt * std::cos(ang), -h / 2, rt * std::sin(ang)};
    P3 large{rb * std::cos(ang), h / 2, rb * std::sin(ang)};
    double cT = std::cos(DegreesToRadians(topStart + walked)), cB = std::cos(DegreesToRadians(bottomStart + walked));
    // Solves for the point where the generator meets the cut plane, whose depth grows with the
    // distance from the high side. With rt 25, rb 50, h 100 and 45 degrees, the far side (cT = -1)
    // gives 50 / 75 = 0.667, a depth of 66.7.
    double tTop = p.topCutAngle == 0 ? 0 : fraction(rt * (1 - cT) * tanT, h + (rb - rt) * cT * tanT);
    double tBottom = p.bottomCutAngle == 0 ? 0 : fraction(rb * (1 - cB) * tanB, h - (rb - rt) * cB * tanB);
    a = {small.x + (large.x - small.x) * tTop, small.y + (large.y - small.y) * tTop,
         small.z + (large.z - small.z) * tTop};
    b = {large.x + (small.x - large.x) * tBottom, large.y + (small.y - large.y) * tBottom,
         large.z + (small.z - large.z) * tBottom};
  });
}

// Joins equal angles on two level circles, with only the small one shifted by offset along x; the
// cone leans while its rims stay level.
void BuildObliqueConeModel(const ObliqueConeParameters& p, ShapeWireModel& m) {
  ClearModel(m);
  int seam = WholeDegrees(p.seamAngle);
  double H = p.height;
  WalkRing(m, RingSpan(seam, WholeDegrees(p.finishAngle)), [&](int walked, P3& a, P3& b) {
    double t = DegreesToRadians(seam + walked);
    a = {p.smallDiameter / 2 * std::cos(t) + p.offset, -H / 2, p.smallDiameter / 2 * std::sin(t)};
    b = {p.largeDiameter / 2 * std::cos(t), H / 2, p.largeDiameter / 2 * std::sin(t)};
  });
}

void BuildRectangleTransformerModel(const TransformerParameters& p, ShapeWireModel& m) {
  ClearModel(m);
  double H = p.height, R = p.bendRadius > 0 ? p.bendRadius : 0;
  double tx = p.topX / 2, tz = p.topY / 2, bx = p.bottomX / 2, bz = p.bottomY / 2;
  double ox = p.offsetX, oz = -p.offsetY;
  // Corner (sx, sz) of a rectangle's rounded outline at arc angle a
  // (degrees): the arc's centre lies R inside both sides.
  auto corner = [&](double hx, double hz, double cx, double cz, int sx, int sz, double a, double y) {
    double x = cx + sx * (hx - R) + R * std::cos(DegreesToRadians(a));
    double z = cz + sz * (hz - R) + R * std::sin(DegreesToRadians(a));
    return P3{x, y, z};
  };
  // Corner q of the walk ((+, -), (-, -), (-, +), (+, +) in (x, z)) has its
  // arc from -90q to -90q - 90 degrees; side q (+x, -z, -x, +z) runs from
  // the end of the previous corner's arc to the start of corner q's.
  const int sx[4] = {1, -1, -1, 1}, sz[4] = {-1, -1, 1, 1};
  // Each pass adds a flat side and then the corner at its end, so with a bend radius 4 flats and
  // 36 corner facets close the outline.
  for (int side = 0; side < 4; ++side) {
    int from = (side + 3) % 4;
    double fromAngle = -90.0 * from - 90, toAngle = -90.0 * side;
    P3 topStart = corner(tx, tz, ox, oz, sx[from], sz[from], fromAngle, -H / 2);
    P3 bottomStart = corner(bx, bz, 0, 0, sx[from], sz[from], fromAngle, H / 2);
    P3 topEnd = corner(tx, tz, ox, oz, sx[side], sz[side], toAngle, -H / 2);
    P3 bottomEnd = corner(bx, bz, 0, 0, sx[side], sz[side], toAngle, H / 2);
    AddFlat(m, topStart, topEnd, bottomEnd, bottomStart);
    // Without a radius the corner is a single line, already drawn by the flat sides as a fold.
    if (R <= 0) continue;
    Ring ring(m);
    ring.Restart(topEnd, bottomEnd);
    for (int step = 1; step <= 9; ++step) {
      double a = toAngle - 10.0 * step;
      std::uint32_t previous = step == 1 ? kEdgeFold : kEdgeInternal;
      std::uint32_t current = step == 9 ? kEdgeFold : kEdgeInternal;
      ring.Station(corner(tx, tz, ox, oz, sx[side], sz[side], a, -H / 2),
                   corner(bx, bz, 0, 0, sx[side], sz[side], a, H / 2), previous, current);
    }
  }
}

namespace {

// The circle-to-rectangle models, plain or with the bottom inclined.
void BuildCircleToRectangle(const TransformerParameters& p, ShapeWireModel& m, double inclined) {
  ClearModel(m);
  double H = p.height, r = p.topDiameter / 2, R = p.bendRadius > 0 ? p.bendRadius : 0;
  double i = DegreesToRadians(std::fabs(inclined));
  // The inclined bottom measures bottomX along the slope, so its half width in x shrinks with the
  // cosine.
  double hx = std::cos(i) * p.bottomX / 2, hz = p.bottomY / 2;
  auto top = [&](double a) { return P3{r * std::cos(DegreesToRadians(a)) + p.offsetX, -H / 2, -r * std::sin(DegreesToRadians(a)) - p.offsetY}; };
  // The bottom height at x for a station: the inclined plane, or the
  // heights of the end sides for the arc points next to them.
  auto height = [&](double x, double a) {
    if (i == 0) return H / 2;
    double s = std::fmod(a + 360.0, 360.0);
    if (R > 0) {
      if (s < 45 || s > 315) return H / 2;
      if (s > 135 && s < 225) return H / 2 - std::sin(i) * p.bottomX;
    }
    // At x = hx this gives H / 2 and at x = -hx it gives H / 2 - sin(i) * bottomX, the same
    // heights as the end sides: with bottomX 100 and 30 degrees they differ by 50.
    return x * std::tan(i) + H / 2 - std::sin(i) * p.bottomX / 2;
  };
  // Quadrant q (stations 90q to 90q + 90) turns around corner q:
  // (+, -), (-, -), (-, +), (+, +) in (x, z).
  const int sx[4] = {1, -1, -1, 1}, sz[4] = {-1, -1, 1, 1};
  auto bottom = [&](int q, double a) {
    double cx = sx[q] * (hx - R), cz = sz[q] * (hz - R);
    double x = cx + R * std::cos(DegreesToRadians(a)), z = cz - R * std::sin(DegreesToRadians(a));
    return P3{x, height(x, a), z};
  };
  P3 firstBottom = bottom(0, 0);
  for (int q = 0; q < 4; ++q) {
    double start = 90.0 * q;
    // A triangle from one circle point to the straight side between two corners joins each
    // quadrant to the one before. Quadrant 0 skips it; its triangle at +x is added after the loop,
    // using firstBottom.
    if (q > 0) AddFlat(m, top(start), top(start), bottom(q, start), bottom(q - 1, start));
    Ring ring(m);
    // With R at 0 the ten bottom points of a quadrant fall on its corner, and the facets form a
    // fan.
    ring.Restart(top(start), bottom(q, start));
    for (int step = 1; step <= 9; ++step) {
      double a = start + 10.0 * step;
      ring.Station(top(a), bottom(q, a), step == 1 ? kEdgeFold : kEdgeInternal, step == 9 ? kEdgeFold : kEdgeInternal);
    }
  }
  AddFlat(m, top(360), top(360), firstBottom, bottom(3, 360));
}

}  // namespace

void BuildCircleToRectangleModel(const TransformerParameters& p, ShapeWireModel& m) { BuildCircleToRectangle(p, m, 0); }

void BuildInclinedCircleToRectangleModel(const TransformerParameters& p, ShapeWireModel& m) {
  BuildCircleToRectangle(p, m, p.inclinedAngle);
}

void BuildCircleToSlotModel(const TransformerParameters& p, ShapeWireModel& m) {
  ClearModel(m);
  double H = p.height, r = p.topDiameter / 2, rs = p.bottomDiameter / 2;
  // bottomX is the overall length, so the arc centres lie at half of what the diameter leaves: 300
  // with diameter 100 puts them at -100 and 100.
  double half = (p.bottomX - p.bottomDiameter) / 2;
  auto top = [&](double a) { return P3{r * std::cos(DegreesToRadians(a)), H / 2, -r * std::sin(DegreesToRadians(a))}; };
  auto slot = [&](double a, bool plusEnd) {
    return P3{(plusEnd ? half : -half) + rs * std::cos(DegreesToRadians(a)), -H / 2, -rs * std::sin(DegreesToRadians(a))};
  };
  // Stations 0 to 90 and 270 to 360 on the +x end, 90 to 270 on the -x end,
  // with a flat triangle to the straight side after 90 and after 270.
  struct Part {
    double from, to;
    bool plusEnd;
  };
  const Part parts[] = {{0, 90, true}, {90, 270, false}, {270, 360, true}};
  for (int k = 0; k < 3; ++k) {
    const Part& part = parts[k];
    if (k > 0)
      AddFlat(m, top(part.from), top(part.from), slot(part.from, part.plusEnd), slot(part.from, !part.plusEnd));
    Ring ring(m);
    ring.Restart(top(part.from), slot(part.from, part.plusEnd));
    int steps = static_cast<int>((part.to - part.from) / 10);
    for (int step = 1; step <= steps; ++step) {
      double a = part.from + 10.0 * step;
      // At 0 and 360 the +x arc simply continues, so only the generators beside the two triangles
      // are folds.
      bool boundaryBefore = k > 0 && step == 1;
      bool boundaryAfter = k < 2 && step == steps;
      ring.Station(top(a), slot(a, part.plusEnd), boundaryBefore ? kEdgeFold : kEdgeInternal,
                   boundaryAfter ? kEdgeFold : kEdgeInternal);
    }
  }
}

void BuildSemiCircleToRectangleModel(const TransformerParameters& p, ShapeWireModel& m) {
  ClearModel(m);
  double H = p.height, r = p.topDiameter / 2, rb = p.bottomDiameter / 2, R = p.bendRadius > 0 ? p.bendRadius : 0;
  // A radius beyond rb would push the corner centres across the middle.
  R = std::min(R, rb);
  auto top = [&](double a) { return P3{r * std::cos(DegreesToRadians(a)) + p.offsetX, -H / 2, -r * std::sin(DegreesToRadians(a)) - p.offsetY}; };
  // Part 0: the half circle 0-90; 1: corner (-, -) 90-180; 2: corner
  // (-, +) 180-270; 3: the half circle 270-360.
  auto bottom = [&](int part, double a) {
    if (part == 0 || part == 3) return P3{rb * std::cos(DegreesToRadians(a)), H / 2, -rb * std::sin(DegreesToRadians(a))};
    // The corner centres lie R inside the sides: part 1 starts at (-(rb - R), -rb), and the
    // triangle before it spans from there to the half circle's end at (0, -rb).
    double cx = -(rb - R), cz = part == 1 ? -(rb - R) : rb - R;
    return P3{cx + R * std::cos(DegreesToRadians(a)), H / 2, cz - R * std::sin(DegreesToRadians(a))};
  };
  for (int part = 0; part < 4; ++part) {
    double start = 90.0 * part;
    if (part > 0) AddFlat(m, top(start), top(start), bottom(part, start), bottom(part - 1, start));
    Ring ring(m);
    ring.Restart(top(start), bottom(part, start));
    for (int step = 1; step <= 9; ++step) {
      double a = start + 10.0 * step;
      bool before = part > 0 && step == 1;
      bool after = part < 3 && step == 9;
      ring.Station(top(a), bottom(part, a), before ? kEdgeFold : kEdgeInternal, after ? kEdgeFold : kEdgeInternal);
    }
  }
}

namespace {

// One lobster piece: a ring of generators between two mitre planes through
// the bend centre at the piece's angles from its middle (degrees; 0 is a
// square end), turned about the bend centre.
void AddLobsterPiece(ShapeWireModel& m, double R, double r, double fromAngle, double toAngle, double turn) {
  double c = std::cos(DegreesToRadians(turn)), s = std::sin(DegreesToRadians(turn));
  auto place = [&](double x, double y, double z) { return P3{x * c - y * s, x * s + y * c, z}; };
  WalkRing(m, 360, [&](int walked, P3& a, P3& b) {
    // x is the distance from the bend centre, so a mitre plane meets the generator at x * tan:
    // with R 200, r 50 and 15 degrees the inner side reaches 40.2 and the outer side 67.0.
    double x = R + r * std::cos(DegreesToRadians(walked)), z = r * std::sin(DegreesToRadians(walked));
    a = place(x, x * std::tan(DegreesToRadians(fromAngle)), z);
    b = place(x, x * std::tan(DegreesToRadians(toAngle)), z);
  });
}

}  // namespace

// The pieces are equal and mitred at both ends: 90 degrees in 3 gives phi 30 and turns of -15, -45
// and -75, so neighbours share a mitre plane.
void BuildObliqueLobsterModel(const LobsterBackParameters& p, ShapeWireModel& m) {
  ClearModel(m);
  if (p.pieces < 1) return;
  double phi = p.bendAngle / p.pieces;
  for (int k = 0; k < p.pieces; ++k) {
    AddLobsterPiece(m, p.bendRadius, p.diameter / 2, -phi / 2, phi / 2, -phi / 2 - k * phi);
  }
  CentreModel(m);
}

// The two end pieces cover half an angle and have a square outer end, which is why phi divides by
// pieces - 1: 90 degrees in 4 gives 15 + 30 + 30 + 15. A single piece would divide by zero.
void BuildRightLobsterModel(const LobsterBackParameters& p, ShapeWireModel& m) {
  ClearModel(m);
  if (p.pieces < 2) return;
  double phi = p.bendAngle / (p.pieces - 1);
  for (int k = 0; k < p.pieces; ++k) {
    double from = k == p.pieces - 1 ? 0 : -phi / 2;
    double to = k == 0 ? 0 : phi / 2;
    AddLobsterPiece(m, p.bendRadius, p.diameter / 2, from, to, -k * phi);
  }
  CentreModel(m);
}

}  // namespace korv
