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

// Paints with bounds accumulation on and notes the pixels painted, to be
// drawn again from the document once the input is handled.
template <typename Paint>
void PaintNoted(HDC dc, const Paint& paint) {
  SetBoundsRect(dc, nullptr, DCB_RESET | DCB_ENABLE);
  paint();
  RECT painted;
  if (GetBoundsRect(dc, &painted, DCB_RESET) == DCB_SET) NoteAreaToRepaint(painted);
  SetBoundsRect(dc, nullptr, DCB_DISABLE);
}

}  // namespace

DcDrawSink::DcDrawSink(HDC dc) : dc_(dc) {
  if (dc_ != nullptr) SelectObject(dc_, GetStockObject(NULL_BRUSH));
}

void DcDrawSink::DrawElement(DesignDatabase& design, Element& element, PenRef pen) {
  if (dc_ == nullptr) return;
  // A full redraw draws everything in its turn. An element erased, or drawn
  // on its own in the look of its state, is out of turn: what it covered is
  // drawn again afterwards. A highlight in a pen of its own is a command's
  // passing sign (the moves an edit will change) and is left to stand.
  if (Redraw().fullRedraw || (pen != ErasePen() && pen != kPenByState)) {
    Draw(design, element, pen);
    return;
  }
  PaintNoted(dc_, [&] { Draw(design, element, pen); });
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
    PaintNoted(dc_, circle);
  }
}

}  // namespace korv
