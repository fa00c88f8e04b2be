// Kept in a file of its own: the profile code links the same operation and
// the linker must be free to take either one without a clash.
#include <cmath>

#include "common/instances/extents.h"

namespace korv {

void UpdateProfileExtents(Element* profile) {
  ProfileData& p = profile->profile;
  if ((p.flags & kProfileOpen) == 0) {
    p.lowerLeft = kEmptyBoxLowerLeft;
    p.upperRight = kEmptyBoxUpperRight;
  } else {
    p.lowerLeft = p.startPoint;
    p.upperRight = p.startPoint;
  }
  Element* first = p.first;
  if (first == nullptr) return;
  if (first == p.last && first->pfElem.base != nullptr && first->pfElem.base->kind == kCircleKind) {
    const CircleData& c = first->pfElem.base->circle;
    p.lowerLeft = {c.centre.x - c.radius, c.centre.y - c.radius};
    p.upperRight = {c.centre.x + c.radius, c.centre.y + c.radius};
    return;
  }
  Point start = p.last->pfElem.destination;
  for (Element* e = first; e != nullptr; e = e->next) {
    const Element* base = e->pfElem.base;
    if (base != nullptr && base->kind == kLineKind) {
      WidenBox(p.lowerLeft, p.upperRight, e->pfElem.destination);
    } else if (base != nullptr && base->kind == kCircleKind) {
      GrowBoxByArc(base->circle.centre, start, e->pfElem.destination,
                   e->pfElem.direction * base->circle.radius, p.lowerLeft, p.upperRight);
    }
    start = e->pfElem.destination;
    if (e == p.last) break;
  }
}

}  // namespace korv
