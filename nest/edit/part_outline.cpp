/*
 * Turns placed parts and their leads into flat lists of segments and arcs, and answers crossing,
 * containment and distance questions about them. The Append functions add pieces to the caller's
 * Outline, shifted by `at`; the tests then work from the pieces without going back to the
 * elements. Arcs are stored anticlockwise from a to b, so clockwise ones have their ends swapped
 * on the way in, and ArcHolds, OutlineHolds and MiddleOf rely on that. Crossing tests with arcs
 * first meet the endless line or whole circle, then ask whether the point lies on both pieces.
 */
#include "nest/edit/part_outline.h"

#include <algorithm>
#include <cmath>

#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/model/widen_box.h"
#include "common/profile/profile.h"
#include "common/tables/material_tables.h"
#include "nest/model/nest_model.h"

namespace korv {

namespace {

// Below this a line meets a circle, or two circles meet, in one point only.
constexpr double kTouch = 1e-7;

double Cross(const Point& u, const Point& v) { return u.x * v.y - u.y * v.x; }
double Length(const Point& v) { return std::hypot(v.x, v.y); }

// Compares x and y separately, so a tolerance of 0 asks for exactly equal points.
bool Coincide(const Point& a, const Point& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

double Angle(const Point& c, const Point& p) {
  const double a = std::atan2(p.y - c.y, p.x - c.x);
  return a < 0 ? a + TWO_PI : a;
}

// The anticlockwise sweep between two angles, from 0 up to but not including TWO_PI: from 270 to
// 90 degrees is -180, which becomes 180. Equal angles give 0, so a whole circle cannot be told
// from its ends and needs the `full` flag.
double Ccw(double from, double to) {
  double s = to - from;
  while (s < 0) s += TWO_PI;
  while (s >= TWO_PI) s -= TWO_PI;
  return s;
}

// The parameter of p along the segment a-b (0 at a, 1 at b) and whether it
// lies on it within the tolerance.
bool OnSegment(const Point& a, const Point& b, const Point& p, double tol, double* along = nullptr) {
  const Point d = b - a;
  const double len2 = d.x * d.x + d.y * d.y;
  // A segment of no length leaves `along` unset, so the caller's starting value stands.
  if (len2 <= 0) return false;
  const double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2;
  if (along != nullptr) *along = t;
  // Turns the tolerance from a length into a share of the segment: 0.0005 on a length of 10 is
  // 0.00005. Only the position along the segment is tested, not the distance from its line.
  const double slack = tol / std::sqrt(len2);
  return t >= -slack && t <= 1 + slack;
}

// The two points where the line through a-b meets the circle, in the
// order of the line's direction; false for a miss or a touch.
bool LineCircle(const Point& a, const Point& b, const Point& c, double r, Point out[2]) {
  const Point d = b - a;
  const double len = Length(d);
  if (len <= 0) return false;
  const Point u{d.x / len, d.y / len};
  const double t = (c.x - a.x) * u.x + (c.y - a.y) * u.y;
  const Point foot{a.x + u.x * t, a.y + u.y * t};
  const double h = Length(c - foot);
  if (h >= r - kTouch) return false;
  // Half the chord, by Pythagoras: a circle of radius 5 whose centre is 3 from the line gives 4 on
  // either side of the foot.
  const double s = std::sqrt(r * r - h * h);
  out[0] = {foot.x - u.x * s, foot.y - u.y * s};
  out[1] = {foot.x + u.x * s, foot.y + u.y * s};
  return true;
}

bool CircleCircle(const Point& c1, double r1, const Point& c2, double r2, Point out[2]) {
  const Point d = c2 - c1;
  const double dist = Length(d);
  // Circles about the same centre give no points, even when they are equal; this also keeps `dist`
  // from being a zero divisor below.
  if (dist <= kTouch) return false;
  if (dist >= r1 + r2 - kTouch || dist <= std::fabs(r1 - r2) + kTouch) return false;
  // The distance from c1 to the common chord, and then half that chord: two circles of radius 5
  // with centres 6 apart give a = 3 and h = 4.
  const double a = (r1 * r1 - r2 * r2 + dist * dist) / (2 * dist);
  const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
  const Point m{c1.x + d.x * a / dist, c1.y + d.y * a / dist};
  out[0] = {m.x - d.y * h / dist, m.y + d.x * h / dist};
  out[1] = {m.x + d.y * h / dist, m.y - d.x * h / dist};
  return true;
}

bool SegmentsCross(const OutlinePiece& p, const OutlinePiece& q, Point* at = nullptr) {
  const Point r = p.b - p.a;
  const Point s = q.b - q.a;
  const double den = Cross(r, s);
  const double lr = Length(r);
  const double ls = Length(s);
  // The cross product is the two lengths times the sine of the angle between them, so the limit is
  // on the angle whatever the lengths. Parallel segments never cross here, even when they overlap.
  if (lr <= 0 || ls <= 0 || std::fabs(den) <= kDegenerateTolerance * lr * ls) return false;
  const Point w = q.a - p.a;
  // Solves p.a + t*r = q.a + u*s. For (0,0)-(4,0) and (1,-1)-(1,1), den is 8, t is 2/8 and u is
  // 4/8, so they cross at (1,0).
  const double t = Cross(w, s) / den;
  const double u = Cross(w, r) / den;
  const double tt = kCoincidenceTolerance / lr;
  const double tu = kCoincidenceTolerance / ls;
  // Both ranges are stretched by the tolerance as a length, so a meeting at an end counts too.
  if (t < -tt || t > 1 + tt || u < -tu || u > 1 + tu) return false;
  if (at != nullptr) *at = {p.a.x + r.x * t, p.a.y + r.y * t};
  return true;
}

// Adds a lead's arc, with `from`, `to` and `centre` given relative to the part's place. Without
// `shorter`, `swap` alone decides which way round the arc runs.
void LeadArc(const Point& from, const Point& to, const Point& centre, double radius, bool swap, bool shorter,
             const Point& at, Outline& out) {
  if (radius < kCoincidenceTolerance) return;
  OutlinePiece piece;
  piece.arc = true;
  piece.c = centre + at;
  piece.r = radius;
  piece.a = (swap ? to : from) + at;
  piece.b = (swap ? from : to) + at;
  // A sweep of more than half a turn means the ends are the wrong way round for the shorter arc:
  // 270 degrees from a to b becomes 90 from b to a.
  if (shorter && Ccw(Angle(piece.c, piece.a), Angle(piece.c, piece.b)) > TWO_PI / 2) std::swap(piece.a, piece.b);
  out.push_back(piece);
}

// Sets both records or neither, so callers need to test just one. The lead-in decides for the
// pair: an instance without its own lead-in takes the lead-out from its component as well.
void LeadsOf(const Element* instance, const LeadInRecord*& in, const LeadOutRecord*& out) {
  in = nullptr;
  out = nullptr;
  // Only the low byte tells the type; higher bits must not make a lead-in count as present.
  if ((instance->nestElem.leadIn.type & 0xFF) != 0) {
    in = &instance->nestElem.leadIn;
    out = &instance->nestElem.leadOut;
    return;
  }
  const Element* component = instance->nestElem.definition;
  if (component == nullptr || component->kind != kComponentKind || component->cmp.first == nullptr) return;
  in = &component->cmp.first->cmpElem.leadIn;
  out = &component->cmp.first->cmpElem.leadOut;
}

}  // namespace

void OutlineBox::Widen(const Point& p) { WidenBox(low, high, p); }

// Moves all four sides out, so width and height each grow by twice `by`.
void OutlineBox::Grow(double by) {
  low.x -= by;
  low.y -= by;
  high.x += by;
  high.y += by;
}

bool OutlineBox::Inside(const OutlineBox& o) const {
  return low.x >= o.low.x && low.y >= o.low.y && high.x <= o.high.x && high.y <= o.high.y;
}

// The shared width and height must both exceed `by`, so with 0 boxes that merely touch do not
// overlap. Spans 0 to 10 and 8 to 20 share 2.
bool OutlineBox::Overlaps(const OutlineBox& o, double by) const {
  return std::min(high.x, o.high.x) - std::max(low.x, o.low.x) > by &&
         std::min(high.y, o.high.y) - std::max(low.y, o.low.y) > by;
}

const Element* MajorProfileOf(const Element* component) {
  if (component == nullptr || component->kind != kComponentKind || component->cmp.first == nullptr) return nullptr;
  const Element* target = component->cmp.first->cmpElem.target;
  return target != nullptr && target->kind == kProfileKind ? target : nullptr;
}

void AppendProfileOutline(const Element* profile, const Point& at, Outline& out, bool dropDegenerate) {
  if (profile == nullptr || profile->kind != kProfileKind) return;
  const ProfileData& pd = profile->profile;
  // A profile of one element is taken as a whole circle if that element is an arc, without
  // comparing its ends.
  const bool single = pd.first != nullptr && pd.first == pd.last;
  for (const Element* e = pd.first; e != nullptr; e = e->next) {
    const Element* base = e->pfElem.base;
    if (base != nullptr && (base->kind == kLineKind || base->kind == kCircleKind)) {
      const Point start = ElementStartPoint(profile, e);
      const Point end = e->pfElem.destination;
      OutlinePiece piece;
      if (base->kind == kLineKind) {
        piece.a = start + at;
        piece.b = end + at;
      } else {
        piece.arc = true;
        piece.c = base->circle.centre + at;
        piece.r = base->circle.radius;
        // An element run clockwise is stored from its end to its start, which is the same arc
        // taken anticlockwise.
        const bool reverse = e->pfElem.direction == -1;
        piece.a = (reverse ? end : start) + at;
        piece.b = (reverse ? start : end) + at;
        const bool meet = Coincide(start, end, kCoincidenceTolerance);
        piece.full = single || meet;
        // A radius of -1 marks the arc as dropped for the test below; segments keep their radius
        // of 0 and pass it.
        if (dropDegenerate && (piece.r < kCoincidenceTolerance || (!single && meet))) piece.r = -1;
      }
      if (piece.r >= 0) out.push_back(piece);
    }
    // The list is bounded by pd.last, not just by a null `next`.
    if (e == pd.last) break;
  }
}

void AppendLeadOutline(const Element* instance, const Point& at, Outline& out) {
  const LeadInRecord* in = nullptr;
  const LeadOutRecord* lo = nullptr;
  LeadsOf(instance, in, lo);
  if (in != nullptr) AppendLeadRecordsOutline(*in, *lo, at, out);
}

void AppendLeadRecordsOutline(const LeadInRecord& in, const LeadOutRecord& lo, const Point& at, Outline& out) {
  // The lead-in's side also sets the direction of the lead-out's arc.
  const bool swap = in.side == -1;
  switch (in.type & 0xFF) {
    case kLeadInLine:
      // With a tolerance of 0 just a lead of exactly no length is dropped; very short ones stay.
      if (!Coincide(in.pierce, in.entry, 0)) out.push_back({false, false, in.pierce + at, in.entry + at});
      break;
    case kLeadInArc:
      LeadArc(in.pierce, in.entry, in.arcCentre, in.length, swap, true, at, out);
      break;
    case kLeadInA180:
      LeadArc(in.pierce, in.entry, in.arcCentre, in.length / 2, swap, false, at, out);
      break;
    default:
      break;
  }
  switch (lo.type) {
    case kLeadOutLine:
      if (!Coincide(lo.exit, lo.end, 0)) out.push_back({false, false, lo.exit + at, lo.end + at});
      break;
    case kLeadOutArc:
      LeadArc(lo.exit, lo.end, lo.arcCentre, lo.length, swap, true, at, out);
      break;
    case kLeadOutA180:
      LeadArc(lo.exit, lo.end, lo.arcCentre, lo.length / 2, swap, false, at, out);
      break;
    default:
      break;
  }
}

void WidenByLeadPoints(const Element* instance, const Point& at, OutlineBox& box) {
  const LeadInRecord* in = nullptr;
  const LeadOutRecord* lo = nullptr;
  LeadsOf(instance, in, lo);
  if (in == nullptr) return;
  if ((in->type & 0xFF) != 0) box.Widen(in->pierce + at);
  if (lo->type == kLeadOutLine || lo->type == kLeadOutArc || lo->type == kLeadOutA180) box.Widen(lo->end + at);
}

// Compares directions from the centre and not the distance, so the point must already be on the
// circle.
bool ArcHolds(const OutlinePiece& arc, const Point& p, double tolerance) {
  if (arc.full) return true;
  const double slack = arc.r > 0 ? tolerance / arc.r : 0;
  const double start = Angle(arc.c, arc.a);
  const double sweep = Ccw(start, Angle(arc.c, arc.b));
  const double to = Ccw(start, Angle(arc.c, p));
  // The second test catches a point just before the start, whose sweep wraps round: a start at 90
  // degrees and a point at 89.999 give 359.999, not -0.001.
  return to <= sweep + slack || to >= TWO_PI - slack;
}

bool PiecesCross(const OutlinePiece& p, const OutlinePiece& q) {
  Point points[2];
  if (!p.arc && !q.arc) return SegmentsCross(p, q);
  if (!p.arc || !q.arc) {
    const OutlinePiece& line = p.arc ? q : p;
    const OutlinePiece& arc = p.arc ? p : q;
    // A tangent line is a miss here, so a piece that just grazes the arc does not cross it.
    if (!LineCircle(line.a, line.b, arc.c, arc.r, points)) return false;
    for (const Point& x : points) {
      if (OnSegment(line.a, line.b, x, kCoincidenceTolerance) && ArcHolds(arc, x, kCoincidenceTolerance)) return true;
    }
    return false;
  }
  if (!CircleCircle(p.c, p.r, q.c, q.r, points)) return false;
  for (const Point& x : points) {
    if (ArcHolds(p, x, kCoincidenceTolerance) && ArcHolds(q, x, kCoincidenceTolerance)) return true;
  }
  return false;
}

bool OutlineHolds(const Outline& closed, const Point& p) {
  bool inside = false;
  for (const OutlinePiece& piece : closed) {
    // The chord: a ray from the point to the right crosses it (each end
    // counted on one side only, so a ray through a corner counts once).
    const Point& a = piece.a;
    const Point& b = piece.b;
    if (!(piece.arc && piece.full) && (a.y > p.y) != (b.y > p.y)) {
      // Where the chord stands at the height of p: for (0,0)-(4,8) and p.y = 2, x is 1, so a point
      // at x = 0.5 flips. The test above ensures a.y and b.y differ, so the division is sound.
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x > p.x) inside = !inside;
    }
    // An anticlockwise arc lies right of its chord: the segment between
    // them is inside the circle on that side (the whole disc for a full
    // circle).
    if (piece.arc && Length(p - piece.c) < piece.r && (piece.full || Cross(b - a, p - a) < 0)) inside = !inside;
  }
  return inside;
}

double DistanceToPiece(const OutlinePiece& piece, const Point& p) {
  if (!piece.arc) {
    double t = 0;
    const Point d = piece.b - piece.a;
    // The tolerance of 0 makes a foot beyond either end snap to that end. A segment of no length
    // leaves t at 0 and so measures to a.
    if (!OnSegment(piece.a, piece.b, p, 0, &t)) t = t < 0.5 ? 0 : 1;
    return Length(p - Point{piece.a.x + d.x * t, piece.a.y + d.y * t});
  }
  const double fromCentre = Length(p - piece.c);
  // Pushes p out or in to the circle along its own direction; if the arc holds that point, it is
  // the nearest one. The centre has no direction and falls through to the ends.
  if (fromCentre > 0 && ArcHolds(piece, piece.c + (p - piece.c) * (piece.r / fromCentre), 0)) {
    return std::fabs(fromCentre - piece.r);
  }
  return std::min(Length(p - piece.a), Length(p - piece.b));
}

Point MiddleOf(const OutlinePiece& piece) {
  if (!piece.arc) return (piece.a + piece.b) * 0.5;
  const double start = Angle(piece.c, piece.a);
  const double sweep = piece.full ? TWO_PI : Ccw(start, Angle(piece.c, piece.b));
  // Half the sweep is added to the start rather than averaging two angles: from 270 to 90 degrees
  // the middle is 360, not 180. Passing TWO_PI does no harm to sine and cosine.
  const double middle = start + sweep / 2;
  return {piece.c.x + piece.r * std::cos(middle), piece.c.y + piece.r * std::sin(middle)};
}

bool MoveCrossesPiece(const Point& start, const Point& end, const OutlinePiece& q) {
  const double len = Length(end - start);
  if (len < kCoincidenceTolerance) return false;
  auto strictlyInside = [&](const Point& x) {
    double t = 0;
    if (!OnSegment(start, end, x, 0, &t)) return false;
    // Measures from both ends of the move as lengths: on a move of 10, t = 0.00004 is 0.0004 from
    // the start and is rejected at 0.0005. A move may thus start or stop on a piece without
    // crossing it.
    return t * len > kCoincidenceTolerance && (1 - t) * len > kCoincidenceTolerance;
  };
  if (!q.arc) {
    Point x;
    // The move goes first, because SegmentsCross places the crossing point along its first
    // segment.
    const OutlinePiece move{false, false, start, end};
    return SegmentsCross(move, q, &x) && strictlyInside(x);
  }
  Point points[2];
  if (!LineCircle(start, end, q.c, q.r, points)) return false;
  for (const Point& x : points) {
    if (ArcHolds(q, x, kCoincidenceTolerance) && strictlyInside(x)) return true;
  }
  return false;
}

}  // namespace korv
