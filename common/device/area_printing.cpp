/*
 * Prints an area of the drawing at real size in steps. PrintSetup shows the print dialog and
 * starts a page-sized frame, ToggleOrientation can turn the page, PrintDrawing prints from the
 * given point, and FreePrinter drops the printer. They share one record in the program state,
 * which holds the printer's settings and device context; while it is null, the steps after the
 * setup return without acting.
 */
#include "common/device/area_printing.h"

#include <utility>

#include "common/device/printout.h"
#include "common/draw/dc_sink.h"
#include "common/draw/draw_element.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/model/active_set.h"
#include "common/program/program_state.h"
#include "common/resource_ids/command_ids.h"
#include "common/settings/settings.h"
#include "common/view/display_switches.h"
#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// The record owns two global memory blocks and a device context, and each may be null, for
// instance after a cancelled dialog.
void ReleaseRecord(PRINTDLG* record) {
  if (record == nullptr) return;
  if (record->hDevMode != nullptr) GlobalFree(record->hDevMode);
  if (record->hDevNames != nullptr) GlobalFree(record->hDevNames);
  if (record->hDC != nullptr) DeleteDC(record->hDC);
  delete record;
}

void StartFrame(HWND window, HDC dc) {
  const double w = GetDeviceCaps(dc, HORZSIZE);
  const double h = GetDeviceCaps(dc, VERTSIZE);
  BeginPageFrame(window, w, h);
}

}  // namespace

PrintingState& Printing() { return ProgramMember<PrintingState>(); }

void SetLeadDisplay(int on) { Switches().leadDisplay = on != 0; }

int ThickPenWidth(double plotLineWidth, int logPixelsX) {
  // The factor is 1/25.4, millimetres to inches: 0.5 mm at 600 dots per inch gives 11.8, cut to
  // 11, while 0.1 mm at 200 is cut to 0 and raised to 1.
  const int width = static_cast<int>(plotLineWidth * logPixelsX * 0.03937007874015748);
  return width == 0 ? 1 : width;
}

int PrintSetup(HWND window, DesignDatabase& document) {
  PrintingState& s = Printing();
  ReleaseRecord(s.record);
  // PD_RETURNDC makes the dialog create the device context used later. Printing the selection is
  // preset when elements are active and disabled otherwise.
  s.record = new PRINTDLG(PrintDialogRecord(
      window, PD_RETURNDC | PD_NOPAGENUMS | (GetActiveCount(document) > 0 ? PD_SELECTION : PD_NOSELECTION)));
  PRINTDLG& r = *s.record;
  const bool confirmed = PrintDlg(&r);
  if (!confirmed || r.hDC == nullptr) {
    if (confirmed) {
      // The device name is read here, before the release below frees the memory that holds it. A
      // cancelled dialog is not reported.
      ReportPrintFailure(window, Interaction().programTitle.c_str(),
                         NoPrinterFailure(ReadDevNames(r.hDevNames).device));
    }
    // Nothing later uses the record of a cancelled dialog.
    ReleaseRecord(s.record);
    s.record = nullptr;
    return 0;
  }
  StartFrame(window, r.hDC);
  return 1;
}

void ToggleOrientation(HWND window) {
  PRINTDLG* r = Printing().record;
  if (r == nullptr || r->hDevMode == nullptr) return;
  EraseRubberBand(window);
  auto* mode = static_cast<DEVMODE*>(GlobalLock(r->hDevMode));
  if (mode == nullptr) return;
  mode->dmOrientation = mode->dmOrientation == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  const DeviceNames names = ReadDevNames(r->hDevNames);
  // `mode` points into the locked block, so the unlock has to wait until CreateDC has read it.
  HDC fresh = CreateDC(names.driver.c_str(), names.device.c_str(), names.output.c_str(), mode);
  if (fresh != nullptr) {
    // The old context goes only once the new one exists, so after a failed CreateDC the frame can
    // still be started with the old one.
    if (r->hDC != nullptr) DeleteDC(r->hDC);
    r->hDC = fresh;
  }
  GlobalUnlock(r->hDevMode);
  if (r->hDC != nullptr) StartFrame(window, r->hDC);
}

int PrintDrawing(int /*step*/, HWND window, DesignDatabase& document, POINT /*pixel*/, const Point& p) {
  PrintingState& s = Printing();
  PRINTDLG* r = s.record;
  if (r == nullptr || r->hDC == nullptr) return 0;
  const bool selection = (r->Flags & PD_SELECTION) != 0;
  Printout printout;
  // The printout takes over the device context. The null left in the record keeps FreePrinter from
  // deleting it as well.
  printout.Take(std::exchange(r->hDC, nullptr));
  s.lastTitle = PrintJobTitle(Interaction().programTitle, document.name);
  // The printable page shows the area from p that is as many millimetres
  // wide and high as the page: one millimetre to one millimetre.
  auto realSize = [&s, &p](HDC dc) {
    const double w = GetDeviceCaps(dc, HORZSIZE);
    const double h = GetDeviceCaps(dc, VERTSIZE);
    // With a printable page of 190 by 277 mm, p = (100, 50) maps the area up to (290, 327).
    SetDeviceWindow(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), p, {p.x + w, p.y + h});
    s.lastMapping = View();
  };
  const bool started = printout.Start(window, {.title = s.lastTitle, .cancelText = document.name, .mapView = realSize});
  HDC dc = printout.Dc();

  SetLeadDisplay(0);
  const int thick = ThickPenWidth(ProgramConfiguration().system.PlotLineWidth, GetDeviceCaps(dc, LOGPIXELSX));
  s.lastThickWidth = thick;
  {
    const PrintPenWidths pens(thick, PrintPenWidths::kKeptWidth);
    // A job that did not start draws nothing, but the steps below still run, to switch the lead
    // display on again and free the printer.
    if (started) {
      if (selection) {
        DcDrawSink sink(dc);
        DrawActiveSet(&sink, document, kPenByState);
      } else {
        RedrawDesign(dc, document, false);
      }
    }
  }
  SetLeadDisplay(1);
  printout.End();

  FreePrinter(window);
  // A job that failed is reported, never taken as printed.
  ReportPrintFailure(window, Interaction().programTitle.c_str(), printout.Failure());
  SendMessage(window, WM_COMMAND, kCommandRefresh, 0);
  return 0;
}

void FreePrinter(HWND window) {
  PrintingState& s = Printing();
  // Without a record the rubber band is left alone too.
  if (s.record == nullptr) return;
  ReleaseRecord(s.record);
  s.record = nullptr;
  EraseRubberBand(window);
}

}  // namespace korv
