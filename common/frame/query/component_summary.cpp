#include "common/frame/query/component_summary.h"

#include <cmath>

#include "common/geom/numeric.h"

namespace korv {

std::int32_t CountHoles(const Element* set) {
  if (set == nullptr || set->kind != kSetKind) return 0;
  std::int32_t count = 0;
  for (const Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    if (hole->setElem.excluded == 0) ++count;
  }
  return count;
}

int GetComponentSummary(const Element* element, ComponentSummary* summary, bool lineMarkingAvailable) {
  if (element == nullptr || summary == nullptr || element->kind != kComponentKind) return 0;
  ComponentSummary& s = *summary;
  s = ComponentSummary{};
  s.lineMarkingAvailable = lineMarkingAvailable ? 1 : 0;
  s.elementCount = s.cutCount = element->cmp.count;
  for (const Element* e = element->cmp.first; e != nullptr; e = e->next) {
    if (e->cmpElem.role == kRoleLineMarked) s.hasLineMarking = 1;
  }
  for (const Element* e = element->cmp.first; e != nullptr; e = e->next) {
    const Element* target = e->cmpElem.target;
    const int role = e->cmpElem.role;
    if (target == nullptr) continue;
    if (role == kRoleHoleSet) {
      --s.cutCount;
      --s.elementCount;
      ++s.holeSetCount;
      if (target->kind != kSetKind) continue;
      const HoleSetParams& params = target->set.params;
      std::int32_t holes = CountHoles(target);
      switch (params.holeKind) {
        case 1:
          (params.hole.round.markOnly != 0 ? s.markCount : s.holeCount) += holes;
          break;
        case 2:
          s.slotCount += holes;
          break;
        case 3:
          s.rectangleCount += holes;
          break;
        default:
          break;
      }
      continue;
    }
    const double perimeter = target->profile.perimeter;
    const double area = std::fabs(target->profile.area);
    switch (role) {
      case kRoleLineMarked:
        ++s.lineMarkCount;
        s.lineMarkLength += perimeter;
        s.hasLineMarking = 1;
        --s.cutCount;
        s.area += area;
        break;
      case kRoleMajorWithPreCut:
        s.preCutLength = perimeter;
        --s.cutCount;
        --s.elementCount;
        break;
      case kRoleOpenMajorPiece:
        s.preCutLength -= perimeter;
        s.cutLength += perimeter;
        s.perimeter -= perimeter;
        break;
      default:
        s.cutLength += perimeter;
        break;
    }
    s.perimeter += perimeter;
    s.area += SignOf(static_cast<double>(role)) * area;
  }
  return 1;
}

}  // namespace korv
