#include "nest/skeleton/skeleton_cutter.h"

#include <algorithm>
#include <cmath>

#include "common/geom/numeric.h"
#include "common/instances/refresh.h"
#include "common/model/tolerances.h"
#include "common/model/widen_box.h"
#include "common/settings/settings.h"
#include "nest/skeleton/skeleton_parameters.h"

namespace korv {

namespace {

// Arcs are followed by chords no farther than this from the arc when the
// test asks whether a point lies inside a part; how near a cut line comes
// to an arc is measured on the arc itself.
constexpr double kChordSag = 0.0002;
// A set never makes more lines than this (a tiny size would otherwise ask
// for millions).
constexpr long kMaxSetLines = 100000;

int Opposite(int direction) {
  switch (direction) {
    case kSkeletonUp: return kSkeletonDown;
    case kSkeletonDown: return kSkeletonUp;
    case kSkeletonRight: return kSkeletonLeft;
    default: return kSkeletonRight;
  }
}

bool Vertical(const SkeletonCutLine& line) {
  return line.direction == kSkeletonUp || line.direction == kSkeletonDown;
}

// The coordinate along the line's direction, growing as the line runs.
double Along(const SkeletonCutLine& line, const Point& p) {
  switch (line.direction) {
    case kSkeletonUp: return p.y;
    case kSkeletonDown: return -p.y;
    case kSkeletonRight: return p.x;
    default: return -p.x;
  }
}

// A part's outline in plate coordinates: its straight elements and arcs as
// they are, and the polygon through them (arcs followed by chords) that
// tells inside from outside.
struct Edge {
  Point a;
  Point b;
};
struct ContourArc {
  Point centre;
  double radius;
  double startAngle;
  double sweep;  // from the start in the sense, up to 2 pi for a whole circle
  int sense;     // +1 counter-clockwise, -1 clockwise
  Point start;
  Point end;
};
struct Contour {
  std::vector<Edge> polygon;
  std::vector<Edge> lines;
  std::vector<ContourArc> arcs;
  bool closed;
};

void AddArc(Contour& contour, const Point& from, const Point& to, const CircleData& circle, int sense, bool whole,
            const Point& at) {
  const double r = circle.radius;
  const double a0 = DirectionAngle(circle.centre, from);
  double sweep = NormaliseAngle(SweepAngle(a0, DirectionAngle(circle.centre, to), sense));
  if (whole && sweep < kRoundingTolerance) sweep = TWO_PI;
  const Point start{from.x + at.x, from.y + at.y};
  const Point end{to.x + at.x, to.y + at.y};
  contour.arcs.push_back({{circle.centre.x + at.x, circle.centre.y + at.y}, r, a0, sweep, sense, start, end});
  int n = 1;
  if (r > kChordSag) {
    const double step = 2.0 * std::acos(1.0 - kChordSag / r);
    if (step > 0) n = std::max(1, static_cast<int>(std::ceil(sweep / step)));
  }
  Point previous = start;
  for (int k = 1; k <= n; ++k) {
    Point next;
    // The last chord ends exactly where the arc does (a whole circle where
    // it began): a polygon left open by a rounding would lose a crossing.
    if (k == n) {
      next = end;
    } else {
      const double angle = a0 + sense * sweep * k / n;
      next = {circle.centre.x + r * std::cos(angle) + at.x, circle.centre.y + r * std::sin(angle) + at.y};
    }
    contour.polygon.push_back({previous, next});
    previous = next;
  }
}

Contour WalkProfile(const Element* profile, const Point& at) {
  Contour contour;
  const ProfileData& p = profile->profile;
  const bool open = (p.flags & kProfileOpen) != 0 || p.last == nullptr;
  contour.closed = !open && (p.flags & kProfileComplete) != 0;
  Point a = open ? p.startPoint : p.last->pfElem.destination;
  for (const Element* e = p.first; e != nullptr; e = e->next) {
    const Point b = e->pfElem.destination;
    const Element* base = e->pfElem.base;
    if (base != nullptr && base->kind == kLineKind) {
      const Edge edge{{a.x + at.x, a.y + at.y}, {b.x + at.x, b.y + at.y}};
      contour.polygon.push_back(edge);
      contour.lines.push_back(edge);
    } else if (base != nullptr && base->kind == kCircleKind) {
      AddArc(contour, a, b, base->circle, e->pfElem.direction >= 0 ? 1 : -1, p.count == 1, at);
    }
    a = b;
    if (e == p.last) break;
  }
  return contour;
}

struct Interval {
  double lo;
  double hi;
};

// Across and along coordinates of a point for a line of constant x
// (vertical) or constant y.
double Across(const Point& p, bool vertical) { return vertical ? p.x : p.y; }
double Plain(const Point& p, bool vertical) { return vertical ? p.y : p.x; }
Point OnLine(double u0, double v, bool vertical) { return vertical ? Point{u0, v} : Point{v, u0}; }

void AddDisk(const Point& c, double radius, double u0, bool vertical, std::vector<Interval>& pieces) {
  const double du = u0 - Across(c, vertical);
  const double h = radius * radius - du * du;
  if (h < 0) return;
  const double s = std::sqrt(h);
  pieces.push_back({Plain(c, vertical) - s, Plain(c, vertical) + s});
}

// Points of the line u = u0 within `radius` of the edge: one interval, the
// edge's capsule being convex.
bool CapsuleInterval(const Edge& edge, double radius, double u0, bool vertical, Interval& out) {
  std::vector<Interval> pieces;
  AddDisk(edge.a, radius, u0, vertical, pieces);
  AddDisk(edge.b, radius, u0, vertical, pieces);
  const double au = Across(edge.a, vertical), av = Plain(edge.a, vertical);
  const double du = Across(edge.b, vertical) - au, dv = Plain(edge.b, vertical) - av;
  const double length = std::hypot(du, dv);
  if (length > 0) {
    const double uu = du / length, uv = dv / length;
    // Along the edge: 0 <= (u0-au)uu + (v-av)uv <= length; across it:
    // |(u0-au)uv - (v-av)uu| <= radius. Each is linear in v.
    double lo = -1e300, hi = 1e300;
    auto clip = [&](double alpha, double beta, double min, double max) {
      if (std::fabs(beta) < 1e-15) {
        if (alpha < min || alpha > max) lo = 1, hi = 0;
        return;
      }
      double v1 = (min - alpha) / beta, v2 = (max - alpha) / beta;
      if (v1 > v2) std::swap(v1, v2);
      lo = std::max(lo, v1);
      hi = std::min(hi, v2);
    };
    clip((u0 - au) * uu - av * uv, uv, 0, length);
    clip((u0 - au) * uv + av * uu, -uu, -radius, radius);
    if (lo <= hi) pieces.push_back({lo, hi});
  }
  if (pieces.empty()) return false;
  out = pieces.front();
  for (const Interval& i : pieces) {
    out.lo = std::min(out.lo, i.lo);
    out.hi = std::max(out.hi, i.hi);
  }
  return true;
}

// Points of the line u = u0 within `radius` of the arc: those of the band
// about its circle whose angle lies on the arc, and those near its ends.
void ArcBandIntervals(const ContourArc& arc, double radius, double u0, bool vertical, std::vector<Interval>& out) {
  const bool whole = arc.sweep >= TWO_PI - kRoundingTolerance;
  if (!whole) {
    AddDisk(arc.start, radius, u0, vertical, out);
    AddDisk(arc.end, radius, u0, vertical, out);
  }
  const double du = u0 - Across(arc.centre, vertical);
  const double cv = Plain(arc.centre, vertical);
  const double outer = (arc.radius + radius) * (arc.radius + radius) - du * du;
  if (outer < 0) return;
  const double so = std::sqrt(outer);
  const double innerRadius = arc.radius - radius;
  const double inner = innerRadius > 0 ? innerRadius * innerRadius - du * du : -1;
  std::vector<Interval> band;
  if (inner <= 0) {
    band.push_back({cv - so, cv + so});
  } else {
    const double si = std::sqrt(inner);
    band.push_back({cv - so, cv - si});
    band.push_back({cv + si, cv + so});
  }
  if (whole) {
    out.insert(out.end(), band.begin(), band.end());
    return;
  }
  // The line meets each ray bounding the arc's angles at most once; between
  // those places a stretch of the band is on the arc or off it as a whole.
  std::vector<double> cuts{cv};
  for (const double angle : {arc.startAngle, arc.startAngle + arc.sense * arc.sweep}) {
    const double across = vertical ? std::cos(angle) : std::sin(angle);
    const double along = vertical ? std::sin(angle) : std::cos(angle);
    if (std::fabs(across) < 1e-15) continue;
    const double t = du / across;
    if (t > 0) cuts.push_back(cv + t * along);
  }
  std::sort(cuts.begin(), cuts.end());
  auto onArc = [&](double v) {
    const Point p = OnLine(u0, v, vertical);
    if (std::hypot(p.x - arc.centre.x, p.y - arc.centre.y) < kRoundingTolerance) return true;
    const double offset = NormaliseAngle(arc.sense * (DirectionAngle(arc.centre, p) - arc.startAngle));
    return offset <= arc.sweep + kRoundingTolerance;
  };
  for (const Interval& b : band) {
    double lo = b.lo;
    for (double cut : cuts) {
      if (cut <= lo || cut >= b.hi) continue;
      if (onArc((lo + cut) / 2)) out.push_back({lo, cut});
      lo = cut;
    }
    if (onArc((lo + b.hi) / 2)) out.push_back({lo, b.hi});
  }
}

// The stretches of the line u = u0 (unbounded) that lie inside the part or
// within `clearance` of its outline, in no particular order.
void BlockedIntervals(const std::vector<Contour>& contours, double clearance, double u0, bool vertical,
                      std::vector<Interval>& blocked) {
  std::vector<double> inside;
  for (const Contour& c : contours) {
    if (!c.closed) continue;
    for (const Edge& e : c.polygon) {
      const double pu = Across(e.a, vertical), qu = Across(e.b, vertical);
      if ((pu < u0) != (qu < u0)) {
        const double pv = Plain(e.a, vertical), qv = Plain(e.b, vertical);
        inside.push_back(pv + (u0 - pu) * (qv - pv) / (qu - pu));
      }
    }
  }
  std::sort(inside.begin(), inside.end());
  for (std::size_t k = 0; k + 1 < inside.size(); k += 2) blocked.push_back({inside[k], inside[k + 1]});
  for (const Contour& c : contours) {
    if (clearance > 0) {
      for (const Edge& e : c.lines) {
        Interval i{};
        if (CapsuleInterval(e, clearance, u0, vertical, i)) blocked.push_back(i);
      }
    }
    // Without a clearance the chords that stand for an arc still keep the
    // line off the arc itself.
    for (const ContourArc& arc : c.arcs) ArcBandIntervals(arc, std::max(clearance, kChordSag), u0, vertical, blocked);
  }
}

// The intervals merged where they overlap or touch, in ascending order.
std::vector<Interval> Merged(std::vector<Interval> blocked) {
  std::sort(blocked.begin(), blocked.end(), [](const Interval& a, const Interval& b) { return a.lo < b.lo; });
  std::vector<Interval> merged;
  for (const Interval& i : blocked) {
    if (!merged.empty() && i.lo <= merged.back().hi + kCoincidenceTolerance) {
      merged.back().hi = std::max(merged.back().hi, i.hi);
    } else {
      merged.push_back(i);
    }
  }
  return merged;
}

// The cut contours of a component: every profile it cuts (majors and
// minors), not its line markings nor its hole sets.
bool IsCutContour(const Element* member) {
  if (member->kind != kComponentElemKind) return false;
  const Element* target = member->cmpElem.target;
  if (target == nullptr || target->kind != kProfileKind) return false;
  return member->cmpElem.role != kRoleLineMarked && member->cmpElem.role != kRoleHoleSet;
}

// Adds what one placed component blocks of each line it comes near.
void TrimAgainst(Element* instance, std::vector<SkeletonCutLine>& lines, double clearance,
                 std::vector<std::vector<Interval>>& blocked) {
  RefreshInstance(instance);
  const Element* component = instance->nestElem.definition;
  const Point at = instance->nestElem.position;
  std::vector<Contour> contours;
  for (const Element* m = component->cmp.first; m != nullptr; m = m->next) {
    if (IsCutContour(m)) contours.push_back(WalkProfile(m->cmpElem.target, at));
  }
  // The box of the grown outline.
  Point low{1e300, 1e300}, high{-1e300, -1e300};
  for (const Contour& c : contours) {
    for (const Edge& e : c.polygon) {
      for (const Point& p : {e.a, e.b}) WidenBox(low, high, p);
    }
  }
  if (low.x > high.x) return;
  const double grow = clearance + kChordSag;
  low = {low.x - grow, low.y - grow};
  high = {high.x + grow, high.y + grow};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SkeletonCutLine& line = lines[k];
    const bool vertical = Vertical(line);
    const double u = Across(line.start, vertical);
    const double v1 = std::min(Plain(line.start, vertical), Plain(line.end, vertical));
    const double v2 = std::max(Plain(line.start, vertical), Plain(line.end, vertical));
    const double ulo = vertical ? low.x : low.y, uhi = vertical ? high.x : high.y;
    const double vlo = vertical ? low.y : low.x, vhi = vertical ? high.y : high.x;
    line.overlap = u >= ulo && u <= uhi && v2 >= vlo && v1 <= vhi;
    if (line.overlap) BlockedIntervals(contours, clearance, u, vertical, blocked[k]);
    line.overlap = false;
  }
}

}  // namespace

SkeletonCutter::SkeletonCutter(DesignDatabase& document, const SkeletonParameters& parameters)
    : parameters_(parameters) {
  Build(parameters_.nest != nullptr ? parameters_.nest : document.container);
}

SkeletonCutter::SkeletonCutter(const SkeletonParameters& parameters) : parameters_(parameters) {
  Build(parameters_.nest);
}

void SkeletonCutter::Build(Element* header) {
  if (header != nullptr && header->kind == kNestKind) {
    GenerateSkeletonLines(header->nest.size[0], header->nest.size[1]);
    TrimSkeletonLines(header);
  }
  for (SkeletonCutLine& line : lines_) SelectCutPieces(line);
  ResetSkeletonCuts();
}

void SkeletonCutter::AddLine(const Point& from, const Point& to) {
  SkeletonCutLine line;
  line.start = from;
  line.end = to;
  if (from.x == to.x) {
    line.direction = from.y <= to.y ? kSkeletonUp : kSkeletonDown;
  } else {
    line.direction = from.x <= to.x ? kSkeletonRight : kSkeletonLeft;
  }
  line.crossings.push_back({from, 0, false});
  line.crossings.push_back({to, 0, false});
  lines_.push_back(std::move(line));
}

void SkeletonCutter::GenerateSkeletonLines(double plateX, double plateY) {
  const double c = parameters_.externalClearance;
  auto count = [](std::uint8_t flags, std::int32_t quantity, double size, double extent, double& spacing) -> long {
    if ((flags & kSkeletonBySize) != 0) {
      if (!(size > 0)) return 0;
      spacing = size;
      const double n = std::trunc(extent / size);
      if (!(n >= 1)) return 0;
      return n > kMaxSetLines ? kMaxSetLines : static_cast<long>(n);
    }
    if (quantity <= 0) return 0;
    const long n = std::min<long>(quantity, kMaxSetLines);
    spacing = extent / (quantity + 1.0);
    return n;
  };
  int toggle = 0;
  const bool horizontal = (parameters_.horizontalFlags & kSkeletonSetOn) != 0;
  if (horizontal) {
    double spacing = 0;
    const long n = count(parameters_.horizontalFlags, parameters_.horizontalQuantity, parameters_.horizontalSize,
                         plateX, spacing);
    for (long i = 1; i <= n; ++i) {
      const double x = i * spacing;
      if (toggle == 0) {
        AddLine({x, c}, {x, plateY - c});
      } else {
        AddLine({x, plateY - c}, {x, c});
      }
      toggle ^= 1;
    }
  }
  if ((parameters_.verticalFlags & kSkeletonSetOn) != 0) {
    double spacing = 0;
    const long n =
        count(parameters_.verticalFlags, parameters_.verticalQuantity, parameters_.verticalSize, plateY, spacing);
    bool rightToLeft = horizontal;
    for (long i = 1; i <= n; ++i) {
      const long k = toggle == 0 ? i : n + 1 - i;
      const double y = k * spacing;
      if (rightToLeft) {
        AddLine({plateX - c, y}, {c, y});
      } else {
        AddLine({c, y}, {plateX - c, y});
      }
      rightToLeft = !rightToLeft;
    }
  }
}

void SkeletonCutter::TrimSkeletonLines(Element* header) {
  if (lines_.empty()) return;
  // What every part blocks of each line, gathered first and merged, so that
  // parts that overlap or touch on a line make one stretch the line stays
  // out of, whichever of them it meets first.
  std::vector<std::vector<Interval>> blocked(lines_.size());
  const double clearance = std::max(0.0, parameters_.internalClearance);
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind != kNestElemKind || e->nestElem.definition == nullptr) continue;
    if (IsGroupInstance(e)) {
      RefreshInstance(e);
      const Point at = e->nestElem.position;
      for (Element* m = e->nestElem.definition->group.first; m != nullptr; m = m->next) {
        if (m->kind != kNestElemKind || m->nestElem.definition == nullptr) continue;
        if (m->nestElem.definition->kind != kComponentKind) continue;
        const Point kept = m->nestElem.position;
        m->nestElem.position = {kept.x + at.x, kept.y + at.y};
        TrimAgainst(m, lines_, clearance, blocked);
        m->nestElem.position = kept;
      }
    } else if (e->nestElem.definition->kind == kComponentKind) {
      TrimAgainst(e, lines_, clearance, blocked);
    }
  }
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    SkeletonCutLine& line = lines_[k];
    const bool vertical = Vertical(line);
    const double u = Across(line.start, vertical);
    const bool ascending = line.direction == kSkeletonUp || line.direction == kSkeletonRight;
    for (const Interval& i : Merged(std::move(blocked[k]))) {
      const Point lo = OnLine(u, i.lo, vertical);
      const Point hi = OnLine(u, i.hi, vertical);
      InsertCrossing(line, ascending ? lo : hi, line.direction);
      InsertCrossing(line, ascending ? hi : lo, Opposite(line.direction));
    }
  }
}

void SkeletonCutter::InsertCrossing(SkeletonCutLine& line, const Point& point, int type) {
  auto& list = line.crossings;
  for (auto it = list.begin(); it != list.end(); ++it) {
    // Two crossings that coincide in x and y are one place.
    if (std::fabs(it->position.x - point.x) < kCoincidenceTolerance &&
        std::fabs(it->position.y - point.y) < kCoincidenceTolerance) {
      if (it->type != type) list.erase(it);
      return;
    }
  }
  const double at = Along(line, point);
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const SkeletonCrossing& c) { return Along(line, c.position) > at; });
  list.insert(it, SkeletonCrossing{point, type, false});
}

void SkeletonCutter::SelectCutPieces(SkeletonCutLine& line) {
  const double from = Along(line, line.start);
  const double to = Along(line, line.end);
  int depth = 0;
  bool retainedAny = false;
  for (SkeletonCrossing& c : line.crossings) {
    const double at = Along(line, c.position);
    const bool inSpan = at >= from - kRoundingTolerance && at <= to + kRoundingTolerance;
    if (c.type == 0) {
      c.retain = depth == 0;
    } else if (c.type == line.direction) {
      ++depth;
      c.retain = depth == 1 && inSpan;
    } else if (depth == 0) {
      // The line began inside a grown outline whose entry lay on its start
      // and cancelled it: the piece starts where the line leaves.
      c.retain = inSpan && !retainedAny;
    } else {
      c.retain = depth == 1 && inSpan;
      --depth;
    }
    retainedAny = retainedAny || c.retain;
  }
}

void SkeletonCutter::ResetSkeletonCuts() {
  currentLine_ = 0;
  for (SkeletonCutLine& line : lines_) line.current = 0;
}

int SkeletonCutter::NextSkeletonCut(Point& start, Point& end) {
  while (currentLine_ < lines_.size()) {
    SkeletonCutLine& line = lines_[currentLine_];
    auto nextRetained = [&](std::size_t from) {
      while (from < line.crossings.size() && !line.crossings[from].retain) ++from;
      return from;
    };
    const std::size_t i = nextRetained(line.current);
    const std::size_t j = i < line.crossings.size() ? nextRetained(i + 1) : line.crossings.size();
    if (j >= line.crossings.size()) {
      line.current = line.crossings.size();
      ++currentLine_;
      continue;
    }
    line.current = j + 1;
    const Point& a = line.crossings[i].position;
    const Point& b = line.crossings[j].position;
    // A piece as long as the minimum is cut, whatever the last digits of
    // its ends say.
    if (PointDistance(a, b) < parameters_.minimumLength - kCoincidenceTolerance) continue;
    start = a;
    end = b;
    return 1;
  }
  return 0;
}

std::unique_ptr<SkeletonCutter> MakeNestSkeletonCutter(DesignDatabase& document) {
  if (!ProgramConfiguration().system.SkeletonCutting) return nullptr;
  SkeletonParameters parameters{};
  if (GetSkeletonParameters(document, parameters) == nullptr) return nullptr;
  return std::make_unique<SkeletonCutter>(document, parameters);
}

std::vector<SkeletonPiece> NestSkeletonPieces(DesignDatabase& document) {
  std::vector<SkeletonPiece> pieces;
  auto cutter = MakeNestSkeletonCutter(document);
  if (!cutter) return pieces;
  SkeletonPiece piece;
  while (cutter->NextSkeletonCut(piece.start, piece.end) != 0) pieces.push_back(piece);
  return pieces;
}

}  // namespace korv
