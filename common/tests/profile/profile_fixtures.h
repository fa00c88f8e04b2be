// A document with recording sinks and builders of lines, arcs and profiles
// for the profile, lead and corner tests.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/design_database.h"
#include "common/model/empty_box.h"
#include "common/model/hole_sets.h"
#include "common/profile/profile.h"
#include "common/profile/profile_options.h"
#include "common/tests/support/sink_fakes.h"

namespace korv::testing {

struct ProfileDoc {
  RecordingStatusSink status;
  ScriptedMessageSink boxes;
  ProgramContext program;
  DesignDatabase design;
  ProfileDoc() {
    program.status = &status;
    program.messages = &boxes;
    ConstructDesign(design, &program);
    GetProfileOptions() = ProfileOptions{};
  }
  ~ProfileDoc() { GetProfileOptions() = ProfileOptions{}; }

  Element* Line(double x1, double y1, double x2, double y2) {
    return CreateLineTwoPoints(design, {x1, y1}, {x2, y2}, 1);
  }
  // Arc counter-clockwise from start to end about the centre.
  Element* Arc(double cx, double cy, double r, double a1Deg, double a2Deg) {
    double a1 = a1Deg * 3.141592654 / 180.0;
    double a2 = a2Deg * 3.141592654 / 180.0;
    Element* c = CreateCircle(design, {cx, cy}, r);
    c->circle.arc = 1;
    c->circle.start = {cx + r * std::cos(a1), cy + r * std::sin(a1)};
    c->circle.end = {cx + r * std::cos(a2), cy + r * std::sin(a2)};
    return c;
  }
  Element* Circle(double cx, double cy, double r) { return CreateCircle(design, {cx, cy}, r); }

  // A closed profile through the corners, built from segment lines in
  // order (counter-clockwise when the corners run so).
  Element* Polygon(const std::vector<Point>& corners) {
    Element* p = CreateProfile(design);
    std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = corners[i];
      const Point& b = corners[(i + 1) % n];
      Element* line = Line(a.x, a.y, b.x, b.y);
      Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
      JoinElementToProfile(nullptr, design, p, line, mid, true);
    }
    CloseProfile(nullptr, design, p, &corners[0], 0.0005);
    return p;
  }

  // A set of round holes (or of marks, diameter 0) at the given places.
  Element* RoundHoles(float diameter, std::initializer_list<Point> places) {
    HoleSetParameterBlock block{};
    block.params.holeKind = kRoundHole;
    block.params.hole.round.diameter = diameter;
    block.params.hole.round.markOnly = diameter > 0 ? 0 : 1;
    Element* set = CreateHoleSetEntity(design, block);
    set->set.lowerLeft = kEmptyBoxLowerLeft;
    set->set.upperRight = kEmptyBoxUpperRight;
    for (const Point& p : places) CreateHoleElement(design, set, p.x, p.y);
    return set;
  }
};

inline bool Near(const Point& a, const Point& b, double tol = 1e-6) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

inline std::vector<Point> Destinations(const Element* profile) {
  std::vector<Point> out;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) out.push_back(e->pfElem.destination);
  return out;
}

}  // namespace korv::testing
