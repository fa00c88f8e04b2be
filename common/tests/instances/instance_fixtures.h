// A small component with a closed profile (three lines and an arc), lead
// points, and a drill hole set, for the placed-instance tests.
#pragma once

#include "common/instances/extents.h"
#include "common/tests/model/model_fixtures.h"

namespace korv::testing {

struct SampleComponent {
  Element* component = nullptr;
  Element* profile = nullptr;
  Element* set = nullptr;
  Element* line = nullptr;  // the first line, (0,0)-(20,0)
  Element* arc = nullptr;
  Element* hole = nullptr;  // the second hole, angle 30
};

inline SampleComponent MakeSampleComponent(DesignDatabase& d) {
  SampleComponent s;
  // (0,0) → (20,0) → (20,10) → arc about (10,10) counter-clockwise to (0,10) → (0,0)
  s.line = AddSegment(d, {0, 0}, {20, 0});
  Element* right = AddSegment(d, {20, 0}, {20, 10});
  s.arc = AddCircle(d, {10, 10}, 10);
  s.arc->circle.arc = 1;
  s.arc->circle.start = {20, 10};
  s.arc->circle.end = {0, 10};
  Element* left = AddSegment(d, {0, 10}, {0, 0});
  s.profile = AddProfile(d, {s.line, right, s.arc, left});
  Point dest[] = {{20, 0}, {20, 10}, {0, 10}, {0, 0}};
  int i = 0;
  for (Element* pe = s.profile->profile.first; pe != nullptr; pe = pe->next) {
    pe->pfElem.destination = dest[i++];
  }
  s.profile->profile.flags = kProfileComplete;
  s.profile->profile.area = 357.08;
  s.profile->profile.startPoint = {0, 0};

  s.set = AppendElement(d, kSetKind);
  s.set->set.params.holeKind = 2;  // slots
  s.set->set.params.hole.slot.centreDistance = 4.0f;
  s.set->set.params.hole.slot.width = 2.0f;
  AddHole(d, s.set, 0, {5, 5});
  s.hole = AddHole(d, s.set, 0, {15, 5});
  s.hole->setElem.angle = 30.0;

  s.component = AddComponent(d, "PLATE1.CMP");
  Element* major = AddComponentElement(d, s.component, s.profile, kRoleClosedMajor);
  LeadInRecord& in = major->cmpElem.leadIn;
  in.entry = {5, 0};
  in.pierce = {5, -3};
  in.arcCentre = {4, -1};
  in.side = 1;
  LeadOutRecord& out = major->cmpElem.leadOut;
  out.end = {7, -2};
  out.arcCentre = {6, -1};
  out.exit = {6, 0};
  AddComponentElement(d, s.component, s.set, kRoleHoleSet);
  UpdateComponentExtents(s.component);
  return s;
}

}  // namespace korv::testing

namespace korv::testing {

// A placed instance in the current container, unmirrored at angle 0.
inline Element* Place(DesignDatabase& d, Element* definition) {
  Element* e = AddPlaced(d, definition);
  e->nestElem.mirror = 1;
  return e;
}

}  // namespace korv::testing
