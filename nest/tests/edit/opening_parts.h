#pragma once
// Parts with openings and parts to place in them, built as the component
// files hold them, each from its lower left corner with a 10 mm straight
// lead-in from the left to the middle of its outline's left side, and each
// opening entered by a 10 mm lead-in from inside it:
//   a ring, outer diameter 600 with a hole of diameter 400 (centre 300, 300),
//   or of other diameters (centre at the outer radius);
//   a frame, 500 x 400 with a 380 x 280 window of R20 corners from
//   (60, 60) to (440, 340);
//   a disc of diameter 150 (centre 75, 75);
//   a bracket, 100 x 60, and a group of two of them side by side.
#include "common/component/component.h"
#include "nest/tests/edit/member_group.h"
#include "nest/tests/edit/walk_profile.h"
#include "nest/tests/postproc/cut_fixture.h"

namespace korv::testing {

inline constexpr double kLeadLength = 10;

// A component of the major profile, entered from the left at `entry`.
inline Element* OutlinedComponent(DesignDatabase& design, const char* name, Element* major, const Point& entry) {
  RecomputeProfileMeasures(major);
  Element* component = CreateComponent(design, "c:", "job1", name, "", 0);
  LeadInRecord in = LineLeadIn({entry.x - kLeadLength, entry.y}, entry, -1);
  in.length = kLeadLength;
  const LeadOutRecord out = NoLeadOut(entry);
  CreateComponentElement(design, component, major, kRoleClosedMajor, &in, &out);
  return component;
}

// An opening of the component entered from inside at its leftmost point.
inline void AddOpening(DesignDatabase& design, Element* component, Element* edge, const Point& entry) {
  RecomputeProfileMeasures(edge);
  LeadInRecord in = LineLeadIn({entry.x + kLeadLength, entry.y}, entry, 1);
  in.length = kLeadLength;
  const LeadOutRecord out = NoLeadOut(entry);
  CreateComponentElement(design, component, edge, kRoleMinor, &in, &out);
}

inline Element* RingComponent(DesignDatabase& design, const char* name = "ring.cmp", double outer = 600,
                              double hole = 400) {
  const double r = outer / 2;
  const Point centre{r, r};
  Element* ring = OutlinedComponent(design, name, CircleProfile(design, centre, r, {0, r}), {0, r});
  const Point entry{r - hole / 2, r};
  AddOpening(design, ring, CircleProfile(design, centre, hole / 2, entry), entry);
  return ring;
}

inline Element* FrameComponent(DesignDatabase& design, const char* name = "frame.cmp") {
  Element* frame =
      OutlinedComponent(design, name, PolygonProfile(design, {{0, 0}, {500, 0}, {500, 400}, {0, 400}}), {0, 200});
  Element* window = WalkProfile(design, {60, 200},
                                {{{60, 80}},
                                 {{80, 60}, true, {80, 80}},
                                 {{420, 60}},
                                 {{440, 80}, true, {420, 80}},
                                 {{440, 320}},
                                 {{420, 340}, true, {420, 320}},
                                 {{80, 340}},
                                 {{60, 320}, true, {80, 320}},
                                 {{60, 200}}});
  AddOpening(design, frame, window, {60, 200});
  return frame;
}

inline Element* DiscComponent(DesignDatabase& design, const char* name = "disc.cmp", double diameter = 150) {
  const double r = diameter / 2;
  return OutlinedComponent(design, name, CircleProfile(design, {r, r}, r, {0, r}), {0, r});
}

inline Element* BracketComponent(DesignDatabase& design, const char* name = "bracket.cmp") {
  return OutlinedComponent(design, name, PolygonProfile(design, {{0, 0}, {100, 0}, {100, 60}, {0, 60}}), {0, 30});
}

// Two brackets side by side, 30 apart, grouped: 230 x 60 from the group's
// place.
inline Element* BracketPairGroup(DesignDatabase& design) {
  return GroupAlongX(design, "pair.grp", BracketComponent(design), {0, 130});
}

}  // namespace korv::testing
