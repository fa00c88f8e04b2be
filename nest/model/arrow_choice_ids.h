// The arrow radio buttons of the nest Options dialog. The nest file keeps
// the checked button's id, so the dialog and the file map ids to the
// display switches through these functions alone.
#pragma once

#include "common/view/display_switches.h"

namespace korv {

inline constexpr int kOptFirstElement = 1043;
inline constexpr int kOptAllElements = 1044;
inline constexpr int kOptUpTo = 1045;
inline constexpr int kOptArrowAtStart = 1052;
inline constexpr int kOptArrowAtMidpoint = 1053;
inline constexpr int kOptArrowAtEnd = 1054;

inline int ArrowChoiceId(ArrowPlacement placement) {
  switch (placement) {
    case ArrowPlacement::kFirstElement: return kOptFirstElement;
    case ArrowPlacement::kUpToN: return kOptUpTo;
    default: return kOptAllElements;
  }
}

// Any id but the first-element and up-to buttons reads as all elements.
inline ArrowPlacement ArrowPlacementOf(int id) {
  if (id == kOptFirstElement) return ArrowPlacement::kFirstElement;
  if (id == kOptUpTo) return ArrowPlacement::kUpToN;
  return ArrowPlacement::kAllElements;
}

inline int ArrowHeadId(ArrowHeadPosition position) {
  switch (position) {
    case ArrowHeadPosition::kAtStart: return kOptArrowAtStart;
    case ArrowHeadPosition::kAtEnd: return kOptArrowAtEnd;
    default: return kOptArrowAtMidpoint;
  }
}

// Any id but the start and end buttons reads as the midpoint.
inline ArrowHeadPosition ArrowHeadPositionOf(int id) {
  if (id == kOptArrowAtStart) return ArrowHeadPosition::kAtStart;
  if (id == kOptArrowAtEnd) return ArrowHeadPosition::kAtEnd;
  return ArrowHeadPosition::kAtMidpoint;
}

}  // namespace korv
