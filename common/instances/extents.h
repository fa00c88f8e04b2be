// Bounding boxes kept in the records of profiles, components, drill hole
// sets and holes, and the box of a group's members. Each starts from the
// empty box, so any point widens it.
#pragma once

#include "common/model/element.h"
#include "common/model/empty_box.h"
#include "common/model/widen_box.h"

namespace korv {

// Widens a box by an arc from start to end about centre; a positive radius
// runs counter-clockwise, a negative one clockwise.
void GrowBoxByArc(const Point& centre, const Point& start, const Point& end, double signedRadius,
                  Point& lowerLeft, Point& upperRight);

void UpdateProfileExtents(Element* profile);
void UpdateComponentExtents(Element* component);
void UpdateSetExtents(Element* set);
void UpdateHoleExtents(Element* hole, const Element* set);

// Stores the box of a group's members in the group, placed instances
// brought up to date first.
void GetGroupExtents(Element* group);

}  // namespace korv
