/*
 * Holds the drawing state that the drawers share and decides from it whether a world box can show.
 * Each state struct is fetched by its type through ProgramMember, so callers work on the same
 * object and a change is seen by the next drawer. The area to repaint grows with each noted
 * rectangle until it is forgotten. The visibility tests rely on the flag and windows in Redraw(),
 * which have to be set before elements are drawn.
 */
#include "common/draw/draw_state.h"

#include <algorithm>

#include "common/model/design_database.h"
#include "common/model/widen_box.h"
#include "common/program/program_state.h"
#include "common/ui/ui_resources.h"
#include "platform/win/gdi.h"

namespace korv {

PenTriple& CurrentPens() { return ProgramMember<PenTriple>(); }

RedrawState& Redraw() { return ProgramMember<RedrawState>(); }

namespace {
struct ErasedPixels {
  bool any = false;
  RECT box{};  // the box round every area erased
};
}  // namespace

void NoteAreaToRepaint(const RECT& pixels) {
  // An empty or inverted rectangle is dropped, since merging it would stretch the box over pixels
  // nothing touched.
  if (pixels.right <= pixels.left || pixels.bottom <= pixels.top) return;
  ErasedPixels& erased = ProgramMember<ErasedPixels>();
  if (!erased.any) {
    erased.box = pixels;
    erased.any = true;
    return;
  }
  // One enclosing box is kept, not a list: x ranges 10 to 20 and 30 to 40 merge to 10 to 40, gap
  // included.
  erased.box.left = std::min(erased.box.left, pixels.left);
  erased.box.top = std::min(erased.box.top, pixels.top);
  erased.box.right = std::max(erased.box.right, pixels.right);
  erased.box.bottom = std::max(erased.box.bottom, pixels.bottom);
}

bool AreaToRepaint(RECT* pixels) {
  const ErasedPixels& erased = ProgramMember<ErasedPixels>();
  // The caller's rectangle stays unwritten when nothing was noted, so test the result first.
  if (erased.any && pixels != nullptr) *pixels = erased.box;
  return erased.any;
}

void ForgetAreaToRepaint() { ProgramMember<ErasedPixels>() = ErasedPixels{}; }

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

bool BoxMayShow(const Point& lowerLeft, const Point& upperRight, double margin) {
  const RedrawState& r = Redraw();
  if (!r.fullRedraw) return true;
  return !(lowerLeft.x - margin > r.reachMax.x || lowerLeft.y - margin > r.reachMax.y ||
           upperRight.x + margin < r.reachMin.x || upperRight.y + margin < r.reachMin.y);
}

bool FrameMayShow(const Point& at, const Point corners[4], double margin) {
  Point lowerLeft = corners[0];
  Point upperRight = corners[0];
  // The corners are relative to `at`, so their box is built first and moved afterwards.
  for (int i = 1; i < 4; ++i) WidenBox(lowerLeft, upperRight, corners[i]);
  return BoxMayShow({at.x + lowerLeft.x, at.y + lowerLeft.y}, {at.x + upperRight.x, at.y + upperRight.y}, margin);
}

bool IsReorderPick(const Element* element) {
  DesignDatabase* design = Drawing().document;
  if (design == nullptr) return false;
  return Hooks(*design).IsReorderPick(element) != 0;
}

bool DrawingInDesignProgram() { return UiResources().host == UiHost::Design; }

bool IsMetafileDC(HDC dc) { return GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE; }

}  // namespace korv
