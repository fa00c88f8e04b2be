// Profile offset: a new profile parallel to a profile at a distance on a
// chosen side, with arcs around the corners the offset opens up.
#pragma once

#include "common/model/design_database.h"

namespace korv {

// The system setting's default: corner arcs no longer than this are left
// out and the neighbouring offset elements meet at their crossing.
inline constexpr double kDefaultMinOffsetArcLength = 0.25;

// The first step of command 7660: the profile under the pick and its
// element under the pick; null (and "Can't find an element") when none.
Element* PickOffsetElement(DesignDatabase& design, const Point& point, double pickTolerance,
                           Element** profile);

// Offsets `profile` by `distance` towards the side of `sidePoint` relative
// to the picked element; a distance of 0 offsets through the side point.
// Null when nothing is made (an open profile of fewer than three elements,
// or every offset element vanished).
Element* OffsetProfile(DesignDatabase& design, Element* profile, const Element* pickedElement,
                       const Point& sidePoint, double distance,
                       double minOffsetArcLength = kDefaultMinOffsetArcLength);

}  // namespace korv
