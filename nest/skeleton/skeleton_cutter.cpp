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

// Arcs are followed by chords no farther than this from the arc; the
// chords' clearance is widened by as much, so a piece never comes closer
// to the true arc than the internal clearance.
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

// A part's outline as straight edges in plate coordinates; `chord` marks
// the edges that stand for an arc.
struct Edge {
  Point a;
  Point b;
  bool chord;
};
struct Contour {
  std::vector<Edge> edges;
  bool closed;
};

void AddArc(Contour& contour, const Point& from, const Point& to, const CircleData& circle, int sense, bool whole,
            const Point& at) {
  const double r = circle.radius;
  const double a0 = DirectionAngle(circle.centre, from);
  double sweep = NormaliseAngle(SweepAngle(a0, DirectionAngle(circle.centre, to), sense));
  if (whole && sweep < kRoundingTolerance) sweep = TWO_PI;
  int n = 1;
  if (r > kChordSag) {
    const double step = 2.0 * std::acos(1.0 - kChordSag / r);
    if (step > 0) n = std::max(1, static_cast<int>(std::ceil(sweep / step)));
  }
  Point previous{from.x + at.x, from.y + at.y};
  for (int k = 1; k <= n; ++k) {
    Point next;
    if (k == n && !whole) {
      next = {to.x + at.x, to.y + at.y};
    } else {
      const double angle = a0 + sense * sweep * k / n;
      next = {circle.centre.x + r * std::cos(angle) + at.x, circle.centre.y + r * std::sin(angle) + at.y};
    }
    contour.edges.push_back({previous, next, true});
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
      contour.edges.push_back({{a.x + at.x, a.y + at.y}, {b.x + at.x, b.y + at.y}, false});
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

// The stretches of the line u = u0 (unbounded) that lie inside the part or
// within `clearance` of its outline, merged and in ascending order.
std::vector<Interval> BlockedIntervals(const std::vector<Contour>& contours, double clearance, double u0,
                                       bool vertical) {
  std::vector<Interval> blocked;
  std::vector<double> inside;
  for (const Contour& c : contours) {
    for (const Edge& e : c.edges) {
      if (c.closed) {
        const double pu = Across(e.a, vertical), qu = Across(e.b, vertical);
        if ((pu < u0) != (qu < u0)) {
          const double pv = Plain(e.a, vertical), qv = Plain(e.b, vertical);
          inside.push_back(pv + (u0 - pu) * (qv - pv) / (qu - pu));
        }
      }
      const double radius = clearance + (e.chord ? kChordSag : 0.0);
      Interval i{};
      if (radius > 0 && CapsuleInterval(e, radius, u0, vertical, i)) blocked.push_back(i);
    }
  }
  std::sort(inside.begin(), inside.end());
  for (std::size_t k = 0; k + 1 < inside.size(); k += 2) blocked.push_back({inside[k], inside[k + 1]});
  std::sort(blocked.begin(), blocked.end(), [](const Interval& a, const Interval& b) { return a.lo < b.lo; });
  std::vector<Interval> merged;
  for (const Interval& i : blocked) {
    if (!merged.empty() && i.lo <= merged.back().hi) {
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
        TrimAgainst(m, {0, 0});
        m->nestElem.position = kept;
      }
    } else if (e->nestElem.definition->kind == kComponentKind) {
      TrimAgainst(e, {0, 0});
    }
  }
}

void SkeletonCutter::TrimAgainst(Element* instance, const Point& offset) {
  RefreshInstance(instance);
  const Element* component = instance->nestElem.definition;
  const Point at{instance->nestElem.position.x + offset.x, instance->nestElem.position.y + offset.y};
  std::vector<Contour> contours;
  for (const Element* m = component->cmp.first; m != nullptr; m = m->next) {
    if (IsCutContour(m)) contours.push_back(WalkProfile(m->cmpElem.target, at));
  }
  // The box of the grown outline.
  const double clearance = std::max(0.0, parameters_.internalClearance);
  Point low{1e300, 1e300}, high{-1e300, -1e300};
  for (const Contour& c : contours) {
    for (const Edge& e : c.edges) {
      for (const Point& p : {e.a, e.b}) WidenBox(low, high, p);
    }
  }
  if (low.x > high.x) return;
  const double grow = clearance + kChordSag;
  low = {low.x - grow, low.y - grow};
  high = {high.x + grow, high.y + grow};
  bool any = false;
  for (SkeletonCutLine& line : lines_) {
    const bool vertical = Vertical(line);
    const double u = Across(line.start, vertical);
    const double v1 = std::min(Plain(line.start, vertical), Plain(line.end, vertical));
    const double v2 = std::max(Plain(line.start, vertical), Plain(line.end, vertical));
    const double ulo = vertical ? low.x : low.y, uhi = vertical ? high.x : high.y;
    const double vlo = vertical ? low.y : low.x, vhi = vertical ? high.y : high.x;
    line.overlap = u >= ulo && u <= uhi && v2 >= vlo && v1 <= vhi;
    any = any || line.overlap;
  }
  if (!any) return;
  for (SkeletonCutLine& line : lines_) {
    if (!line.overlap) continue;
    const bool vertical = Vertical(line);
    const double u = Across(line.start, vertical);
    const bool ascending = line.direction == kSkeletonUp || line.direction == kSkeletonRight;
    for (const Interval& i : BlockedIntervals(contours, clearance, u, vertical)) {
      const Point lo = vertical ? Point{u, i.lo} : Point{i.lo, u};
      const Point hi = vertical ? Point{u, i.hi} : Point{i.hi, u};
      InsertCrossing(line, ascending ? lo : hi, line.direction);
      InsertCrossing(line, ascending ? hi : lo, Opposite(line.direction));
    }
    line.overlap = false;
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
    if (PointDistance(a, b) < parameters_.minimumLength) continue;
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
