#include "common/draw/draw_state.h"

#include "common/model/design_database.h"
#include "common/program/program_state.h"
#include "common/ui/ui_resources.h"
#include "platform/win/gdi.h"

namespace korv {

PenTriple& CurrentPens() { return ProgramMember<PenTriple>(); }

RedrawState& Redraw() { return ProgramMember<RedrawState>(); }

void ForgetDrawnDocument(const DesignDatabase* design) {
  if (Drawing().document == design) Drawing().document = nullptr;
}

DrawingContext& Drawing() { return ProgramMember<DrawingContext>(); }

UiPens& Pens() { return UiResources().pens; }

bool BoxVisible(const Point& lowerLeft, const Point& upperRight) {
  const RedrawState& r = Redraw();
  if (!r.fullRedraw) return true;
  return lowerLeft.x <= r.clipMax.x && lowerLeft.y <= r.clipMax.y && upperRight.x >= r.clipMin.x &&
         upperRight.y >= r.clipMin.y;
}

bool IsReorderPick(const Element* element) {
  DesignDatabase* design = Drawing().document;
  if (design == nullptr) return false;
  return Hooks(*design).IsReorderPick(element) != 0;
}

bool DrawingInDesignProgram() { return UiResources().host == UiHost::Design; }

bool IsMetafileDC(HDC dc) { return GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE; }

}  // namespace korv
