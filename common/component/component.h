// Components: a major profile with its minor profiles, line-marked profiles
// and drill hole sets, each held by a component element with its lead-in,
// lead-out and cutting side.
#pragma once

#include <string_view>

#include "common/model/design_database.h"

namespace korv {

// A new component at the end of the element list, with its description.
Element* CreateComponent(DesignDatabase& design, std::string_view drive, std::string_view directory,
                         std::string_view name, const char* description, std::int32_t plateType);

// A new component element inserted by role: the list reads major, line
// marked profiles, hole sets, minor profiles. Raises the target's use.
Element* CreateComponentElement(DesignDatabase& design, Element* component, Element* target, std::int8_t role,
                                const LeadInRecord* leadIn, const LeadOutRecord* leadOut);

// The last component of the element list with the name (any case).
Element* FindComponentByName(DesignDatabase& design, std::string_view name);
Element* FindComponentElementOfProfile(const Element* component, const Element* profile);

// The view window that shows a component: its extents widened by a tenth
// of width and height on each side. False when it has no elements.
bool ComponentZoomWindow(const Element* component, Point& lowerLeft, Point& upperRight);

// |area| of a component, or the sum over a group's placed members (groups
// within it included); 0 for none and for other kinds.
double ComponentArea(const Element* definition);
// |area| of a component, a placed component or a placed group's members,
// times the container's two material factors; 0 for other kinds.
double GetPlacedWeight(const Element* container, const Element* element);
// Placed instances in the container that place the same definition.
int CountInstancesOf(const Element* container, const Element* instance);
// 1 when a placed component (or a placed group, see the cutting rules) has
// a minor profile.
int HasMinorProfiles(const Element* element);

// The hole set with the hole nearest the point, of those whose hole lies
// within the tolerance of it (its centre, or its outline's box); null when
// none does.
Element* FindNearestHoleSet(DesignDatabase& design, const Point& point, double pickTolerance);
// What a hole set pick did: the set, and whether it was taken out of the
// component (else taken into it); no set when the pick met none.
struct HoleSetPick {
  Element* set = nullptr;
  bool takenOut = false;
};
// Command 8390: adds the hole set whose hole is nearest the point, or
// removes it when the component refers to it already.
HoleSetPick PickComponentHoleSet(DrawSink* dc, DesignDatabase& design, Element* component, const Point& point,
                                 double pickTolerance);
// Command 8410: the drilling datum as an offset from the lower-left corner.
void SetDrillingDatum(DrawSink* dc, DesignDatabase& design, Element* component, const Point& point);

}  // namespace korv
