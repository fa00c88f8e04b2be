/*
 * Maps each kind of element to the one stored point that serves as its anchor, so that callers can
 * read or move an item without knowing its kind.
 */
#include "common/annot_core/anchors.h"

#include "common/model/services.h"

namespace korv {

namespace {

// Reading and writing both go through this choice, so they agree on the field. Kinds without an
// anchor give null: reads then return the origin and writes do nothing.
Point* AnchorField(Element* e) {
  switch (e->kind) {
    case kHeadSpacingKind:
      return &e->headSpacing.position;
    case kStopKind:
    case kStartKind:
      return &e->marker.position;
    case kDimAngleKind:
      return &e->dimAngle.anchor;
    case kDimLineKind:
      return &e->dimLine.anchor;
    case kDimRadiusKind:
    case kDimDiameterKind:
      return &e->dimRadius.anchor;
    case kIcmKind:
      return &e->icm.start;
    case kNestElemKind:
      return &e->nestElem.position;
    case kTextKind:
      return &e->textData.position;
    case kPointKind:
      return &e->point.position;
    case kSetKind:
      return &e->set.basePoint;
    default:
      return nullptr;
  }
}

}  // namespace

Point GetItemAnchor(const Element* element) {
  if (element == nullptr) return {};
  // The cast only lets the lookup be shared; the element is not changed.
  Point* field = AnchorField(const_cast<Element*>(element));
  return field != nullptr ? *field : Point{};
}

void SetItemAnchor(Element* element, const Point& anchor) {
  if (element == nullptr) return;
  if (Point* field = AnchorField(element)) *field = anchor;
}

bool& ShowDimensions() { return ProgramDisplay().showDimensions; }

}  // namespace korv
