#include "common/draw/dc_sink.h"

#include "common/draw/draw_element.h"
#include "common/draw/draw_state.h"
#include "common/draw/hole_draw.h"
#include "common/model/design_database.h"
#include "common/draw/primitives.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/win/gdi.h"

namespace korv {

HPEN PenOf(PenRef pen) { return static_cast<HPEN>(const_cast<void*>(pen)); }
PenRef RefOf(HPEN pen) { return static_cast<PenRef>(pen); }

namespace {

// The set whose hole chain holds the hole.
const Element* OwningSet(const DesignDatabase& design, const Element* hole) {
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind != kSetKind) continue;
    for (const Element* h = e->set.first; h != nullptr; h = h->next) {
      if (h == hole) return e;
    }
  }
  return nullptr;
}

// Paints an erase with bounds accumulation on and notes the pixels it
// painted, to be drawn again from the document once the input is handled:
// the background colour also wipes what the erased mark crossed.
template <typename Paint>
void PaintNotedErase(HDC dc, const Paint& paint) {
  SetBoundsRect(dc, nullptr, DCB_RESET | DCB_ENABLE);
  paint();
  RECT erased;
  if (GetBoundsRect(dc, &erased, DCB_RESET) == DCB_SET) NoteErasedArea(erased);
  SetBoundsRect(dc, nullptr, DCB_DISABLE);
}

}  // namespace

DcDrawSink::DcDrawSink(HDC dc) : dc_(dc) {
  if (dc_ != nullptr) SelectObject(dc_, GetStockObject(NULL_BRUSH));
}

void DcDrawSink::DrawElement(DesignDatabase& design, Element& element, PenRef pen) {
  if (dc_ == nullptr) return;
  if (pen != ErasePen()) {
    Draw(design, element, pen);
    return;
  }
  PaintNotedErase(dc_, [&] { Draw(design, element, pen); });
}

void DcDrawSink::Draw(DesignDatabase& design, Element& element, PenRef pen) {
  Drawing().document = &design;
  if (element.kind == kSetElemKind) {
    // A single hole (one just included or excluded) is drawn with its
    // set's symbol; the hole alone does not know its set.
    if (const Element* set = OwningSet(design, &element)) {
      DrawHoleSet(dc_, set, &element, {0.0, 0.0}, pen == ErasePen());
    }
    return;
  }
  korv::DrawElement(dc_, &element, PenOf(pen));
}

PenRef DcDrawSink::ErasePen() const { return RefOf(Pens().ErasePen); }

void DcDrawSink::DrawMarkerCircle(const Point& centre, bool draw) {
  if (dc_ == nullptr) return;
  SelectObject(dc_, GetStockObject(draw ? BLACK_PEN : WHITE_PEN));
  const auto circle = [&] { DrawCircleWorld(dc_, centre, 5.0 / View().scale); };
  if (draw) {
    circle();
  } else {
    // The white circle is an erase: what it crossed is drawn again.
    PaintNotedErase(dc_, circle);
  }
}

}  // namespace korv
