// The lead kinds: the type byte of a lead-in or lead-out record, and the
// lead types the component options and the material processes hold.
#pragma once

#include <cstdint>

namespace korv {

enum LeadTypeCode : std::uint16_t {
  kLeadInLine = 123,
  kLeadInArc = 124,   // arc of 90 degrees
  kLeadInNone = 125,  // a placed instance without a lead-in of its own
  kLeadInA180 = 126,  // arc of 180 degrees
  kLeadOutLine = 131,
  kLeadOutArc = 132,
  kLeadOutNone = 133,
  kLeadOutA180 = 134,
};

// Whether the low byte of a lead-in type is one of the three lead-ins.
inline constexpr bool IsLeadInType(int type) {
  return type == kLeadInLine || type == kLeadInArc || type == kLeadInA180;
}

// Whether a lead-in type (its low byte) or a lead-out type is one of the arcs,
// which are turned by no angle of their own.
inline constexpr bool IsArcLeadIn(int type) { return type == kLeadInArc || type == kLeadInA180; }
inline constexpr bool IsArcLeadOut(int type) { return type == kLeadOutArc || type == kLeadOutA180; }

}  // namespace korv
