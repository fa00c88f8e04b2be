/*
 * Works out the bounding boxes of drill holes and links the holes of a set into a chain.
 * SetHoleBox is the shared step: making a hole and restoring a set both call it, then widen the
 * set's extents by its result. The set's parameters must therefore be in place before its first
 * hole is made.
 */
#include "common/model/hole_sets.h"

#include <cmath>

#include "common/model/empty_box.h"
#include "common/model/tolerances.h"
#include "common/model/widen_box.h"

namespace korv {

void SetHoleBox(const Element* set, Element* hole) {
  const HoleSetParams& p = set->set.params;
  const Point& at = hole->setElem.position;
  double halfX = 0.0;
  double halfY = 0.0;
  switch (p.holeKind) {
    case kRoundHole:
      if (p.hole.round.markOnly == 0) halfX = halfY = p.hole.round.diameter / 2.0;
      break;
    case kSlotHole: {
      double degrees = p.hole.slot.angle + (p.hole.slot.rotateWithSet != 0 ? hole->setElem.angle : 0.0);
      double a = DegreesToRadians(degrees);
      double along = p.hole.slot.centreDistance / 2.0;
      double width = p.hole.slot.width / 2.0;
      // Only the half distance between the centres is projected on the axes; the round ends add
      // half the width in every direction. With centreDistance 20, width 10 and 90 degrees, halfX
      // is about 5 and halfY about 15.
      halfX = std::fabs(std::cos(a)) * along + width;
      halfY = std::fabs(std::sin(a)) * along + width;
      break;
    }
    case kRectangleHole: {
      double degrees =
          p.hole.rectangle.angle + (p.hole.rectangle.rotateWithSet != 0 ? hole->setElem.angle : 0.0);
      double a = DegreesToRadians(degrees);
      double l = p.hole.rectangle.length / 2.0;
      double h = p.hole.rectangle.height / 2.0;
      // The absolute values add both sides' reach whatever the quadrant: length 40 and height 20
      // at 90 degrees give about 10 and 20.
      halfX = std::fabs(std::cos(a)) * l + std::fabs(std::sin(a)) * h;
      halfY = std::fabs(std::sin(a)) * l + std::fabs(std::cos(a)) * h;
      break;
    }
    default:  // points only: the mark itself
      break;
  }
  hole->setElem.lowerLeft = {at.x - halfX, at.y - halfY};
  hole->setElem.upperRight = {at.x + halfX, at.y + halfY};
}

Element* CreateHoleSetEntity(DesignDatabase& design, const HoleSetParameterBlock& block) {
  Element* set = AppendElement(design, kSetKind);
  set->set.basePoint = block.basePoint;
  set->set.params = block.params;
  // Set after the copy, which brings the block's own setKind along.
  set->set.params.setKind = kRandomSet;
  set->set.lowerLeft = kEmptyBoxLowerLeft;
  set->set.upperRight = kEmptyBoxUpperRight;
  return set;
}

Element* CreateHoleElement(DesignDatabase& design, Element* set, double x, double y) {
  Element* hole = AllocateElement(design, kSetElemKind);
  hole->setElem.position = {x, y};
  // Uses the hole's angle as it stands now; if that changes later, the boxes of holes that rotate
  // need computing again.
  SetHoleBox(set, hole);
  hole->prev = set->set.last;
  if (set->set.last != nullptr) {
    set->set.last->next = hole;
  } else {
    set->set.first = hole;
  }
  set->set.last = hole;
  WidenBox(set->set.lowerLeft, set->set.upperRight, hole->setElem.lowerLeft, hole->setElem.upperRight);
  return hole;
}

void RestoreHoleSet(Element* set) {
  // Starting from the empty box drops the old extents; a set without holes keeps the empty box.
  set->set.lowerLeft = kEmptyBoxLowerLeft;
  set->set.upperRight = kEmptyBoxUpperRight;
  for (Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    SetHoleBox(set, hole);
    WidenBox(set->set.lowerLeft, set->set.upperRight, hole->setElem.lowerLeft, hole->setElem.upperRight);
  }
}

Element* FindDrillProfileRecord(const Element* component, bool markedOnly) {
  for (Element* e = component->cmp.first; e != nullptr; e = e->next) {
    if (e->cmpElem.role != kRoleHoleSet) continue;
    const Element* set = e->cmpElem.target;
    // The target is not checked here, so the element returned may have a null one.
    if (!markedOnly) return e;
    if (set != nullptr && set->set.params.holeKind == kRoundHole &&
        set->set.params.hole.round.markOnly == 1) {
      return e;
    }
  }
  return nullptr;
}

}  // namespace korv
