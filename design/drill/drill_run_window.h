// The window side of the drilling run in the design program: message boxes
// over the main window, the status line, the wait cursor, the drawing
// window's repaint and the "Refresh display" command. The options dialog,
// the factory, the printout and the preview are left to the classes that
// derive from this one.
#pragma once

#include "common/resource_ids/command_ids.h"
#include "design/drill/drill_run.h"

namespace korv {

class DrillRunWindowServices : public DrillRunServices {
 public:
  // The boxes are owned by `owner`, the window the run was started from.
  explicit DrillRunWindowServices(HWND owner) : owner_(owner) {}
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void ShowStatusText(const std::string& text) override;
  void RepaintStatusBar() override;
  void SetWaitCursor(bool on) override;
  void BeginWindowDrawing(HWND window) override;
  void EndWindowDrawing(HWND window) override;
  void RefreshDisplay(HWND window) override;
  void ShowWarning(const std::string& text) override;

  // The drawing context taken by BeginWindowDrawing; null outside the run.
  HDC WindowDC() const { return dc_; }

 private:
  HWND owner_;
  HCURSOR previousCursor_ = nullptr;
  HDC dc_ = nullptr;
};

}  // namespace korv
