// Grouping a mixed selection of points and full circles into random sets of
// like elements, one set per pass over the element list.
#include "common/holes/hole_set.h"
#include "common/instances/extents.h"
#include "common/model/tolerances.h"

namespace korv {

namespace {

bool SameGroup(const Element* opener, const Element* e) {
  if (opener->kind == kPointKind) return e->kind == kPointKind;
  if (e->kind != kCircleKind) return false;
  const double r = opener->circle.radius;
  return e->circle.radius > r - kCoincidenceTolerance && e->circle.radius < r + kCoincidenceTolerance;
}

}  // namespace

bool IsHoleSource(const Element* element) {
  return element != nullptr && element->activeIndex != -1 &&
         (element->kind == kPointKind || (element->kind == kCircleKind && element->circle.arc == 0));
}

int GroupSelectionIntoRandomSets(DesignDatabase& design, DrawSink* dc) {
  int sets = 0;
  for (;;) {
    Element* opener = nullptr;
    for (Element* e = design.first; e != nullptr; e = e->next) {
      if (IsHoleSource(e)) {
        opener = e;
        break;
      }
    }
    if (opener == nullptr) return sets;

    HoleSet block;
    block.params.setKind = kRandomSet;
    block.params.holeKind = kRoundHole;
    const bool points = opener->kind == kPointKind;
    block.params.hole.round.diameter = points ? 0.0f : static_cast<float>(2 * opener->circle.radius);
    block.params.hole.round.markOnly = points ? 1 : 0;
    Element* set = AppendElement(design, kSetKind);
    set->set.params = block.params;
    // The opener's kind and radius decide the group: keep a copy, because the
    // opener itself is absorbed first.
    Element reference;
    reference.kind = opener->kind;
    reference.circle = opener->circle;

    Element* e = design.first;
    while (e != nullptr) {
      Element* after = e->next;
      if (e != set && IsHoleSource(e) && SameGroup(&reference, e)) {
        const Point at = e->kind == kPointKind ? e->point.position : e->circle.centre;
        AddSetHole(design, dc, set, 0, at, 0.0, e);
      }
      e = after;
    }
    UpdateSetExtents(set);
    if (dc != nullptr) dc->DrawElement(design, *set, kPenByState);
    ++sets;
  }
}

}  // namespace korv
