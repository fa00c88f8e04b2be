#pragma once
// Whether a placed part carries a lead-in: the nesting program cuts such a
// part, checks its clearance and draws it in the failed look when the check
// flags it.
#include "common/model/element.h"

namespace korv {

// A placed instance whose own lead-in record or whose component's first
// component element has a lead-in type; false for no element.
bool PlacedComponentHasLeadIn(const Element* instance);

}  // namespace korv
