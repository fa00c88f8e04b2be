/*
 * Takes a print job from the printer dialog to a finished page. PrintSetup obtains a printer
 * record and starts a page-sized frame on the window, ToggleOrientation may exchange the record's
 * device context, and PrintDrawing prints one page from the given point and then releases the
 * record through FreePrinter. The record in the shared printing state owns its device context and
 * memory handles; while it is null the later steps do nothing. The view and the thick pen width
 * are changed for the page and put back afterwards.
 */
#include "common/frame/window/printing.h"

#include <cstring>

#include "common/draw/dc_sink.h"
#include "common/draw/draw_element.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/progress.h"
#include "common/model/active_set.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr std::uint32_t kPrintDialogSize = 66;

// Frees the handles the print dialog filled in and then the record itself. The pointer comes by
// value, so the caller has to replace or clear its own copy.
void ReleaseRecord(PRINTDLG* record) {
  if (record == nullptr) return;
  if (record->hDevMode != nullptr) GlobalFree(record->hDevMode);
  if (record->hDevNames != nullptr) GlobalFree(record->hDevNames);
  if (record->hDC != nullptr) DeleteDC(record->hDC);
  delete record;
}

// HORZSIZE and VERTSIZE give the page in millimetres, so the frame has the measures PrintDrawing
// later uses for its window.
void StartFrame(HWND window, HDC dc) {
  const double w = GetDeviceCaps(dc, HORZSIZE);
  const double h = GetDeviceCaps(dc, VERTSIZE);
  BeginPageFrame(window, w, h);
}

}  // namespace

PrintingState& Printing() { return ProgramMember<PrintingState>(); }

void SetLeadDisplay(int on) { Switches().leadDisplay = on != 0; }

std::string PrintJobTitle(const std::string& programTitle, const std::string& documentName) {
  std::string title = programTitle + " - " + documentName;
  if (title.size() > kJobTitleLength) title.resize(kJobTitleLength);
  return title;
}

// The factor is 1 / 25.4, from millimetres to inches. A line of 0.25 at 600 dots per inch gives
// 5.9, cut to 5; one of 0.1 at 72 gives 0.28, cut to 0 and raised to 1.
int ThickPenWidth(double plotLineWidth, int logPixelsX) {
  const int width = static_cast<int>(plotLineWidth * logPixelsX * 0.03937007874015748);
  return width == 0 ? 1 : width;
}

int PrintSetup(HWND window, DesignDatabase& document) {
  PrintingState& s = Printing();
  ReleaseRecord(s.record);
  s.record = new PRINTDLG{};
  PRINTDLG& r = *s.record;
  r.lStructSize = kPrintDialogSize;
  r.hwndOwner = window;
  // The dialog offers printing the selection just when the document has active elements.
  r.Flags = PD_RETURNDC | PD_NOPAGENUMS | (GetActiveCount(document) > 0 ? PD_SELECTION : PD_NOSELECTION);
  r.nCopies = 1;
  if (!PrintDlg(&r) || r.hDC == nullptr) {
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
  const char* driver = "";
  const char* device = "";
  const char* output = "";
  auto* names = r->hDevNames != nullptr ? static_cast<const char*>(GlobalLock(r->hDevNames)) : nullptr;
  if (names != nullptr) {
    DEVNAMES header;
    // The block starts with offsets, counted from its own beginning, to the driver, device and
    // output names. The pointers made from them hold while the block stays locked, so it is
    // unlocked after CreateDC.
    std::memcpy(&header, names, sizeof header);
    driver = names + header.wDriverOffset;
    device = names + header.wDeviceOffset;
    output = names + header.wOutputOffset;
  }
  HDC fresh = CreateDC(driver, device, output, mode);
  // The old context is let go once its successor exists; if CreateDC fails, the job can still
  // print with the old one.
  if (fresh != nullptr) {
    if (r->hDC != nullptr) DeleteDC(r->hDC);
    r->hDC = fresh;
  }
  if (names != nullptr) GlobalUnlock(r->hDevNames);
  GlobalUnlock(r->hDevMode);
  // The page's width and height may have changed places, so the frame is started anew from the
  // current context.
  if (r->hDC != nullptr) StartFrame(window, r->hDC);
}

int PrintDrawing(int /*step*/, HWND window, DesignDatabase& document, POINT /*pixel*/, const Point& p) {
  PrintingState& s = Printing();
  PRINTDLG* r = s.record;
  if (r == nullptr || r->hDC == nullptr) return 0;
  HDC dc = r->hDC;
  SaveView();
  const double w = GetDeviceCaps(dc, HORZSIZE);
  const double h = GetDeviceCaps(dc, VERTSIZE);
  const int pixelsW = GetDeviceCaps(dc, HORZRES);
  const int pixelsH = GetDeviceCaps(dc, VERTRES);
  // The page covers the drawing at one unit to the millimetre from the given point: a printable
  // area of 200 by 280 at 10, 20 reaches to 210, 300.
  SetDeviceWindow(pixelsW, pixelsH, p, {p.x + w, p.y + h});
  s.lastMapping = View();

  // AbortProc dispatches messages during the job; disabling the window keeps mouse and keyboard
  // input from starting something else in it meanwhile.
  EnableWindow(window, false);
  Progress().printAborted = false;
  HWND box = OpenCancelBox(window, document.name.c_str());
  SetAbortProc(dc, AbortProc);
  SelectObject(dc, GetStockObject(NULL_BRUSH));

  s.lastTitle = PrintJobTitle(Interaction().programTitle, document.name);
  DOCINFO info;
  info.cbSize = 20;
  info.lpszDocName = s.lastTitle.c_str();
  const bool docStarted = StartDoc(dc, &info) > 0;
  const bool started = docStarted && StartPage(dc) > 0;
  // A document whose first page could not start is withdrawn, and started stays false, so nothing
  // is drawn or ended below.
  if (docStarted && !started) AbortDoc(dc);
  SelectObject(dc, GetStockObject(NULL_BRUSH));

  SetLeadDisplay(0);
  const int thick = ThickPenWidth(ProgramConfiguration().system.PlotLineWidth, GetDeviceCaps(dc, LOGPIXELSX));
  const int oldThick = SetAuxPenWidth(thick);
  s.lastThickWidth = thick;
  if (started) {
    // After the dialog returns, this flag tells that the user chose to print the selection.
    if ((r->Flags & PD_SELECTION) != 0) {
      DcDrawSink sink(dc);
      DrawActiveSet(&sink, document, kPenByState);
    } else {
      RedrawDesign(dc, document, false);
    }
  }
  SetAuxPenWidth(oldThick);
  SetLeadDisplay(1);
  bool finished = false;
  if (started) {
    // EndDoc is called even when EndPage failed, so the job is closed either way; it counts as
    // finished when both succeed.
    const bool pageEnded = EndPage(dc) > 0;
    finished = EndDoc(dc) > 0 && pageEnded;
  }

  RestoreView();
  // This deletes the device context, so it has to come after EndDoc.
  FreePrinter(window);
  const bool aborted = Progress().printAborted;
  // After a cancel, AbortDialogProc has already enabled the window and destroyed the box, and no
  // message is due.
  if (!aborted) {
    EnableWindow(window, true);
    if (box != nullptr && IsWindow(box)) DestroyWindow(box);
    Progress().abortDialogWindow = nullptr;
    // A job the printing system refused is reported, never taken as printed.
    if (!finished) MessageBox(window, kPrintRefusedText, Interaction().programTitle.c_str(), MB_ICONEXCLAMATION);
  }
  SendMessage(window, WM_COMMAND, kCommandRefresh, 0);
  return 0;
}

void FreePrinter(HWND window) {
  PrintingState& s = Printing();
  if (s.record == nullptr) return;
  ReleaseRecord(s.record);
  s.record = nullptr;
  EraseRubberBand(window);
}

}  // namespace korv
