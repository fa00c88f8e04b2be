#include "desktop/cut_tape.h"

#include <algorithm>
#include <cmath>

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
