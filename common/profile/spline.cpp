/*
 * Fits one cubic to each span between neighbouring element ends and breaks it into chords, which
 * become the lines of a new profile. MakeSpline copies the ends into an array, makes up one more
 * point beyond each side so that the outer spans get tangents too, then subdivides the spans in
 * order. Two neighbouring spans compute the same tangent at the point they share, which keeps the
 * curve smooth there. The source is hidden and deselected after the checks have passed, so a
 * refused profile stays as it was.
 */
#include "common/profile/spline.h"

#include <cmath>
#include <vector>

#include "common/geom/line_construct.h"
#include "common/geom/predicates.h"
#include "common/model/active_set.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"

namespace korv {

namespace {

double Length(const Point& v) { return std::hypot(v.x, v.y); }

struct Cubic {
  Point p;
  Point t1;
  Point c2;
  Point c3;
  Point At(double u) const {
    return {((c3.x * u + c2.x) * u + t1.x) * u + p.x, ((c3.y * u + c2.y) * u + t1.y) * u + p.y};
  }
};

struct Entry {
  double u;
  Point point;
};

}  // namespace

double PointChordDistance(const Point& a, const Point& b, const Point& x) {
  Point ab = a - b;
  double length = Length(ab);
  if (length < kCoincidenceTolerance) return 0.0;
  Point xb = x - b;
  // The cross product over the base length is the height of the triangle: a (4,0), b (0,0), x
  // (2,1) gives 4 / 4 = 1.
  return std::fabs(xb.x * ab.y - xb.y * ab.x) / length;
}

Element* MakeSpline(DrawSink* dc, DesignDatabase& design, Element* profile, double tolerance) {
  if (profile == nullptr || profile->kind != kProfileKind) return nullptr;
  ProfileData& src = profile->profile;
  if (src.flags != 0 || src.count < 3) return nullptr;
  const int n = src.count;
  std::vector<Point> pts(static_cast<std::size_t>(n) + 1);
  int i = 1;
  for (const Element* e = src.first; e != nullptr && i <= n; e = e->next) pts[static_cast<std::size_t>(i++)] = e->pfElem.destination;
  auto P = [&](int k) -> Point& { return pts[static_cast<std::size_t>(k)]; };

  // Made-up points beyond both ends. The y terms square one vector's own y
  // component; stored curves depend on this exact form.
  Point d1 = P(2) - P(1);
  Point d2 = P(3) - P(2);
  double l1 = Length(d1);
  double k = l1 < kCoincidenceTolerance ? 0.0 : 2.0 * std::sqrt(std::fabs(d2.x * d1.x + d1.y * d1.y)) / l1;
  P(0) = {P(1).x + d2.x - k * d1.x, P(1).y + d2.y - k * d1.y};
  // With n = 3 this reads P(0), so the front point must be made first. P(n) is replaced below, so
  // the end of the last element is not on the curve: 5 elements give the spans 1-2, 2-3 and 3-4.
  Point a = P(n - 2) - P(n - 3);
  Point b = P(n - 1) - P(n - 2);
  double lb0 = Length(b);
  double k2 = lb0 < kCoincidenceTolerance ? 0.0 : 2.0 * std::sqrt(std::fabs(b.x * a.x + a.y * a.y)) / lb0;
  P(n) = {P(n - 1).x - a.x + k2 * b.x, P(n - 1).y - a.y + k2 * b.y};

  Element* result = CreateProfile(design);
  profile->hidden = 1;
  if (src.last != nullptr && src.last->pfElem.base != nullptr) src.last->pfElem.base->hidden = 0;
  RemoveFromActiveSet(nullptr, design, profile);
  if (dc != nullptr) dc->DrawElement(design, *profile, dc->ErasePen());
  result->profile.startPoint = P(1);
  Point last = P(1);

  auto append = [&](const Point& to) {
    // `last` moves on only when a line was made, so the next line starts where the previous one
    // ended and the chain has no gap.
    if (PointsCoincide(last, to, kCoincidenceTolerance)) return;
    Element* line = CreateLineTwoPoints(design, last, to, 1);
    if (line == nullptr) return;
    AddProfileElement(design, result, line, last, to, kProfileElemKind, 0);
    last = to;
  };

  for (int s = 1; s <= n - 2; ++s) {
    Point da = P(s) - P(s - 1);
    Point db = P(s + 1) - P(s);
    Point dc2 = P(s + 2) - P(s + 1);
    double la = Length(da);
    double lb = Length(db);
    double lc = Length(dc2);
    // A span of no length draws nothing, and its tangents would divide by 0.
    if (lb < kCoincidenceTolerance || la + lb == 0.0 || lb + lc == 0.0) continue;
    Cubic curve{};
    curve.p = P(s);
    // Each chord is weighted by the other one's length, so the shorter counts more: la = 1 and lb
    // = 3 give (3 da + db) / 4.
    curve.t1 = {(da.x * lb + db.x * la) / (la + lb), (da.y * lb + db.y * la) / (la + lb)};
    Point t2{(db.x * lc + dc2.x * lb) / (lb + lc), (db.y * lc + dc2.y * lb) / (lb + lc)};
    // Chosen so that At(1) is P(s + 1) and the slope there is t2.
    curve.c3 = {curve.t1.x + t2.x - 2.0 * db.x, curve.t1.y + t2.y - 2.0 * db.y};
    curve.c2 = {db.x - curve.c3.x - curve.t1.x, db.y - curve.c3.y - curve.t1.y};

    std::vector<Entry> stack;
    stack.push_back({1.0, P(s + 1)});
    double u0 = 0.0;
    Point start = P(s);
    int c = 0;
    while (!stack.empty()) {
      ++c;
      Entry top = stack.back();
      double um = (u0 + top.u) / 2.0;
      Point m = curve.At(um);
      double delta = PointChordDistance(top.point, start, m);
      bool room = static_cast<int>(stack.size()) < kSplineStackDepth;
      if (delta > tolerance && room) {
        stack.push_back({um, m});
        if (c < 0) c += 100;
      } else if (c == 1) {
        // A first midpoint on the chord can also be the crossing of an S shape, so the halves are
        // tested as well. c = -99 marks this trial: when the first half is flat too, its end is
        // passed without a line of its own and c becomes positive again.
        stack.push_back({um, m});
        c = -99;
      } else if (c < 0) {
        stack.pop_back();
        u0 = top.u;
        start = top.point;
        c += 100;
      } else {
        stack.pop_back();
        u0 = top.u;
        start = top.point;
        append(top.point);
      }
    }
  }

  ProfileData& q = result->profile;
  UpdateProfileBox(result);
  if (q.first != nullptr) {
    q.firstJoint = q.first->pfElem.destination;
    // A single line has no joint before it, so the start point stands in.
    q.lastJoint = q.last->prev != nullptr ? q.last->prev->pfElem.destination : q.startPoint;
  }
  if (dc != nullptr) dc->DrawElement(design, *result, kPenByState);
  design.modified = 1;
  return result;
}

}  // namespace korv
