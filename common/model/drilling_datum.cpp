#include "common/model/drilling_datum.h"

#include "common/model/empty_box.h"
#include "common/model/widen_box.h"

namespace korv {

namespace {

bool IsOutlineRole(std::int8_t role) {
  return role == kRoleClosedMajor || role == kRoleMajorWithPreCut || role == kRoleOpenMajorPiece;
}

}  // namespace

Point OutlineLowerLeft(const Element& component) {
  Point lowerLeft = kEmptyBoxLowerLeft;
  Point upperRight = kEmptyBoxUpperRight;
  for (const Element* member = component.cmp.first; member != nullptr; member = member->next) {
    const Element* profile = member->cmpElem.target;
    if (!IsOutlineRole(member->cmpElem.role) || profile == nullptr || profile->kind != kProfileKind) continue;
    WidenBox(lowerLeft, upperRight, profile->profile.lowerLeft, profile->profile.upperRight);
  }
  return lowerLeft.x <= upperRight.x ? lowerLeft : component.cmp.lowerLeft;
}

Point DrillingDatum(const Element& component) {
  const Element* description = component.cmp.description;
  const Point offset = description != nullptr ? description->cmpDesc.drillDatum : Point{0, 0};
  if (offset.x == 0 && offset.y == 0) return OutlineLowerLeft(component);
  return {component.cmp.lowerLeft.x + offset.x, component.cmp.lowerLeft.y + offset.y};
}

}  // namespace korv
