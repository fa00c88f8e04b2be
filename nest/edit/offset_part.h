#pragma once
// Offset parts: a temporary copy of a placed part whose outline lies a
// given distance outside it, the room the part claims on the plate once
// the clearance (less the nozzle size when kerf is added to the nest) is
// counted. The clearance check and slide to contact measure against them,
// and the drag draws them. An offset part is an ordinary component (or
// group) named "*OFFSET*" ("*G_OFFSET*") with one placed instance appended
// to the nest; it lives from MakeOffsetPart to the matching FreeOffsetPart
// inside one operation and is never saved or selected.
#include "common/model/design_database.h"

namespace korv {

inline constexpr const char kOffsetPartName[] = "*OFFSET*";
inline constexpr const char kGroupOffsetPartName[] = "*G_OFFSET*";

// The distance the offset is made at: `distance`, less the nest's nozzle
// size when kerf programming is allowed and the nest adds kerf.
double EffectiveOffsetDistance(const Element* nestHeader, double distance);

// The offset part of a placed instance (a component or a group), or none
// for any other element. A distance of 0, below 0, or brought below
// 0.0005 by the nozzle size gives an exact copy of the major profile.
Element* MakeOffsetPart(DesignDatabase& document, Element* nestHeader, Element* instance, double distance);
Element* MakeComponentOffsetPart(DesignDatabase& document, Element* nestHeader, Element* instance, double distance);
Element* MakeGroupOffsetPart(DesignDatabase& document, Element* nestHeader, Element* instance, double distance);

// Deletes the offset part with its definition (and a group's members).
void FreeOffsetPart(DesignDatabase& document, Element* nestHeader, Element* offsetInstance);

}  // namespace korv
