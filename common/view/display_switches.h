#pragma once
// Program-wide switches that the drawing, picking and toolbar code read and
// the nesting program's options set. The design program keeps the defaults.
#include <cstdint>

namespace korv {

enum class ArrowPlacement : std::uint8_t { kFirstElement, kAllElements, kUpToN };
enum class ArrowHeadPosition : std::uint8_t { kAtStart, kAtMidpoint, kAtEnd };

struct DisplaySwitches {
  bool showRapids = true;
  bool showCuttingOrder = true;
  bool showCuttingDirection = false;
  ArrowPlacement arrowPlacement = ArrowPlacement::kAllElements;
  int arrowPlaces = 0;  // N of "in up to N places"
  ArrowHeadPosition arrowHead = ArrowHeadPosition::kAtMidpoint;
  bool skeletonCutting = true;       // the SkeletonCutting system setting
  bool lineMarkingAvailable = true;  // the line-marking plug-in loaded
  double cutOrderTextHeight = 10.0;  // mm
  bool dragging = false;
  bool leadDisplay = true;
};

DisplaySwitches& Switches();

}  // namespace korv
