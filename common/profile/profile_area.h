// Area and perimeter of a profile, walked from its chain of elements.
#pragma once

#include "common/model/element.h"

namespace korv {

// Signed area in mm², positive for a counter-clockwise profile. An open
// profile is measured as if closed by the chord back to its start.
double GetProfileArea(const Element* profile);

// mode 1: the length of the pre-cut elements; mode 2: the length of the
// others; any other mode: the whole length.
double GetProfilePerimeter(const Element* profile, int mode);

// Fill ratio in per cent of a profile, component or group against its box
// (truncated); 0 when the box has no area.
int GetAreaRatio(const Element* element);

}  // namespace korv
