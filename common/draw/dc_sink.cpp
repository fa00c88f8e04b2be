#include "common/draw/dc_sink.h"

#include "common/draw/draw_element.h"
#include "common/draw/draw_state.h"
#include "common/draw/primitives.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/win/gdi.h"

namespace korv {

HPEN PenOf(PenRef pen) { return static_cast<HPEN>(const_cast<void*>(pen)); }
PenRef RefOf(HPEN pen) { return static_cast<PenRef>(pen); }

void DcDrawSink::DrawElement(DesignDatabase& design, Element& element, PenRef pen) {
  if (dc_ == nullptr) return;
  Drawing().document = &design;
  korv::DrawElement(dc_, &element, PenOf(pen));
}

PenRef DcDrawSink::ErasePen() const { return RefOf(Pens().ErasePen); }

void DcDrawSink::DrawMarkerCircle(const Point& centre, bool draw) {
  if (dc_ == nullptr) return;
  SelectObject(dc_, GetStockObject(draw ? BLACK_PEN : WHITE_PEN));
  DrawCircleWorld(dc_, centre, 5.0 / View().scale);
}

}  // namespace korv
