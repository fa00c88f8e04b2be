// Recording sinks and small builders for the element-model tests.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "common/model/containers.h"
#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"

namespace korv::testing {

// The element is kept as a bare pointer, so a recorded call may be followed only while that
// element is still in the design.
struct DrawCall {
  Element* element;
  bool erase;
};

// Draws nothing and keeps the calls in the order they came, so a test can check both what was
// drawn and when.
class RecordingDrawSink : public DrawSink {
 public:
  void DrawElement(DesignDatabase&, Element& element, PenRef pen) override {
    calls.push_back({&element, pen == ErasePen()});
  }
  // The pen is known by its address alone; the value behind it is not read. DrawElement tells an
  // erase from a draw by comparing against this address.
  PenRef ErasePen() const override { return &erasePen_; }
  void DrawMarkerCircle(const Point& centre, bool draw) override {
    markerCalls.push_back({centre, draw});
  }
  std::vector<DrawCall> calls;
  std::vector<std::pair<Point, bool>> markerCalls;

 private:
  int erasePen_ = 0;
};

// Keeps the component of each call, so a test can count the loads and check their order.
class RecordingHooks : public BareModelHooks {
 public:
  void LoadLeadSettings(Element* component) override { leadLoads.push_back(component); }
  std::vector<Element*> leadLoads;
};

// A document bound to recording sinks.
struct TestDocument {
  // The design comes last so that it is destroyed before the context, hooks and messages it was
  // constructed with. The context holds pointers to its sibling members, so a copied TestDocument
  // would still point into the one it was copied from.
  ScriptedMessageSink messages;
  RecordingHooks hooks;
  ProgramContext program;
  DesignDatabase design;
  explicit TestDocument(int activeEntities = 256) {
    program.messages = &messages;
    program.hooks = &hooks;
    program.activeEntities = activeEntities;
    ConstructDesign(design, &program);
  }
};

// Relies on a null next at the end of the list; a list linked into a ring would never return.
inline int CountList(const Element* first) {
  int n = 0;
  for (; first != nullptr; first = first->next) ++n;
  return n;
}

inline Element* AddPoint(DesignDatabase& d, double x, double y) {
  Element* e = AppendElement(d, kPointKind);
  e->point.position = {x, y};
  return e;
}

// The points must differ, or the division by the length gives no direction. From (0, 2) to (3, 6)
// the length is 5, cos 0.6 and sin 0.8. The positions along the line are t1 = 1.6 and t2 = 6.6,
// which differ by the length, and the offset d is 1.2 at either end.
inline Element* AddSegment(DesignDatabase& d, Point a, Point b) {
  Element* e = AppendElement(d, kLineKind);
  LineData& l = e->line;
  double len = std::hypot(b.x - a.x, b.y - a.y);
  l.segment = 1;
  l.cos = (b.x - a.x) / len;
  l.sin = (b.y - a.y) / len;
  l.t1 = l.cos * a.x + l.sin * a.y;
  l.t2 = l.cos * b.x + l.sin * b.y;
  l.d = l.cos * a.y - l.sin * a.x;
  l.start = a;
  l.end = b;
  return e;
}

// A full circle: start and end are the same point, at angle zero.
inline Element* AddCircle(DesignDatabase& d, Point c, double r) {
  Element* e = AppendElement(d, kCircleKind);
  e->circle.radius = r;
  e->circle.centre = c;
  e->circle.start = {c.x + r, c.y};
  e->circle.end = {c.x + r, c.y};
  return e;
}

// A profile with one profile element of `kind` on each base.
inline Element* AddProfile(DesignDatabase& d, std::vector<Element*> bases, int kind = kProfileElemKind) {
  Element* profile = AppendElement(d, kProfileKind);
  for (Element* base : bases) {
    // Allocated, not appended: a profile element is linked into the profile's own list instead of
    // the design's.
    Element* pe = AllocateElement(d, kind);
    pe->pfElem.base = base;
    pe->pfElem.direction = 1;
    // A base named twice in the list is counted twice, once for each profile element that refers
    // to it.
    ++base->useCount;
    pe->prev = profile->profile.last;
    if (profile->profile.last != nullptr) {
      profile->profile.last->next = pe;
    } else {
      profile->profile.first = pe;
    }
    profile->profile.last = pe;
    ++profile->profile.count;
  }
  return profile;
}

// Links a record for the target at the end of the main or the kerf list. Only the main list is
// counted, but the target's user count goes up for either.
inline Element* AddComponentElement(DesignDatabase& d, Element* cmp, Element* target, std::int8_t role,
                                    bool kerf = false) {
  Element* ce = AllocateElement(d, kComponentElemKind);
  ce->cmpElem.target = target;
  ce->cmpElem.role = role;
  ce->cmpElem.sense = 1;
  // References to the component's own pointers, so the assignments below change the component
  // itself.
  Element*& first = kerf ? cmp->cmp.kerfFirst : cmp->cmp.first;
  Element*& last = kerf ? cmp->cmp.kerfLast : cmp->cmp.last;
  ce->prev = last;
  if (last != nullptr) {
    last->next = ce;
  } else {
    first = ce;
  }
  last = ce;
  if (!kerf) ++cmp->cmp.count;
  if (target->kind == kProfileKind) ++target->profile.users;
  if (target->kind == kSetKind) ++target->set.users;
  return ce;
}

inline Element* AddComponent(DesignDatabase& d, const std::string& name) {
  Element* cmp = AppendElement(d, kComponentKind);
  cmp->name = name;
  cmp->cmp.mirror = 1;
  cmp->cmp.description = AllocateElement(d, kComponentDescKind);
  return cmp;
}

// Fills geometry only for kind 1, a point, and kind 3, a circle of radius 2. Neither the hole's
// box nor the set's is updated, so a test that needs boxes must set them or have them rebuilt.
inline Element* AddHole(DesignDatabase& d, Element* set, int geometryKind, Point at) {
  Element* hole = AllocateElement(d, kSetElemKind);
  hole->setElem.position = at;
  hole->setElem.geometryKind = static_cast<std::uint8_t>(geometryKind);
  if (geometryKind == 1) hole->setElem.geometry.point.position = at;
  if (geometryKind == 3) {
    hole->setElem.geometry.circle.radius = 2.0;
    hole->setElem.geometry.circle.centre = at;
  }
  hole->prev = set->set.last;
  if (set->set.last != nullptr) {
    set->set.last->next = hole;
  } else {
    set->set.first = hole;
  }
  set->set.last = hole;
  return hole;
}

// Makes a container (nest header) with its plate record and makes it current.
inline Element* AddContainer(DesignDatabase& d) {
  Element* nest = AppendElement(d, kNestKind);
  d.container = nest;
  // Must follow the assignment above: the call is given only the design, so it finds the container
  // there.
  AppendToContainer(d, AllocateElement(d, kPlateKind));
  return nest;
}

// Needs a current container, so AddContainer has to run first.
inline Element* AddMember(DesignDatabase& d, int kind) {
  Element* e = AllocateElement(d, kind);
  AppendToContainer(d, e);
  return e;
}

inline Element* AddPlaced(DesignDatabase& d, Element* definition) {
  Element* e = AddMember(d, kNestElemKind);
  e->nestElem.definition = definition;
  return e;
}

inline Element* AddMove(DesignDatabase& d, Point from, Point to) {
  Element* e = AddMember(d, kIcmKind);
  e->icm.start = from;
  e->icm.end = to;
  return e;
}

// Uses the member's own prev and next links, so a member still linked into another list would
// break that list.
inline void AddGroupMember(Element* group, Element* member) {
  member->prev = group->group.last;
  member->next = nullptr;
  if (group->group.last != nullptr) {
    group->group.last->next = member;
  } else {
    group->group.first = member;
  }
  group->group.last = member;
}

}  // namespace korv::testing
