#include "desktop/cut_tape.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace korv::desktop {

namespace {

double Degrees(double radians) { return radians * 180 / M_PI; }

}  // namespace

std::vector<CutArc> CutArcs(const std::string& tape, std::string* dialect) {
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  *dialect = LoadTapeText(tape, entities, switches);
  std::vector<CutArc> arcs;
  for (const auto& entity : entities) {
    const auto* arc = dynamic_cast<const CArc*>(entity.get());
    if (arc == nullptr || arc->AAttribute.AStyle != kStyleSolid || arc->AAttribute.AWidth != 2) continue;
    CutArc cut;
    cut.centre = arc->ACentre;
    cut.radius = std::hypot(arc->AStart.X - arc->ACentre.X, arc->AStart.Y - arc->ACentre.Y);
    cut.clockwise = arc->ADirection == 1;
    cut.kerf = arc->AAttribute.AKerf;
    const double from = std::atan2(arc->AStart.Y - arc->ACentre.Y, arc->AStart.X - arc->ACentre.X);
    const double to = std::atan2(arc->AEnd.Y - arc->ACentre.Y, arc->AEnd.X - arc->ACentre.X);
    double sweep = Degrees(cut.clockwise ? from - to : to - from);
    while (sweep <= 1e-6) sweep += 360;
    cut.sweep = sweep;
    arcs.push_back(cut);
  }
  return arcs;
}

namespace {

bool IsCut(const CAttribute& attribute) { return attribute.AStyle == kStyleSolid && attribute.AWidth == 2; }

// A cut move as the loops take it: its ends, and for an arc its centre,
// radius, sweep (radians) and direction.
struct CutMove {
  CPoint from, to;
  bool arc = false;
  CPoint centre;
  double radius = 0;
  double sweep = 0;
  bool clockwise = false;
  int kerf = 0;
};

bool Same(const CPoint& a, const CPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y) <= 0.05; }

// Where move `m` passes `p`, the share of its way there (0 to 1): a loop
// is closed where its last move passes its start, which an overcut carries
// on past.
std::optional<double> PassesAt(const CutMove& m, const CPoint& p) {
  if (!m.arc) {
    const double dx = m.to.X - m.from.X;
    const double dy = m.to.Y - m.from.Y;
    const double length2 = dx * dx + dy * dy;
    if (length2 <= 0) return Same(m.to, p) ? std::optional<double>(1) : std::nullopt;
    const double t = ((p.X - m.from.X) * dx + (p.Y - m.from.Y) * dy) / length2;
    if (t <= 0 || t > 1 + 1e-9) return std::nullopt;
    return Same({m.from.X + t * dx, m.from.Y + t * dy}, p) ? std::optional<double>(std::min(t, 1.0)) : std::nullopt;
  }
  if (std::fabs(std::hypot(p.X - m.centre.X, p.Y - m.centre.Y) - m.radius) > 0.05) return std::nullopt;
  const double from = std::atan2(m.from.Y - m.centre.Y, m.from.X - m.centre.X);
  const double at = std::atan2(p.Y - m.centre.Y, p.X - m.centre.X);
  double turn = m.clockwise ? from - at : at - from;
  while (turn <= 1e-9) turn += 2 * M_PI;
  if (turn > m.sweep + 1e-6) return std::nullopt;
  return turn / m.sweep;
}

// The loop of `run` from move `first` on, when the moves come back to its
// start.
std::optional<CutLoop> LoopFrom(const std::vector<CutMove>& run, std::size_t first) {
  const CPoint start = run[first].from;
  CutLoop loop;
  loop.low = loop.high = start;
  const auto widen = [&](const CPoint& p) {
    loop.low = {std::min(loop.low.X, p.X), std::min(loop.low.Y, p.Y)};
    loop.high = {std::max(loop.high.X, p.X), std::max(loop.high.Y, p.Y)};
  };
  for (std::size_t i = first; i < run.size(); ++i) {
    CutMove m = run[i];
    // The last move of the loop ends where it passes the start.
    const std::optional<double> closes = PassesAt(m, start);
    if (closes) {
      m.to = start;
      m.sweep *= *closes;
    }
    // The chord's share of the area, and an arc's segment beyond it.
    loop.area += (m.from.X * m.to.Y - m.to.X * m.from.Y) / 2;
    if (m.arc) {
      const double segment = m.radius * m.radius / 2 * (m.sweep - std::sin(m.sweep));
      loop.area += m.clockwise ? -segment : segment;
      // The arc's box: its ends and the quadrant points it passes.
      const double from = std::atan2(m.from.Y - m.centre.Y, m.from.X - m.centre.X);
      for (int q = 0; q < 4; ++q) {
        const double at = q * M_PI / 2;
        double turn = m.clockwise ? from - at : at - from;
        while (turn < 0) turn += 2 * M_PI;
        while (turn >= 2 * M_PI) turn -= 2 * M_PI;
        if (turn <= m.sweep) widen({m.centre.X + m.radius * std::cos(at), m.centre.Y + m.radius * std::sin(at)});
      }
    }
    widen(m.to);
    loop.kerfs.push_back(m.kerf);
    if (closes) return loop;
  }
  return std::nullopt;
}

}  // namespace

std::vector<CutLoop> CutLoops(const std::string& tape, std::string* dialect) {
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  *dialect = LoadTapeText(tape, entities, switches);
  std::vector<CutLoop> loops;
  std::vector<CutMove> run;
  const auto endRun = [&] {
    // A run starts with its lead-in, which does not come back to the
    // pierce; a run without one is a loop from its first move.
    for (std::size_t first = 0; first < std::min<std::size_t>(run.size(), 2); ++first) {
      if (std::optional<CutLoop> loop = LoopFrom(run, first)) {
        loops.push_back(*loop);
        break;
      }
    }
    run.clear();
  };
  for (const auto& entity : entities) {
    if (const auto* line = dynamic_cast<const CLine*>(entity.get())) {
      if (!IsCut(line->LAttribute)) {
        endRun();
        continue;
      }
      run.push_back({line->LStart, line->LEnd, false, {}, 0, 0, false, line->LAttribute.AKerf});
    } else if (const auto* arc = dynamic_cast<const CArc*>(entity.get())) {
      if (!IsCut(arc->AAttribute)) {
        endRun();
        continue;
      }
      CutMove m{arc->AStart, arc->AEnd, true, arc->ACentre, 0, 0, arc->ADirection == 1, arc->AAttribute.AKerf};
      m.radius = std::hypot(arc->AStart.X - arc->ACentre.X, arc->AStart.Y - arc->ACentre.Y);
      const double from = std::atan2(arc->AStart.Y - arc->ACentre.Y, arc->AStart.X - arc->ACentre.X);
      const double to = std::atan2(arc->AEnd.Y - arc->ACentre.Y, arc->AEnd.X - arc->ACentre.X);
      double sweep = m.clockwise ? from - to : to - from;
      while (sweep <= 1e-9) sweep += 2 * M_PI;
      m.sweep = sweep;
      run.push_back(m);
    }
  }
  endRun();
  return loops;
}

std::vector<Circle> Circles(const std::vector<CutArc>& arcs, double radius) {
  constexpr double kSame = 0.15;
  std::vector<Circle> circles;
  for (const CutArc& arc : arcs) {
    if (std::fabs(arc.radius - radius) > kSame) continue;
    auto found = std::find_if(circles.begin(), circles.end(), [&](const Circle& c) {
      return std::hypot(c.centre.X - arc.centre.X, c.centre.Y - arc.centre.Y) <= kSame;
    });
    if (found == circles.end()) found = circles.insert(circles.end(), Circle{arc.centre, arc.radius, 0, {}});
    found->sweep += arc.sweep;
    found->arcs.push_back(arc);
  }
  std::sort(circles.begin(), circles.end(), [](const Circle& a, const Circle& b) {
    return a.centre.X != b.centre.X ? a.centre.X < b.centre.X : a.centre.Y < b.centre.Y;
  });
  return circles;
}

}  // namespace korv::desktop
