/*
 * Carries a printout from the print dialog to the finished or abandoned job. Printout owns the
 * printer device context: Choose or Take supplies it, Start opens the document and its first page,
 * and End, Abandon or the destructor release everything through Finish. Whether the job was
 * cancelled is read from the shared progress state, which decides who closes the windows and
 * whether a failure is recorded. PrintPenWidths is separate and holds the wider pens for as long
 * as it lives.
 */
#include "common/device/printout.h"

#include "common/draw/draw_state.h"
#include "common/frame/window/progress.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kFirstWidth = 55;
constexpr int kWidthStep = 5;
constexpr int kTries = 10;
constexpr int kLineCharacters = 80;
// Angles of the font turn the same way on every device.
constexpr std::uint32_t kClipLeftHandedAngles = 0x10;

constexpr int kBoldAuxWidth = 4;
constexpr int kBoldElementWidth = 2;

// Changes the pen widths with `change` and points the current pen triple at
// the pens made in place of those it held.
template <typename Change>
int ChangePenWidths(Change change) {
  // A copy taken before the change, because the old handles are needed afterwards to find which
  // new pen replaces each one in the current triple.
  const UiPens before = UiResources().pens;
  const int old = change();
  PenTriple& triple = CurrentPens();
  triple.outlinePen = PenInPlaceOf(before, triple.outlinePen);
  triple.leadPen = PenInPlaceOf(before, triple.leadPen);
  triple.preCutPen = PenInPlaceOf(before, triple.preCutPen);
  return old;
}

}  // namespace

PRINTDLG PrintDialogRecord(HWND owner, std::uint32_t flags) {
  PRINTDLG record;
  record.lStructSize = kPrintDialogSize;
  record.hwndOwner = owner;
  record.Flags = flags;
  record.nCopies = 1;
  return record;
}

std::string PrintJobName(const std::string& programTitle, const std::string& documentName) {
  return programTitle + " - " + documentName;
}

std::string PrintJobTitle(const std::string& programTitle, const std::string& documentName) {
  std::string title = PrintJobName(programTitle, documentName);
  if (title.size() > kJobTitleLength) title.resize(kJobTitleLength);
  return title;
}

HFONT CreatePrinterFont(HDC dc) {
  const Configuration& config = ProgramConfiguration();
  const std::string& face = config.system.PrinterFont;
  if (face.empty()) return nullptr;
  const int weight = config.user.BoldPrinting > 0 ? FW_BOLD : FW_NORMAL;
  // The width asked for is only a request, so each font is measured on the printer. On a page 1600
  // pixels wide an average of 20 passes (80 characters) and 21 fails (76). A font that cannot be
  // measured counts as too wide.
  int width = kFirstWidth;
  for (int attempt = 0; attempt < kTries; ++attempt, width -= kWidthStep) {
    HFONT font = CreateFont(width + 10, width, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                            kClipLeftHandedAngles, PROOF_QUALITY, FF_MODERN, face.c_str());
    if (font == nullptr) return nullptr;
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRIC metrics;
    const bool measured = GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0;
    SelectObject(dc, previous);
    if (measured && GetDeviceCaps(dc, HORZRES) / metrics.tmAveCharWidth >= kLineCharacters) return font;
    DeleteObject(font);
  }
  return nullptr;
}

void FitViewToPrinterPage(HDC printer) {
  const int dpiX = GetDeviceCaps(printer, LOGPIXELSX);
  // A printer with 600 dots per inch across and 1200 down gives 2.0; a reported 0 falls back to
  // 1.0 instead of dividing by it.
  const double aspect = dpiX > 0 ? static_cast<double>(GetDeviceCaps(printer, LOGPIXELSY)) / dpiX : 1.0;
  FitViewToPage(GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES), aspect);
}

void ReportPrintFailure(HWND owner, const char* caption, const PrintFailure& failure) {
  if (!failure.failed()) return;
  const std::string text = PrintFailureText(failure) + "\n" + kPrintAgainText;
  MessageBox(owner, text.c_str(), caption, MB_ICONEXCLAMATION);
}

std::string PrintedRule(HDC printer, char character, int width, std::size_t most) {
  SIZE one{};
  // Also keeps the division below from meeting a zero character width.
  if (width <= 0 || !GetTextExtentPoint32(printer, &character, 1, &one) || one.cx <= 0) return "";
  // A run of the character takes its own width, not so many times one
  // character's rounded one: from that guess, as many as fit.
  std::string rule(std::min(most, static_cast<std::size_t>(width / one.cx)), character);
  // Measures a whole run. With width 100 and a single character of 7, the guess is 14; if 15
  // together take only 98, the rule grows to 15, and a guess that is too long is shortened.
  auto fits = [&](std::size_t count) {
    SIZE drawn{};
    const std::string run(count, character);
    return GetTextExtentPoint32(printer, run.c_str(), static_cast<int>(count), &drawn) && drawn.cx <= width;
  };
  while (rule.size() < most && fits(rule.size() + 1)) rule += character;
  while (!rule.empty() && !fits(rule.size())) rule.pop_back();
  return rule;
}

// A printout dropped while running is finished, not abandoned; call Abandon first if its pages
// must not come out.
Printout::~Printout() { End(); }

bool Printout::Choose(HWND owner) {
  failure_ = {};
  PRINTDLG record = PrintDialogRecord(owner, kPrintoutDialogFlags);
  const bool confirmed = PrintDlg(&record);
  const bool chosen = confirmed && record.hDC != nullptr;
  // The device name has to be read before hDevNames is freed. A cancelled dialog records no
  // failure.
  if (confirmed && !chosen) failure_ = NoPrinterFailure(ReadDevNames(record.hDevNames).device);
  if (record.hDevMode != nullptr) GlobalFree(record.hDevMode);
  if (record.hDevNames != nullptr) GlobalFree(record.hDevNames);
  if (chosen) Take(record.hDC);
  return chosen;
}

void NextPrintedPage(HDC printer, HFONT font) {
  EndPage(printer);
  StartPage(printer);
  if (font != nullptr) SelectObject(printer, font);
  SelectObject(printer, GetStockObject(NULL_BRUSH));
}

void Printout::Take(HDC printer) {
  // Ends any earlier printout first, since its device context would otherwise be lost. The failure
  // is cleared after that because End may set one.
  End();
  failure_ = {};
  dc_ = printer;
}

// On failure after the first check the owner stays disabled and the Cancel box open until End,
// Abandon or the destructor runs, so a false result still needs one of them.
bool Printout::Start(HWND owner, const PrintoutSteps& steps) {
  if (dc_ == nullptr || Running()) return false;
  if (steps.mapView) {
    SaveView();
    viewSaved_ = true;
    steps.mapView(dc_);
  }

  owner_ = owner;
  EnableWindow(owner, false);
  // Finish relies on this flag, so a cancellation of an earlier job must not carry over.
  Progress().printAborted = false;
  cancelBox_ = OpenCancelBox(owner, steps.cancelText.c_str());
  SetAbortProc(dc_, AbortProc);

  DOCINFO info;
  info.cbSize = kDocInfoSize;
  info.lpszDocName = steps.title.c_str();
  const bool docStarted = StartDoc(dc_, &info) > 0;
  started_ = docStarted && StartPage(dc_) > 0;
  // Finish closes a document only when started_ is set, so one without a page has to be dropped
  // here.
  if (docStarted && !started_) AbortDoc(dc_);

  SelectObject(dc_, GetStockObject(NULL_BRUSH));
  if (steps.printerFont) {
    font_ = CreatePrinterFont(dc_);
    // The previous font is kept because Finish must select it back before the printing font can be
    // deleted.
    if (font_ != nullptr) previousFont_ = SelectObject(dc_, font_);
  }
  return started_;
}

bool Printout::End() { return Finish(false); }

void Printout::Abandon() { Finish(true); }

void Printout::ShowCancelBox(bool shown) {
  // The box may already be gone although its handle is still stored.
  if (cancelBox_ != nullptr && IsWindow(cancelBox_)) ShowWindow(cancelBox_, shown ? SW_SHOW : SW_HIDE);
}

bool Printout::Finish(bool abandon) {
  // Without a device context there is nothing to end, so a second End or the destructor after End
  // does nothing.
  if (dc_ == nullptr) return false;
  if (font_ != nullptr) {
    SelectObject(dc_, previousFont_);
    DeleteObject(font_);
    font_ = nullptr;
    previousFont_ = nullptr;
  }
  bool finished = false;
  if (started_ && abandon) {
    AbortDoc(dc_);
    started_ = false;
  } else if (started_) {
    // Kept in a variable so that EndDoc runs even when the page failed; the job counts as finished
    // only if both succeed.
    const bool pageEnded = EndPage(dc_) > 0;
    finished = EndDoc(dc_) > 0 && pageEnded;
    started_ = false;
  }
  // Must come before the device context is deleted, since the cause is read from it. owner_ is set
  // only by Start, so a printout chosen but never started records no failure.
  if (!finished && !abandon && owner_ != nullptr && !Progress().printAborted) {
    // Not cancelled: the printing system says what failed.
    failure_ = PrintFailureOf(dc_);
    // A failure without a reported cause is put down to the printer, so that ReportPrintFailure
    // has something to say.
    if (!failure_.failed()) failure_.fault = PrintFault::kPrinterRefused;
  }
  DeleteDC(dc_);
  dc_ = nullptr;
  // Restores only a view that Start saved, which happens only when mapView was given.
  if (viewSaved_) {
    RestoreView();
    viewSaved_ = false;
  }
  if (owner_ != nullptr && !Progress().printAborted) {
    // The owner is enabled before the box is destroyed so that Windows can give the activation
    // back to it.
    EnableWindow(owner_, true);
    if (cancelBox_ != nullptr && IsWindow(cancelBox_)) DestroyWindow(cancelBox_);
    Progress().abortDialogWindow = nullptr;
  }
  owner_ = nullptr;
  cancelBox_ = nullptr;
  return finished;
}

// Each width is changed on its own, so the current pen triple is repointed after each change and
// the old width is kept for the destructor.
PrintPenWidths::PrintPenWidths(int auxWidth, int elementWidth) {
  if (auxWidth != kKeptWidth) oldAux_ = ChangePenWidths([auxWidth] { return SetAuxPenWidth(auxWidth); });
  if (elementWidth != kKeptWidth) {
    oldElement_ = ChangePenWidths([elementWidth] { return SetElementPenWidth(elementWidth); });
  }
}

// A width left at kKeptWidth was never changed and is not touched.
PrintPenWidths::~PrintPenWidths() {
  if (oldAux_ != kKeptWidth) ChangePenWidths([this] { return SetAuxPenWidth(oldAux_); });
  if (oldElement_ != kKeptWidth) ChangePenWidths([this] { return SetElementPenWidth(oldElement_); });
}

// The caller has to hold the result while drawing; releasing it brings the old widths back.
std::unique_ptr<PrintPenWidths> BoldPrintPenWidths() {
  if (ProgramConfiguration().user.BoldPrinting == 0) return nullptr;
  return std::make_unique<PrintPenWidths>(kBoldAuxWidth, kBoldElementWidth);
}

}  // namespace korv
