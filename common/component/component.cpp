/*
 * Builds components as doubly linked lists of component elements that point at profiles or hole
 * sets, and answers questions about them and their placements. Adding an element keeps the role
 * order, the component's extents, its element count and the target's user count in step. Picking a
 * hole set either takes its elements out again or adds one through that same routine. The area,
 * weight and minor-profile queries follow placed instances to their definitions, recursing through
 * groups.
 */
#include "common/component/component.h"

#include <cmath>

#include "common/component/lead_settings.h"
#include "common/model/cutting_sequence.h"
#include "common/model/empty_box.h"
#include "common/model/lead_types.h"
#include "common/model/widen_box.h"
#include "common/profile/profile_messages.h"
#include "common/resource_ids/message_ids.h"
#include "platform/text/ansi_case.h"

namespace korv {

namespace {

// Anything that is not a hole set is read as a profile, so the target must be one of these two
// kinds.
void Extents(const Element* target, Point& ll, Point& ur) {
  if (target->kind == kSetKind) {
    ll = target->set.lowerLeft;
    ur = target->set.upperRight;
  } else {
    ll = target->profile.lowerLeft;
    ur = target->profile.upperRight;
  }
}

// A null after puts the element at the front. The links and both list ends are kept right here,
// but the component's count is left to the caller.
void InsertAfter(Element* component, Element* after, Element* element) {
  ComponentData& c = component->cmp;
  if (after == nullptr) {
    element->next = c.first;
    element->prev = nullptr;
    if (c.first != nullptr) c.first->prev = element;
    c.first = element;
    // An empty list has no last element yet, so the new one becomes both ends.
    if (c.last == nullptr) c.last = element;
    return;
  }
  element->prev = after;
  element->next = after->next;
  if (after->next != nullptr) {
    after->next->prev = element;
  } else {
    c.last = element;
  }
  after->next = element;
}

bool ComponentHasMinor(const Element* component) {
  if (component == nullptr || component->kind != kComponentKind) return false;
  for (const Element* e = component->cmp.first; e != nullptr; e = e->next) {
    if (e->cmpElem.role == kRoleMinor) return true;
  }
  return false;
}

}  // namespace

// A group is summed through its placed members, and a member that places another group recurses.
// Taking the absolute value per component keeps opposite signs from cancelling: areas -200 and 300
// in a group give 500, not 100.
double ComponentArea(const Element* definition) {
  if (definition == nullptr) return 0.0;
  if (definition->kind == kComponentKind) return std::fabs(definition->cmp.area);
  if (definition->kind == kGroupKind) {
    double sum = 0.0;
    for (const Element* m = definition->group.first; m != nullptr; m = m->next) {
      if (m->kind == kNestElemKind) sum += ComponentArea(m->nestElem.definition);
    }
    return sum;
  }
  return 0.0;
}

Element* CreateComponent(DesignDatabase& design, std::string_view drive, std::string_view directory,
                         std::string_view name, const char* description, std::int32_t plateType) {
  Element* c = AppendElement(design, kComponentKind);
  c->drive = std::string(drive);
  c->directory = std::string(directory);
  c->name = std::string(name);
  ComponentData& d = c->cmp;
  d.plateType = plateType;
  d.lowerLeft = kEmptyBoxLowerLeft;
  d.upperRight = kEmptyBoxUpperRight;
  d.mirror = 1;
  d.flagByte = 1;
  // The description record is allocated without being appended to the design's element list; the
  // component reaches it through its own pointer.
  Element* desc = AllocateElement(design, kComponentDescKind);
  if (description != nullptr) desc->description = description;
  d.description = desc;
  // New leads take the process values of the component's material.
  LoadLeadSettings(GetLeadSettings(), nullptr, c);
  return c;
}

// The target must not be null, since its user count is raised at once. Lead records passed for a
// hole set are ignored, and a null record for a profile leaves that lead as allocated.
Element* CreateComponentElement(DesignDatabase& design, Element* component, Element* target, std::int8_t role,
                                const LeadInRecord* leadIn, const LeadOutRecord* leadOut) {
  Element* e = AllocateElement(design, kComponentElemKind);
  ComponentElemData& ce = e->cmpElem;
  ce.target = target;
  ce.role = role;
  ce.flagByte = 0;
  ce.sense = 1;
  if (role == kRoleHoleSet) {
    ++target->set.users;
    ce.leadOut.type = kLeadOutNone;
  } else {
    ++target->profile.users;
    if (leadIn != nullptr) ce.leadIn = *leadIn;
    if (leadOut != nullptr) ce.leadOut = *leadOut;
  }
  ComponentData& c = component->cmp;
  Point ll{};
  Point ur{};
  Extents(target, ll, ur);
  // The first element sets the box and the count outright instead of widening and adding, whatever
  // its role.
  if (c.first == nullptr) {
    c.first = e;
    c.last = e;
    c.lowerLeft = ll;
    c.upperRight = ur;
    c.count = 1;
    design.modified = 1;
    return e;
  }
  // Walks back from the end past the roles that must stay behind the new element. With major, hole
  // set, minor in the list, a line-marked profile skips the last two and lands after the major,
  // while a new hole set stops at the existing one. If the walk passes the front, after is null
  // and the element goes first.
  if (role == kRoleLineMarked || role == kRoleHoleSet) {
    Element* after = c.last;
    while (after != nullptr && (after->cmpElem.role == kRoleMinor ||
                                (role == kRoleLineMarked && after->cmpElem.role == kRoleHoleSet))) {
      after = after->prev;
    }
    InsertAfter(component, after, e);
  } else {
    InsertAfter(component, c.last, e);
  }
  ++c.count;
  // Each side grows on its own: a wider target widens both edges.
  WidenBox(c.lowerLeft, c.upperRight, ll, ur);
  design.modified = 1;
  return e;
}

// Searching from the end makes the latest of several components with the same name win.
Element* FindComponentByName(DesignDatabase& design, std::string_view name) {
  for (Element* e = design.last; e != nullptr; e = e->prev) {
    if (e->kind == kComponentKind && EqualsAsciiNoCase(e->name, name)) return e;
  }
  return nullptr;
}

Element* FindComponentElementOfProfile(const Element* component, const Element* profile) {
  if (component == nullptr) return nullptr;
  for (Element* e = component->cmp.first; e != nullptr; e = e->next) {
    if (e->cmpElem.target == profile) return e;
  }
  return nullptr;
}

bool ComponentZoomWindow(const Element* component, Point& lowerLeft, Point& upperRight) {
  if (component == nullptr || component->cmp.first == nullptr) return false;
  const ComponentData& c = component->cmp;
  // A box from (0, 0) to (200, 100) gives margins of 20 and 10, so the window runs from (-20, -10)
  // to (220, 110).
  double w = (c.upperRight.x - c.lowerLeft.x) * 0.1;
  double h = (c.upperRight.y - c.lowerLeft.y) * 0.1;
  lowerLeft = {c.lowerLeft.x - w, c.lowerLeft.y - h};
  upperRight = {c.upperRight.x + w, c.upperRight.y + h};
  return true;
}

// The container's kind is not tested, so the caller must pass a nest: its factors are read
// directly.
double GetPlacedWeight(const Element* container, const Element* element) {
  if (container == nullptr || element == nullptr) return 0.0;
  double area = 0.0;
  if (element->kind == kComponentKind) {
    area = std::fabs(element->cmp.area);
  } else if (element->kind == kNestElemKind) {
    area = ComponentArea(element->nestElem.definition);
  } else {
    return 0.0;
  }
  return area * container->nest.weightFactor[0] * container->nest.weightFactor[1];
}

// Definitions are compared by pointer, so two definitions with equal names count apart. The
// instance itself is counted when it lies in the container, and it must be a placed instance
// because its definition is read unchecked.
int CountInstancesOf(const Element* container, const Element* instance) {
  if (container == nullptr || instance == nullptr) return 0;
  int n = 0;
  for (const Element* e = container->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind && e->nestElem.definition == instance->nestElem.definition) ++n;
  }
  return n;
}

int HasMinorProfiles(const Element* element) {
  if (element == nullptr || element->kind != kNestElemKind) return 0;
  const Element* definition = element->nestElem.definition;
  if (definition == nullptr) return 0;
  if (definition->kind == kComponentKind) return ComponentHasMinor(definition) ? 1 : 0;
  if (definition->kind != kGroupKind) return 0;
  // With flagC set, one member with a minor profile is enough. For members A without and B with
  // one, the answer is 1 here, but 0 in the loop below, where A decides alone.
  if (definition->group.flagC != 0) {
    for (const Element* m = definition->group.first; m != nullptr; m = m->next) {
      if (m->kind == kNestElemKind && HasMinorProfiles(m) != 0) return 1;
    }
    return 0;
  }
  // Without its own path the first placement before any stop marker decides.
  for (const Element* m = definition->group.first; m != nullptr; m = m->next) {
    if (m->kind == kStopKind) return 0;
    if (m->kind == kNestElemKind) return HasMinorProfiles(m);
  }
  return 0;
}

Element* FindNearestHoleSet(DesignDatabase& design, const Point& point, double pickTolerance) {
  Element* nearest = nullptr;
  double nearestDistance = HUGE_VAL;
  for (Element* set = design.last; set != nullptr; set = set->prev) {
    if (set->kind != kSetKind) continue;
    for (const Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
      const SetElemData& h = hole->setElem;
      // An excluded hole can be picked just when its set shows excluded holes.
      if (h.excluded != 0 && set->set.showExcluded == 0) continue;
      const double distance = std::hypot(point.x - h.position.x, point.y - h.position.y);
      // The box test lets a large hole be picked near its rim: with the centre 18 away and a
      // tolerance of 5, the distance alone would refuse it. Ranking between candidates still goes
      // by distance to the centre.
      const bool onHole = point.x >= h.lowerLeft.x - pickTolerance && point.x <= h.upperRight.x + pickTolerance &&
                          point.y >= h.lowerLeft.y - pickTolerance && point.y <= h.upperRight.y + pickTolerance;
      // The latest set wins a tie: it is the one drawn on top.
      if ((onHole || distance <= pickTolerance) && distance < nearestDistance) {
        nearest = set;
        nearestDistance = distance;
      }
    }
  }
  return nearest;
}

// Works as a toggle: the loop removes each reference the component has to the picked set, and if
// it found none a new element is added. When no hole is near enough, an error is shown and nothing
// changes.
HoleSetPick PickComponentHoleSet(DrawSink* dc, DesignDatabase& design, Element* component, const Point& point,
                                 double pickTolerance) {
  // A set is picked by its hole nearest the pick, never by its extents:
  // sets whose holes line up hold each other's holes in their extents.
  Element* set = FindNearestHoleSet(design, point, pickTolerance);
  if (set == nullptr) {
    ShowStatusError(design, kErrorNoHoleSet);
    return {};
  }
  bool referred = false;
  for (Element* e = component->cmp.first; e != nullptr;) {
    // The successor is saved first because the element may be freed below.
    Element* next = e->next;
    if (e->cmpElem.role == kRoleHoleSet && e->cmpElem.target == set) {
      referred = true;
      if (set->set.users > 0) --set->set.users;
      // The set becomes visible as an item of its own again once its user count is down to zero;
      // while other elements still use it, it stays as it is.
      if (set->set.users == 0) set->hidden = 0;
      if (e->prev != nullptr) e->prev->next = e->next; else component->cmp.first = e->next;
      if (e->next != nullptr) e->next->prev = e->prev; else component->cmp.last = e->prev;
      --component->cmp.count;
      FreeElementRecord(design, e);
    }
    e = next;
  }
  if (referred) {
    bool anySet = false;
    for (Element* e = component->cmp.first; e != nullptr; e = e->next) anySet = anySet || e->cmpElem.role == kRoleHoleSet;
    // The drilling datum is cleared along with the last hole set of the component.
    if (!anySet && component->cmp.description != nullptr) component->cmp.description->cmpDesc.drillDatum = {0, 0};
    if (dc != nullptr) dc->DrawElement(design, *set, kPenByState);
  } else {
    if (dc != nullptr) dc->DrawElement(design, *set, kPenByState);
    CreateComponentElement(design, component, set, kRoleHoleSet, nullptr, nullptr);
    // Set after the draw above, so that draw meets the set with its hidden flag as it stood before
    // the pick.
    set->hidden = 1;
  }
  if (dc != nullptr) dc->DrawElement(design, *component, kPenByState);
  design.modified = 1;
  return {set, referred};
}

void SetDrillingDatum(DrawSink* dc, DesignDatabase& design, Element* component, const Point& point) {
  if (component == nullptr || component->cmp.description == nullptr) return;
  // Erasing must come before the datum changes, so that the erase pass works from the same data as
  // the earlier drawing.
  if (dc != nullptr) dc->DrawElement(design, *component, dc->ErasePen());
  // With the lower-left corner at (100, 50), a pick at (130, 70) stores (30, 20).
  component->cmp.description->cmpDesc.drillDatum = {point.x - component->cmp.lowerLeft.x,
                                                    point.y - component->cmp.lowerLeft.y};
  design.modified = 1;
  if (dc != nullptr) dc->DrawElement(design, *component, kPenByState);
}

}  // namespace korv
