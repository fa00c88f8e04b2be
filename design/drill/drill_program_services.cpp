#include "design/drill/drill_program_services.h"

#include "common/device/print_helpers.h"
#include "common/draw/draw_element.h"
#include "common/draw/primitives.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/progress.h"
#include "common/frame/window/status_window.h"
#include "common/model/design_database.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "design/drill/drill_factory.h"
#include "design/drill/drill_options_dialog.h"
#include "design/drill/drill_printout.h"
#include "design/drill/path_preview.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"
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

int DrillTapeDevice::MessageBox(const std::string& text, const std::string& caption, UINT type) {
  return korv::MessageBox(Interaction().mainWindow, text.c_str(), caption.c_str(), type);
}

void DrillTapeDevice::WarningBox(const std::string& text) { korv::WarningBox(text.c_str()); }

// --- run services ----------------------------------------------------------

DrillRunChoice DrillProgramServices::RunOptionsDialog(HWND mainWindow, Element* component) {
  DrillRunChoice choice;
  DrillPostEnvironment env = ProgramDrillEnvironment(this);
  const int machine = RunDrillOptionsDialog(mainWindow, component, env, &choice);
  if (machine == 0) return choice;
  // The choices were saved: the device flag follows them.
  env = ProgramDrillEnvironment(this);
  env.device = &device_;
  choice.pp = CreateDrillPostProcessor(machine, env, component, &machineName_);
  if (!choice.pp) {
    WarningBoxById(kUnsupportedPostProcessorString);
    choice.interrupted = true;
    return choice;
  }
  SetLastDrillPP(component, machine);
  return choice;
}

bool DrillProgramServices::StartDrillPrintJob(HWND window, DesignDatabase& design, Element* component,
                                              DrillPostProcessor& pp) {
  PRINTDLG record;
  record.lStructSize = 66;
  record.hwndOwner = window;
  record.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
  record.nCopies = 1;
  if (!PrintDlg(&record) || record.hDC == nullptr) {
    if (record.hDevMode != nullptr) GlobalFree(record.hDevMode);
    if (record.hDevNames != nullptr) GlobalFree(record.hDevNames);
    return false;
  }
  if (record.hDevMode != nullptr) GlobalFree(record.hDevMode);
  if (record.hDevNames != nullptr) GlobalFree(record.hDevNames);
  printerDc_ = record.hDC;
  SelectObject(printerDc_, GetStockObject(NULL_BRUSH));

  const std::string name = design.name.empty() ? kUntitled : design.name;
  const std::string title = FormatC("%s - %s", Interaction().programTitle.c_str(), name.c_str());
  SaveView();
  const int dpiX = GetDeviceCaps(printerDc_, LOGPIXELSX);
  FitViewToPage(GetDeviceCaps(printerDc_, HORZRES), GetDeviceCaps(printerDc_, VERTRES),
                dpiX > 0 ? static_cast<double>(GetDeviceCaps(printerDc_, LOGPIXELSY)) / dpiX : 1.0);

  EnableWindow(window, false);
  Progress().printAborted = false;
  cancelBox_ = OpenCancelBox(window, name.c_str());
  SetAbortProc(printerDc_, AbortProc);
  DOCINFO info;
  info.lpszDocName = title.c_str();
  StartDoc(printerDc_, &info);
  StartPage(printerDc_);

  if (!ProgramConfiguration().system.PrinterFont.empty()) {
    font_ = CreatePrinterFont(printerDc_);
    if (font_ != nullptr) previousFont_ = SelectObject(printerDc_, font_);
  }
  PrintDrillPageHeader(printerDc_, kDrillHardcopyTitle, component, DrillHeaderInfo{machineName_, pp.ProgID()});

  const bool bold = ProgramConfiguration().user.BoldPrinting != 0;
  int oldAux = 0, oldElement = 0;
  if (bold) {
    oldAux = SetAuxPenWidth(4);
    oldElement = SetElementPenWidth(2);
  }
  RedrawDesign(printerDc_, design, false);
  if (bold) {
    SetAuxPenWidth(oldAux);
    SetElementPenWidth(oldElement);
  }
  return true;
}

void DrillProgramServices::DrawPathPreview(bool onPrinter, DrillJob& job, DrillPostProcessor& pp) {
  HDC dc = onPrinter ? printerDc_ : WindowDC();
  if (dc == nullptr) return;
  DcPreviewSink sink(dc);
  korv::DrawPathPreview(sink, job, pp.Component());
}

void DrillProgramServices::PrintToolTable(DrillJob& job, DrillPostProcessor& pp) {
  if (printerDc_ != nullptr) korv::PrintToolTable(printerDc_, pp, job);
}

void DrillProgramServices::PrintTapeListing(DrillPostProcessor& pp) {
  if (printerDc_ != nullptr) korv::PrintTapeListing(printerDc_, pp);
}

void DrillProgramServices::EndDrillPrintJob(HWND window) {
  if (printerDc_ == nullptr) return;
  if (font_ != nullptr) {
    SelectObject(printerDc_, previousFont_);
    DeleteObject(font_);
    font_ = nullptr;
  }
  EndPage(printerDc_);
  EndDoc(printerDc_);
  DeleteDC(printerDc_);
  printerDc_ = nullptr;
  RestoreView();
  if (!Progress().printAborted) {
    EnableWindow(window, true);
    if (cancelBox_ != nullptr && IsWindow(cancelBox_)) DestroyWindow(cancelBox_);
    Progress().abortDialogWindow = nullptr;
  }
  cancelBox_ = nullptr;
  // Repainted now, so the preview the run draws next stays on the screen.
  InvalidateRect(window, nullptr, true);
  UpdateWindow(window);
}

int PostProcessComponentCommand(HWND window, DesignDatabase& design, Element* component) {
  DrillProgramServices services;
  return PostProcessComponent(window, design, component, services);
}

}  // namespace korv
