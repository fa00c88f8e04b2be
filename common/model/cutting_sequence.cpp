/*
 * Walks a member list past annotations and skeletons without changing any link, and derives a
 * move's line data from its end points. A null element has null neighbours.
 */
#include "common/model/cutting_sequence.h"

#include <cmath>

namespace korv {

bool IsAnnotationElement(const Element* element) {
  if (element == nullptr) return false;
  switch (element->kind) {
    case kTextKind:
    case kHeadSpacingKind:
    case kDimLineKind:
    case kDimRadiusKind:
    case kDimAngleKind:
    case kDimDiameterKind:
    case kSkeletonKind:
      return true;
    default:
      return false;
  }
}

bool IsSkeletonElement(const Element* element) {
  return element != nullptr && element->kind == kSkeletonKind;
}

Element* ProfileNextElement(const Element* element) {
  Element* next = element != nullptr ? element->next : nullptr;
  while (next != nullptr && IsAnnotationElement(next)) next = next->next;
  return next;
}

Element* ProfilePrevElement(const Element* element) {
  Element* prev = element != nullptr ? element->prev : nullptr;
  while (prev != nullptr && IsAnnotationElement(prev)) prev = prev->prev;
  return prev;
}

void UpdateSegmentNormalForm(Element* move) {
  IcmData& m = move->icm;
  double dx = m.end.x - m.start.x;
  double dy = m.end.y - m.start.y;
  double length = std::hypot(dx, dy);
  // Avoids dividing by zero; t1 and t2 then both equal start.x, and d equals start.y.
  if (length == 0.0) {
    dx = 1.0;
    length = 1.0;
  }
  m.cos = dx / length;
  m.sin = dy / length;
  // From (1, 2) to (4, 6) the length is 5, cos 0.6 and sin 0.8, giving t1 = 2.2, t2 = 7.2 and d =
  // 0.4.
  m.t1 = m.cos * m.start.x + m.sin * m.start.y;
  m.t2 = m.cos * m.end.x + m.sin * m.end.y;
  m.d = m.cos * m.start.y - m.sin * m.start.x;
}

}  // namespace korv
