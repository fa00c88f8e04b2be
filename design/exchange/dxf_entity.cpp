#include "design/exchange/dxf_entity.h"

namespace korv {

void DxfEntity::SetZ(double v) {
  if (ChecksHeights() && !haveZ_) {
    haveZ_ = true;
    z_ = v;
  }
}

void DxfEntity::SetZ2(double v) {
  // A line or text that leaves the drawing's plane is not imported.
  if (ChecksHeights() && haveZ_ && DxfHeightsDiffer(v, z_)) notFlat_ = true;
}

DxfContainer::~DxfContainer() {
  DxfEntity* e = head_;
  while (e != nullptr) {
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
  for (const DxfEntity* e = head_; e != nullptr && !build.CheckBudget(); e = e->Next()) {
    build.CountVisit();
    if (e->Refused()) {
      build.CountLeftOut(e->Layer(), DxfLeftOutReason::OutOfRange);
    } else if (e->InPaperSpace()) {
      build.CountLeftOut(e->Layer(), DxfLeftOutReason::PaperSpace);
    } else if (e->NotFlat()) {
      // Laid flat it would come in foreshortened.
      build.CountLeftOut(e->Layer(), e->OffPlaneReason());
    } else if (e->DrawnInOwnPlane() && !e->Extrusion().InDrawingPlane()) {
      build.CountLeftOut(e->Layer(), DxfLeftOutReason::NotInPlane);
    } else {
      e->CreateElement(build);
    }
  }
}

}  // namespace korv
