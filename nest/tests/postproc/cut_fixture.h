// Parts for the cut sequence and run tests: profiles built as the design
// program builds them, components with leads, placed on the post tests'
// nest.
#pragma once

#include <cmath>
#include <vector>

#include "common/component/component.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/instances/refresh.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/profile/profile_area.h"
#include "nest/model/nest_model.h"

namespace korv::testing {

// A closed profile through the corners (counter-clockwise when they run
// so), starting at the first corner.
inline Element* PolygonProfile(DesignDatabase& design, const std::vector<Point>& corners) {
  Element* p = CreateProfile(design);
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % n];
    Element* line = CreateLineTwoPoints(design, a, b, 1);
    Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    JoinElementToProfile(nullptr, design, p, line, mid, true);
  }
  CloseProfile(nullptr, design, p, &corners[0], 0.0005);
  return p;
}

// A whole circle as a one-element profile that starts and ends at `start`.
inline Element* CircleProfile(DesignDatabase& design, const Point& centre, double radius, const Point& start) {
  Element* circle = CreateCircle(design, centre, radius);
  Element* p = CreateProfile(design);
  AddProfileElement(design, p, circle, start, start, kProfileElemKind, 0);
  p->profile.flags = kProfileComplete;
  p->profile.area = GetProfileArea(p);
  p->profile.perimeter = GetProfilePerimeter(p, 0);
  return p;
}

inline LeadInRecord LineLeadIn(const Point& pierce, const Point& entry, int side) {
  LeadInRecord in{};
  in.type = 123;
  in.pierce = pierce;
  in.entry = entry;
  in.side = static_cast<std::int8_t>(side);
  return in;
}

inline LeadInRecord ArcLeadIn(const Point& pierce, const Point& entry, const Point& centre, int side) {
  LeadInRecord in = LineLeadIn(pierce, entry, side);
  in.type = 124;
  in.arcCentre = centre;
  return in;
}

inline LeadOutRecord NoLeadOut(const Point& exit) {
  LeadOutRecord out{};
  out.type = kLeadOutNone;
  out.exit = exit;
  out.end = exit;
  return out;
}

inline LeadOutRecord LineLeadOut(const Point& exit, const Point& end, double overrun = 0) {
  LeadOutRecord out{};
  out.type = 131;
  out.exit = exit;
  out.end = end;
  out.overrun = overrun;
  return out;
}

// A 100 x 50 plate part: the square cut counter-clockwise with a line
// lead-in to the middle of its left edge, a hole of radius 10 in its
// middle entered by an arc lead from its centre.
inline Element* SquareWithHole(DesignDatabase& design, const char* name) {
  Element* component = CreateComponent(design, "c:", "job1", name, "", 0);
  const LeadInRecord in = LineLeadIn({-10, 25}, {0, 25}, -1);
  const LeadOutRecord out = NoLeadOut({0, 25});
  CreateComponentElement(design, component, PolygonProfile(design, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}),
                         kRoleClosedMajor, &in, &out);
  const LeadInRecord holeIn = ArcLeadIn({50, 25}, {60, 25}, {55, 25}, 1);
  const LeadOutRecord holeOut = NoLeadOut({60, 25});
  CreateComponentElement(design, component, CircleProfile(design, {50, 25}, 10, {60, 25}), kRoleMinor, &holeIn,
                         &holeOut);
  return component;
}

inline Element* Place(DesignDatabase& design, Element* definition, const Point& at) {
  return CreatePlacedInstance(design, definition, at, 0, 1, 0, 0, 0);
}

}  // namespace korv::testing
