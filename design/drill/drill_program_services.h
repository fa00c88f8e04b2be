// The drilling run as the design program runs it: the options dialog and
// the factory, the printout with its Cancel box, the preview on the screen
// and on paper, and the device side through the shared device output.
#pragma once

#include <memory>
#include <string>

#include "common/device/printout.h"
#include "common/device/tape_device.h"
#include "design/drill/drill_run_window.h"
#include "platform/win/print.h"

namespace korv {

// The device side of the drilling post-processor on the shared device
// output of the settings' current device.
class DrillTapeDevice : public DrillDeviceOutput, public MessageSink {
 public:
  int Open(DrillPostProcessor& pp) override;
  void WriteHeader(DrillPostProcessor& pp) override;
  void WriteLine(DrillPostProcessor& pp, std::string_view line) override;
  void RestoreSettings(DrillPostProcessor& pp) override;
  void Finish(DrillPostProcessor& pp) override;
  // The device's boxes, over the main window.
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void ShowWarning(const std::string& text) override;
  TapeDeviceOutput* Output() { return output_.get(); }

 private:
  std::unique_ptr<TapeDeviceOutput> output_;
};

class DrillProgramServices : public DrillRunWindowServices {
 public:
  using DrillRunWindowServices::DrillRunWindowServices;
  DrillRunChoice RunOptionsDialog(HWND mainWindow, Element* component) override;
  bool StartDrillPrintJob(HWND window, DesignDatabase& design, Element* component, DrillPostProcessor& pp) override;
  void DrawPathPreview(bool onPrinter, DrillJob& job, DrillPostProcessor& pp) override;
  void PrintToolTable(DrillJob& job, DrillPostProcessor& pp) override;
  void PrintTapeListing(DrillPostProcessor& pp) override;
  void EndDrillPrintJob(HWND window) override;
  bool AskTapeName(HWND window, DrillPostProcessor& pp) override;

 private:
  std::string machineName_;
  DrillTapeDevice device_;
  Printout printout_;
};

// The component menu's "Post Process..." on the component.
int PostProcessComponentCommand(HWND window, DesignDatabase& design, Element* component);

}  // namespace korv
