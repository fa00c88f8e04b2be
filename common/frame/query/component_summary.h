#pragma once
// One component's figures for the query dialogs: area, lengths to cut, to
// line-mark and already pre-cut, element counts and drilling counts,
// summed by the role of each component element.
#include <cstdint>

#include "common/model/element.h"

namespace korv {

struct ComponentSummary {
  double area = 0.0;
  std::int32_t elementCount = 0;
  double perimeter = 0.0;
  std::int32_t lineMarkCount = 0;
  double lineMarkLength = 0.0;
  std::int32_t cutCount = 0;
  double cutLength = 0.0;
  double preCutLength = 0.0;
  std::int32_t lineMarkingAvailable = 0;
  std::int32_t hasLineMarking = 0;
  std::int32_t holeSetCount = 0;
  std::int32_t markCount = 0;
  std::int32_t holeCount = 0;
  std::int32_t slotCount = 0;
  std::int32_t rectangleCount = 0;
};

// 0 (summary untouched) when the element is not a component; otherwise
// fills the summary and returns 1. `lineMarkingAvailable` is whether the
// line-marking module is loaded.
int GetComponentSummary(const Element* element, ComponentSummary* summary, bool lineMarkingAvailable);
// The set's holes that are not excluded.
std::int32_t CountHoles(const Element* set);

}  // namespace korv
