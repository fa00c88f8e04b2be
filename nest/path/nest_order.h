#pragma once
// The order of the nest list: the fixed run of archived and enslaved
// entities at its head, and the cutting-order numbers of what is cut.
#include <cstdint>

#include "common/model/design_database.h"

namespace korv {

// Archived entities and enslaved placed instances go to the head of the
// nest list, right after the plate (those already there keep their place);
// the last of them becomes the insertion point for new entities.
void MoveArchivedToFront(DesignDatabase& design);

// Numbers the cut entities of the nest from 1: placed components and
// markers one number each, a placed group the number before its members'.
// Everything else gets 0. The program's running counter ends one past the
// last number.
void RenumberNest(DesignDatabase& design);

// Numbers the cut members of a group from 1 by the same rule; how many.
std::int32_t NumberNestEntities(Element* group);

// Whether an entity belongs to the fixed run: archived, or an enslaved
// placed instance.
bool IsFixedRunEntity(const Element* element);
// Whether an element is archived (elements of kinds without the flag are
// not).
bool IsArchivedElement(const Element* element);

}  // namespace korv
