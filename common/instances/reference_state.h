// Reference copies of shared definitions, so that refreshing instances back
// and forth never lets rounding accumulate: each new orientation is derived
// from the state the definition had when its reference was taken, never
// from the orientation the previous instance left behind.
//
// A reference stays valid while the definition still holds exactly what the
// last refresh wrote into it; any other change (an edit, a load, a geometry
// swap) makes the current state the new reference.
#pragma once

#include <cstddef>

#include "common/model/element.h"

namespace korv {

// Puts the definition back into its reference state and returns true, or
// takes its present state as the reference and returns false.
bool RestoreReferenceState(Element* definition);
// Records what the refresh has just written into the definition.
void NoteRefreshedState(Element* definition);
// Drops the reference of a definition that is being freed (null: all). The
// model calls it for every component or group record it frees.
void ForgetReferenceState(const Element* definition);
// How many definitions have a reference copy.
std::size_t ReferenceStateCount();

}  // namespace korv
