/*
 * Answers questions about a design in a dialog: the measure between two points, or the properties
 * of one element. The first command gathers its points in two steps; the second finds the element
 * at the point and makes it the active one. Both end in QueryDialogProc, which gets the element as
 * lParam, or zero for the two points, and fills its controls from a list of computed fields.
 * Points and picked hole reach it through QueryPicks and must be stored before the dialog opens.
 */
#include "common/frame/window/query_dialogs.h"

#include "common/draw/dc_sink.h"
#include "common/frame/pick/pick.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/model/active_set.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

QueryPickState& QueryPicks() { return ProgramMember<QueryPickState>(); }

QueryContext CurrentQueryContext(DesignDatabase& design) {
  QueryContext context;
  context.container = design.container;
  // The hole is whatever the last pick left, so QueryEntity sets or clears it before the dialog
  // asks for this context.
  context.pickedHole = QueryPicks().pickedHole;
  context.drillingAvailable = UiResources().plugins[kModuleDrillExtensions].available;
  context.lineMarkingAvailable = UiResources().plugins[kModuleLineMarking].available;
  return context;
}

int QueryPointToPoint(int step, HDC /*dc*/, DesignDatabase& /*design*/, POINT pixel, const Point& world) {
  HWND main = Interaction().mainWindow;
  if (step == 0) {
    QueryPicks().first = world;
    BeginRubberBand(main, pixel.x, pixel.y, kFeedbackLine, 0);
    return 1;
  }
  EraseRubberBand(main);
  QueryPicks().second = world;
  DialogBoxFromLibrary("QUERYPP", main, QueryDialogProc, 0);
  return 0;
}

int QueryEntity(int /*step*/, HDC dc, DesignDatabase& design, POINT /*pixel*/, const Point& world) {
  SyncPickEnvironment();
  const double tol = PickTolerance(ProgramConfiguration().user.GravityField, View().scale);
  Element* element = FindEntityAtPoint(design, world, tol);
  // With nothing in reach the active set stays as it was, since it is cleared further down.
  if (element == nullptr) return 0;
  DcDrawSink sink(dc);
  // Without a device context the active set still changes, but no drawing sink is passed along.
  DrawSink* drawer = dc != nullptr ? &sink : nullptr;
  ClearActiveSet(drawer, design);
  AddToActiveSet(drawer, design, element, false);
  const char* templateName = QueryTemplateFor(element);
  // An element whose kind has no template stays active; just the dialog is left out.
  if (templateName == nullptr) return 0;
  // Cleared for each query, so that a hole from an earlier pick is not shown with this element.
  QueryPicks().pickedHole = nullptr;
  if (element->kind == kSetKind) {
    Point p = world;
    QueryPicks().pickedHole = FindHoleAtPoint(element, p, tol);
  }
  DialogBoxFromLibrary(templateName, Interaction().mainWindow, QueryDialogProc, reinterpret_cast<LPARAM>(element));
  return 0;
}

LRESULT QueryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CenterWindow(dialog, 0);
      auto* element = reinterpret_cast<Element*>(lParam);
      QueryFields fields;
      if (element == nullptr) {
        fields = QueryPointToPointFields(QueryPicks().first, QueryPicks().second);
      } else if (Interaction().document != nullptr) {
        fields = QueryElementFields(element, CurrentQueryContext(*Interaction().document));
      } else {
        QueryContext context;
        fields = QueryElementFields(element, context);
      }
      for (const QueryField& f : fields) {
        HWND control = GetDlgItem(dialog, f.id);
        // A field the template has no control for is passed over.
        if (control == nullptr) continue;
        SetWindowText(control, f.text.c_str());
        ShowWindow(control, f.show ? SW_SHOW : SW_HIDE);
      }
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 1);
      return 1;
    default:
      return 0;
  }
}

}  // namespace korv
