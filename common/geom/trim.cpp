#include "common/geom/trim.h"

#include <cmath>
#include <vector>

#include "common/geom/intersect.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/design_database.h"

namespace korv {

namespace {

// Points match when they differ by less than the tolerance in x and in y.
bool Match(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) < kCoincidenceTolerance && std::fabs(a.y - b.y) < kCoincidenceTolerance;
}

// Candidate cut points of every point, line and circle of the element list
// other than the element itself.
template <typename LineCuts, typename CircleCuts, typename PointCut>
std::vector<Point> Candidates(DesignDatabase& design, const Element* element, PointCut pointCut,
                              LineCuts lineCuts, CircleCuts circleCuts) {
  std::vector<Point> found;
  for (const Element* other = design.first; other != nullptr; other = other->next) {
    if (other == element) continue;
    Point p1{};
    Point p2{};
    int n = 0;
    if (other->kind == kPointKind) {
      if (pointCut(other->point.position)) found.push_back(other->point.position);
      continue;
    }
    if (other->kind == kLineKind) n = lineCuts(other->line, p1, p2);
    if (other->kind == kCircleKind) n = circleCuts(other->circle, p1, p2);
    if (n >= 1) found.push_back(p1);
    if (n >= 2) found.push_back(p2);
  }
  return found;
}

void Redraw(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (dc != nullptr) dc->DrawElement(design, *element, kPenByState);
}

}  // namespace

int TrimLineLineCut(const LineData& line, const LineData& other, Point& out) {
  Point p{};
  std::int16_t code = IntersectLineLine(line, other, p);
  if (code == kCrossOnSpans) {
    out = p;
    return 1;
  }
  // A segment whose end lies on the line (a T-junction) cuts it at that end,
  // though the crossing of the two lines falls just outside its span.
  if (code == kCrossOffSpans && other.segment != 0) {
    if (PointOnLineTest(other.start, line, kCoincidenceTolerance) != kPosOff) {
      out = other.start;
      return 1;
    }
    if (PointOnLineTest(other.end, line, kCoincidenceTolerance) != kPosOff) {
      out = other.end;
      return 1;
    }
  }
  return 0;
}

namespace {

int CountCuts(bool firstCounts, bool secondCounts, const Point& p1, const Point& p2, Point& out1,
              Point& out2) {
  if (firstCounts && secondCounts) {
    out1 = p1;
    out2 = p2;
    return 2;
  }
  if (firstCounts) {
    out1 = p1;
    return 1;
  }
  if (secondCounts) {
    out1 = p2;
    return 1;
  }
  return 0;
}

}  // namespace

int TrimLineCircleCuts(const LineData& line, const CircleData& circle, Point& out1, Point& out2) {
  Point p1{};
  Point p2{};
  if (IntersectLineCircleBoth(line, circle, p1, p2) == 0) return 0;
  auto counts = [&](const Point& p) {
    return PointOnLineTest(p, line, kCoincidenceTolerance) != kPosOff &&
           PointOnCircleTest(p, circle, kCoincidenceTolerance, false) != kPosOff;
  };
  return CountCuts(counts(p1), counts(p2), p1, p2, out1, out2);
}

int TrimCircleCircleCuts(const CircleData& circle, const CircleData& other, Point& out1, Point& out2) {
  Point p1{};
  Point p2{};
  if (IntersectCircleCircleBoth(circle, other, p1, p2) == 0) return 0;
  auto counts = [&](const Point& p) {
    return PointOnCircleTest(p, circle, kCoincidenceTolerance, false) != kPosOff &&
           PointOnCircleTest(p, other, kCoincidenceTolerance, false) != kPosOff;
  };
  return CountCuts(counts(p1), counts(p2), p1, p2, out1, out2);
}

int FindLineTrimPoints(DesignDatabase& design, const Element* element, const Point& pick, Point& a,
                       Point& b) {
  const LineData& line = element->line;
  double theta = DirectionAngle(line.start, line.end);
  bool segment = line.segment != 0;
  bool foundA = segment;
  bool foundB = segment;
  a = segment ? line.start : pick;
  b = segment ? line.end : pick;
  double da = PointDistance(pick, a);
  double db = PointDistance(pick, b);

  std::vector<Point> candidates = Candidates(
      design, element, [&](const Point& p) { return PointOnLineTest(p, line, kCoincidenceTolerance) != kPosOff; },
      [&](const LineData& other, Point& p1, Point&) { return TrimLineLineCut(line, other, p1); },
      [&](const CircleData& circle, Point& p1, Point& p2) {
        return TrimLineCircleCuts(line, circle, p1, p2);
      });
  for (const Point& q : candidates) {
    double d = PointDistance(pick, q);
    double phi = DirectionAngle(pick, q);
    // Directions compare round the circle: 0 and just under 2π are one
    // direction (a horizontal line with a crossing a rounding below it).
    double turn = std::fabs(phi - theta);
    bool ahead = turn < kCoincidenceTolerance || TWO_PI - turn < kCoincidenceTolerance;
    Point& side = ahead ? b : a;
    bool& found = ahead ? foundB : foundA;
    double& dist = ahead ? db : da;
    bool take = !found || (segment ? d < dist : d > dist);
    if (take) {
      side = q;
      dist = d;
      found = true;
    }
  }
  if (foundA && foundB) {
    if (Match(a, b)) {
      foundB = false;
    } else if (segment && a == line.start && b == line.end) {
      foundA = foundB = false;
    }
  }
  return (foundA ? 1 : 0) + (foundB ? 1 : 0);
}

int FindArcTrimPoints(DesignDatabase& design, const Element* element, const Point& pick, Point& a,
                      Point& b) {
  const CircleData& circle = element->circle;
  double psi = DirectionAngle(circle.centre, pick);
  bool isArc = circle.arc != 0;
  bool foundA = isArc;
  bool foundB = isArc;
  double wa = TWO_PI;
  double wb = TWO_PI;
  a = pick;
  b = pick;
  if (isArc) {
    a = circle.start;
    b = circle.end;
    wa = SweepAngle(psi, DirectionAngle(circle.centre, circle.start), -1);
    wb = SweepAngle(psi, DirectionAngle(circle.centre, circle.end), +1);
  }
  std::vector<Point> candidates = Candidates(
      design, element,
      [&](const Point& p) { return PointOnCircleTest(p, circle, kCoincidenceTolerance, false) != kPosOff; },
      [&](const LineData& line, Point& p1, Point& p2) {
        return TrimLineCircleCuts(line, circle, p1, p2);
      },
      [&](const CircleData& other, Point& p1, Point& p2) {
        return TrimCircleCircleCuts(circle, other, p1, p2);
      });
  for (const Point& q : candidates) {
    double phi = DirectionAngle(circle.centre, q);
    double cw = SweepAngle(psi, phi, -1);
    double ccw = SweepAngle(psi, phi, +1);
    if (cw < wa) {
      a = q;
      wa = cw;
      foundA = true;
    }
    if (ccw < wb) {
      b = q;
      wb = ccw;
      foundB = true;
    }
  }
  if (foundA && foundB) {
    if (Match(a, b)) {
      foundB = false;
    } else if (isArc && a == circle.start && b == circle.end) {
      foundA = foundB = false;
    }
  }
  return (foundA ? 1 : 0) + (foundB ? 1 : 0);
}

void ApplyTrim(DrawSink* dc, DesignDatabase& design, Element* element, const Point& pick,
               const Point* a, const Point* b) {
  (void)pick;
  if (dc != nullptr) dc->DrawElement(design, *element, dc->ErasePen());
  if (a == nullptr && b == nullptr) {
    ReleaseElement(design, element);
    return;
  }
  Element* made = nullptr;
  if (element->kind == kLineKind) {
    LineData& line = element->line;
    if (line.segment == 0) {
      line.segment = 1;
      SetLineFromPoints(line, *a, *b);
    } else if (Match(*a, line.start)) {
      SetLineFromPoints(line, *b, line.end);
    } else if (Match(*b, line.end)) {
      SetLineFromPoints(line, line.start, *a);
    } else {
      Point start = line.start;
      made = AppendElement(design, kLineKind);
      made->line.segment = 1;
      SetLineFromPoints(made->line, start, *a);
      SetLineFromPoints(line, *b, line.end);
    }
  } else if (element->kind == kCircleKind) {
    CircleData& c = element->circle;
    if (c.arc == 0) {
      c.arc = 1;
      c.start = *b;
      c.end = *a;
    } else if (Match(*a, c.start)) {
      c.start = *b;
    } else if (Match(*b, c.end)) {
      c.end = *a;
    } else {
      made = AppendElement(design, kCircleKind);
      made->circle = c;
      made->circle.start = *b;
      c.end = *a;
    }
  }
  Redraw(dc, design, element);
  if (made != nullptr) Redraw(dc, design, made);
}

int TrimElement(DrawSink* dc, DesignDatabase& design, Element* element, Point pick) {
  if (element == nullptr || element->useCount > 0) return 0;
  if (element->kind == kCircleKind && PointsCoincide(element->circle.centre, pick, kCoincidenceTolerance)) return 0;
  ProjectPointOnElement(element, pick, kCoincidenceTolerance);
  Point a{};
  Point b{};
  switch (element->kind) {
    case kPointKind:
      ApplyTrim(dc, design, element, pick, nullptr, nullptr);
      return 1;
    case kLineKind: {
      int n = FindLineTrimPoints(design, element, pick, a, b);
      if (n == 1) return 0;
      ApplyTrim(dc, design, element, pick, n == 2 ? &a : nullptr, n == 2 ? &b : nullptr);
      return 1;
    }
    case kCircleKind: {
      int n = FindArcTrimPoints(design, element, pick, a, b);
      ApplyTrim(dc, design, element, pick, n == 2 ? &a : nullptr, n == 2 ? &b : nullptr);
      return 1;
    }
    default:
      return 0;
  }
}

int CutElementToPoint(Element* element, const Point& keep, Point cut) {
  if (element->kind == kCircleKind && PointsCoincide(element->circle.centre, cut, kCoincidenceTolerance)) return 0;
  ProjectPointOnElement(element, cut, -1.0);
  if (element->kind == kLineKind) {
    LineData& line = element->line;
    if (Match(keep, cut)) {
      line.segment = 0;
      return 1;
    }
    double s = SweepAngle(DirectionAngle(keep, line.end), DirectionAngle(keep, cut), +1);
    if (s <= PI / 2.0 || s >= 3.0 * PI / 2.0) {
      SetLineFromPoints(line, line.start, cut);
    } else {
      SetLineFromPoints(line, cut, line.end);
    }
  } else if (element->kind == kCircleKind) {
    CircleData& c = element->circle;
    if (Match(keep, cut)) {
      // A full circle: with both ends equal but the arc flag kept, every
      // test here would see an arc of no sweep.
      c.arc = 0;
      c.start = c.end;
      return 1;
    }
    double startAngle = DirectionAngle(c.centre, c.start);
    double endSweep = SweepAngle(startAngle, DirectionAngle(c.centre, c.end), +1);
    double cutSweep = SweepAngle(startAngle, DirectionAngle(c.centre, cut), +1);
    double keepSweep = SweepAngle(startAngle, DirectionAngle(c.centre, keep), +1);
    if (cutSweep <= endSweep) {
      if (keepSweep > cutSweep) {
        c.start = cut;
      } else {
        c.end = cut;
      }
    } else if (cutSweep > PI + endSweep / 2.0) {
      c.start = cut;
    } else {
      c.end = cut;
    }
  }
  return 1;
}

int KeepElementBetween(Element* element, const Point& keep, Point cut1, Point cut2) {
  if (element->kind == kCircleKind && (PointsCoincide(element->circle.centre, cut1, kCoincidenceTolerance) ||
                                       PointsCoincide(element->circle.centre, cut2, kCoincidenceTolerance))) {
    return 0;
  }
  ProjectPointOnElement(element, cut1, -1.0);
  ProjectPointOnElement(element, cut2, -1.0);
  if (Match(cut1, cut2)) return -1;
  if (element->kind == kLineKind) {
    element->line.segment = 1;
    SetLineFromPoints(element->line, cut1, cut2);
  } else if (element->kind == kCircleKind) {
    CircleData& c = element->circle;
    double a1 = DirectionAngle(c.centre, cut1);
    double keepSweep = SweepAngle(a1, DirectionAngle(c.centre, keep), +1);
    double cutSweep = SweepAngle(a1, DirectionAngle(c.centre, cut2), +1);
    c.arc = 1;
    c.start = keepSweep <= cutSweep ? cut1 : cut2;
    c.end = keepSweep <= cutSweep ? cut2 : cut1;
  }
  return 1;
}

}  // namespace korv
