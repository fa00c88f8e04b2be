/*
 * Finds a printing font that gives a full line of characters on the page, and closes down a print
 * job held in a PrintJobRecord. The job's end finishes the document, releases the windows and
 * frees the record, so the caller's pointer is dead afterwards and should take the null result.
 */
#include "common/device/print_helpers.h"

#include "common/frame/window/frame_state.h"
#include "common/frame/window/progress.h"
#include "common/settings/settings.h"
#include "common/view/view_mapping.h"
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

}  // namespace

HFONT CreatePrinterFont(HDC dc) {
  const Configuration& config = ProgramConfiguration();
  const std::string& face = config.system.PrinterFont;
  if (face.empty()) return nullptr;
  const int weight = config.user.BoldPrinting > 0 ? FW_BOLD : FW_NORMAL;
  int width = kFirstWidth;
  // Tries widths 55, 50 and so on down to 10. On a page 2400 pixels wide the measured average may
  // be at most 30, since 2400 / 30 is 80.
  for (int attempt = 0; attempt < kTries; ++attempt, width -= kWidthStep) {
    HFONT font = CreateFont(width + 10, width, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                            kClipLeftHandedAngles, PROOF_QUALITY, FF_MODERN, face.c_str());
    if (font == nullptr) return nullptr;
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRIC metrics;
    const bool measured = GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0;
    // The font must be out of the device context before it can be deleted or handed to the caller.
    SelectObject(dc, previous);
    if (measured && GetDeviceCaps(dc, HORZRES) / metrics.tmAveCharWidth >= kLineCharacters) return font;
    DeleteObject(font);
  }
  return nullptr;
}

PrintJobRecord* EndPrintJob(HWND owner, PrintJobRecord* job) {
  if (job != nullptr && job->record.hDC != nullptr) {
    HDC dc = job->record.hDC;
    EndPage(dc);
    EndDoc(dc);
    // After an abort the owner and the Cancel box are left as they are.
    if (!Progress().printAborted) {
      EnableWindow(owner, true);
      if (job->cancelBox != nullptr && IsWindow(job->cancelBox)) DestroyWindow(job->cancelBox);
      Progress().abortDialogWindow = nullptr;
    }
    DeleteDC(dc);
    RestoreView();
  }
  // The dialog's handles and the record go even if no device context was ever obtained.
  if (job != nullptr) {
    if (job->record.hDevMode != nullptr) GlobalFree(job->record.hDevMode);
    if (job->record.hDevNames != nullptr) GlobalFree(job->record.hDevNames);
    delete job;
  }
  if (Interaction().mainWindow != nullptr) EnableWindow(Interaction().mainWindow, true);
  return nullptr;
}

}  // namespace korv
