// Record-level operations on drill hole sets (SET, kind 27, with its chain of
// holes, SETELEM, kind 28) that the part files call. Generating the holes of
// a set from its parameters belongs to the drilling subsystem and is reached
// through ProgramHooks::GenerateSetHoles.
#pragma once

#include "common/model/design_database.h"

namespace korv {

// What a component file's hole section gives for one set.
struct HoleSetParameterBlock {
  Point basePoint;
  HoleSetParams params;
};

inline constexpr std::int8_t kRandomSet = 4;
inline constexpr std::int8_t kPointHoles = 0;
inline constexpr std::int8_t kRoundHole = 1;
inline constexpr std::int8_t kSlotHole = 2;
inline constexpr std::int8_t kRectangleHole = 3;

// Appends a set holding a copy of the block, made a set of the random kind
// with no holes and no users.
Element* CreateHoleSetEntity(DesignDatabase& design, const HoleSetParameterBlock& block);
// Makes a hole (in no list but the set's chain) at a position, its box from
// the set's hole kind and sizes, and appends it to the set's hole chain.
Element* CreateHoleElement(DesignDatabase& design, Element* set, double x, double y);
// Recomputes a hole's box from its set's hole kind and sizes.
void SetHoleBox(const Element* set, Element* hole);
// Rebuilds a random set after a design file was read: every hole's box and
// the set's extents from its stored holes.
void RestoreHoleSet(Element* set);
// The first component element with role -3; with markedOnly, only one whose
// set has round holes that are marks only.
Element* FindDrillProfileRecord(const Element* component, bool markedOnly);

}  // namespace korv
