#pragma once
// Small questions about the entities of a nest that the cut sequence, the
// passes and the run ask: which leads an
// instance cuts with, which component elements it has, where a loop
// repeats from.
#include <cstdint>

#include "common/model/element.h"

namespace korv {

// Flag bits of a lead-in's type word above its kind byte.
inline constexpr std::uint16_t kLeadInLowPowerPierce = 0x0200;
inline constexpr std::uint16_t kLeadInLowPowerCut = 0x0400;

// The placed component cuts its major profile with its own lead-in and
// lead-out (set in the nest), unless its component is cut in pre-cut pieces.
bool UsesOwnLeads(const Element* instance);
// The component's first element of that role, or none.
Element* FirstElementOfRole(const Element* component, std::int8_t role);
// The same over a placed instance: its component's, or for a placed group
// any member's.
Element* FirstInstanceElementOfRole(const Element* instance, std::int8_t role);
// The point a loop's offset is measured from: a placed instance's position
// (a group's first member's for a placed group), a marker's or text's
// position, a move's start.
Point LoopReferencePoint(const Element* entity);
// The group definition's own cutting path is to be followed.
bool GroupHasOwnPath(const Element* groupInstance);

}  // namespace korv
