#pragma once
// Whether a profile crosses itself: the test that marks a component whose
// offset outline folded over (drawn in the dodgy colour).
#include "common/model/element.h"

namespace korv {

// 1 when two elements of a profile of more than one element cross at a
// point strictly inside the earlier one (more than 0.0005 from its ends),
// so the shared vertex of neighbours never counts; else 0. Lines without
// a direction and arcs that are points or whole circles take no part.
int ProfileSelfIntersects(const Element* profile);

}  // namespace korv
