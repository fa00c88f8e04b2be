/*
 * Forwards the drilling run's window requests to the application's own box, status and cursor
 * functions. The saved cursor and the drawing context live in members between paired calls:
 * SetWaitCursor(true) then false, BeginWindowDrawing then EndWindowDrawing with the same window. A
 * second true before the false would save the wait cursor as the one to restore.
 */
#include "design/drill/drill_run_window.h"

#include "common/frame/window/status_window.h"
#include "common/resource_ids/command_ids.h"
#include "common/ui/ui_resources.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

int DrillRunWindowServices::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return korv::MessageBox(owner_, text.c_str(), caption.c_str(), style);
}

void DrillRunWindowServices::ShowStatusText(const std::string& text) { korv::ShowStatusText(text.c_str()); }

void DrillRunWindowServices::RepaintStatusBar() { korv::RepaintStatusBar(); }

void DrillRunWindowServices::SetWaitCursor(bool on) {
  if (on) {
    previousCursor_ = SetCursor(UiResources().waitCursor);
  } else if (previousCursor_ != nullptr) {
    SetCursor(previousCursor_);
    previousCursor_ = nullptr;
  }
}

void DrillRunWindowServices::BeginWindowDrawing(HWND window) {
  if (window == nullptr) return;
  dc_ = GetDC(window);
  // UpdateWindow paints the invalidated window at once, so no repaint left pending from here wipes
  // what is drawn later through dc_.
  InvalidateRect(window, nullptr, true);
  UpdateWindow(window);
}

void DrillRunWindowServices::EndWindowDrawing(HWND window) {
  if (dc_ != nullptr) ReleaseDC(window, dc_);
  dc_ = nullptr;
}

void DrillRunWindowServices::RefreshDisplay(HWND window) {
  if (window != nullptr) SendMessage(window, WM_COMMAND, kCommandRefresh, 0);
}

void DrillRunWindowServices::ShowWarning(const std::string& text) { korv::WarningBox(text.c_str()); }

}  // namespace korv
