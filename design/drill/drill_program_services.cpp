#include "design/drill/drill_program_services.h"

#include "common/device/printout.h"
#include "common/draw/draw_element.h"
#include "common/draw/primitives.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/status_window.h"
#include "common/model/design_database.h"
#include "common/resource_ids/message_ids.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "design/drill/drill_factory.h"
#include "design/drill/drill_options_dialog.h"
#include "design/drill/drill_printout.h"
#include "design/drill/path_preview.h"
#include "design/drill/tape_name_dialog.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr const char* kUntitled = "<UNTITLED>";

// Draws the preview with the program's preview pens.
class DcPreviewSink : public PathPreviewSink {
 public:
  explicit DcPreviewSink(HDC dc) : dc_(dc) {}
  void Line(PreviewPen pen, const Point& from, const Point& to) override {
    Select(pen);
    DrawLineWorld(dc_, from, to);
  }
  void Arc(PreviewPen pen, const Point& centre, const Point& start, const Point& end, double radius) override {
    Select(pen);
    DrawArcWorld(dc_, centre, start, end, radius);
  }

 private:
  void Select(PreviewPen pen) {
    const UiPens& pens = UiResources().pens;
    HPEN chosen = pen == PreviewPen::kClampLine ? pens.ClampLinePen : pen == PreviewPen::kMove ? pens.MovePen : pens.SpindlePen;
    if (chosen != nullptr) SelectObject(dc_, chosen);
  }
  HDC dc_;
};

}  // namespace

// --- device side ----------------------------------------------------------

int DrillTapeDevice::Open(DrillPostProcessor& pp) {
  output_ = std::make_unique<TapeDeviceOutput>(ProgramConfiguration().site, this);
  const int result = output_->Open();
  pp.parityMode = static_cast<unsigned char>(output_->ParityMode());
  return result;
}

void DrillTapeDevice::WriteHeader(DrillPostProcessor& pp) {
  if (output_) output_->WriteHeader(pp.HeaderText());
}

void DrillTapeDevice::WriteLine(DrillPostProcessor&, std::string_view line) {
  if (output_) output_->WriteLine(line);
}

void DrillTapeDevice::RestoreSettings(DrillPostProcessor&) {
  if (output_) output_->RestoreSettings();
}

void DrillTapeDevice::Finish(DrillPostProcessor&) {
  if (output_) output_->Finish();
  output_.reset();
}

int DrillTapeDevice::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return korv::MessageBox(Interaction().mainWindow, text.c_str(), caption.c_str(), style);
}

void DrillTapeDevice::ShowWarning(const std::string& text) { korv::WarningBox(text.c_str()); }

// --- run services ----------------------------------------------------------

DrillRunChoice DrillProgramServices::RunOptionsDialog(HWND mainWindow, Element* component) {
  DrillRunChoice choice;
  DrillPostEnvironment env = ProgramDrillEnvironment(this);
  // The dialog would end at once with nothing to choose from: the user is
  // told why nothing happens.
  if (ReadDrillMachineNames(env.configurationFile).empty()) {
    MessageBox(mainWindow, kNoDrillMachines, kPostProcessingCaption, MB_OK | MB_ICONEXCLAMATION);
    return choice;
  }
  const int machine = RunDrillOptionsDialog(mainWindow, component, env, &choice);
  if (machine == 0) return choice;
  // The choices were saved: the device flag follows them.
  env = ProgramDrillEnvironment(this);
  env.device = &device_;
  choice.pp = CreateDrillPostProcessor(machine, env, component, &machineName_);
  if (!choice.pp) {
    WarningBoxById(kErrorUnsupportedPostProcessor);
    choice.interrupted = true;
    return choice;
  }
  SetLastDrillPP(component, machine);
  choice.remake = [this, machine, env, component] {
    return CreateDrillPostProcessor(machine, env, component, &machineName_);
  };
  return choice;
}

bool DrillProgramServices::StartDrillPrintJob(HWND window, DesignDatabase& design, Element* component,
                                              DrillPostProcessor& pp) {
  if (!printout_.Choose(window)) {
    ReportPrintFailure(window, Interaction().programTitle.c_str(), printout_.Failure());
    return false;
  }
  const std::string name = design.name.empty() ? kUntitled : design.name;
  printout_.Start(window, {.title = PrintJobName(Interaction().programTitle, name),
                           .cancelText = name,
                           .mapView = FitViewToPrinterPage,
                           .printerFont = true});
  PrintDrillPageHeader(printout_.Dc(), kStringHardcopyHeading, component, DrillHeaderInfo{machineName_, pp.ProgID()});
  const auto bold = BoldPrintPenWidths();
  RedrawDesign(printout_.Dc(), design, false);
  return true;
}

void DrillProgramServices::DrawPathPreview(bool onPrinter, DrillJob& job, DrillPostProcessor& pp) {
  HDC dc = onPrinter ? printout_.Dc() : WindowDC();
  if (dc == nullptr) return;
  DcPreviewSink sink(dc);
  korv::DrawPathPreview(sink, job, pp.Component());
}

void DrillProgramServices::PrintToolTable(DrillJob& job, DrillPostProcessor& pp) {
  if (printout_.Dc() != nullptr) korv::PrintToolTable(printout_.Dc(), pp, job);
}

void DrillProgramServices::PrintTapeListing(DrillPostProcessor& pp) {
  if (printout_.Dc() != nullptr) korv::PrintTapeListing(printout_.Dc(), pp);
}

void DrillProgramServices::EndDrillPrintJob(HWND window) {
  if (!printout_.Running()) return;
  printout_.End();
  // Repainted now, so the preview the run draws next stays on the screen.
  InvalidateRect(window, nullptr, true);
  UpdateWindow(window);
  ReportPrintFailure(window, Interaction().programTitle.c_str(), printout_.Failure());
}

bool DrillProgramServices::AskTapeName(HWND window, DrillPostProcessor& pp) { return RunTapeNameDialog(window, pp); }

int PostProcessComponentCommand(HWND window, DesignDatabase& design, Element* component) {
  DrillProgramServices services(window);
  return PostProcessComponent(window, design, component, services);
}

}  // namespace korv
