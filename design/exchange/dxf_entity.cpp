/*
 * Keeps the heights an entity is given, tells from them whether it leaves the drawing's plane, and
 * holds a container's children in a linked list. The links lie in the children themselves, so an
 * entity can be in only one container at a time. CreateChildren judges each child before calling
 * its CreateElement.
 */
#include "design/exchange/dxf_entity.h"

#include "design/exchange/dxf_entity_codes.h"

namespace korv {

bool DxfEntity::UsesValueOf(int code) const {
  return code == kDxfLayerCode || code == kDxfSpaceCode || IsDxfEntityNumberCode(code);
}

void DxfEntity::SetZ(double v) {
  // The first height given stays; a repeated one is ignored.
  if (ChecksHeights() && !haveZ_) {
    haveZ_ = true;
    z_ = v;
  }
}

void DxfEntity::SetZ2(double v) {
  if (ChecksHeights() && !haveZ2_) {
    haveZ2_ = true;
    z2_ = v;
  }
}

// With either height missing the result is Level: a missing height is not compared as 0.
DxfFlatness DxfEntity::Flatness() const {
  // A text whose alignment point leaves the plane is not imported.
  return ChecksHeights() && haveZ_ && haveZ2_ && DxfHeightsDiffer(z2_, z_) ? DxfFlatness::Steep : DxfFlatness::Level;
}

DxfHeights DxfEntity::Heights() const { return {}; }

DxfContainer::~DxfContainer() {
  DxfEntity* e = head_;
  while (e != nullptr) {
    // Read before the delete, which destroys the link.
    DxfEntity* next = e->next_;
    delete e;
    e = next;
  }
}

DxfEntity* DxfContainer::Append(DxfEntity* child) {
  child->prev_ = tail_;
  child->next_ = nullptr;
  if (tail_ != nullptr) {
    tail_->next_ = child;
  } else {
    head_ = child;
  }
  tail_ = child;
  return child;
}

void DxfContainer::CreateChildren(DxfBuild& build) const {
  // The budget is checked before each child, so a block can end partway with its earlier elements
  // kept.
  for (const DxfEntity* e = head_; e != nullptr && !build.CheckBudget(); e = e->Next()) {
    build.CountVisit();
    if (e->Refused()) {
      build.CountLeftOut(e->Layer(), DxfLeftOutReason::OutOfRange);
    } else if (e->InPaperSpace()) {
      build.CountLeftOut(e->Layer(), DxfLeftOutReason::PaperSpace);
    } else if (e->Flatness() == DxfFlatness::Steep) {
      // Laid flat it would come in foreshortened.
      build.CountLeftOut(e->Layer(), e->OffPlaneReason());
    } else if (e->DrawnInOwnPlane() && !e->Extrusion().InDrawingPlane()) {
      build.CountLeftOut(e->Layer(), DxfLeftOutReason::NotInPlane);
    } else {
      if (e->Flatness() == DxfFlatness::LaidFlat) build.CountLaidFlat(e->Layer(), e->OffPlaneReason(), e->Heights());
      e->CreateElement(build);
    }
  }
}

}  // namespace korv
