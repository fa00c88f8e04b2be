/*
 * Fills the nesting program's service table with the clearance check and the offset part work, so
 * that callers reach them through NestServices. Each entry adapts a plain call to the editing
 * function behind it, supplying the current nest header or a progress window where one is needed.
 * InstallEditWork has to run before those entries are used.
 */
#include "nest/shell/edit_wiring.h"

#include <chrono>
#include <thread>

#include "common/frame/window/progress.h"
#include "nest/edit/clearance_check.h"
#include "nest/edit/offset_part.h"
#include "nest/model/nest_model.h"
#include "nest/shell/nest_shell.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "resources/kelvane/command_ids.h"

namespace korv {

namespace {

// The clearance check's progress window over the main window, and the
// repaint of the window that asked for the check.
class WindowClearanceUi : public ClearanceUi {
 public:
  explicit WindowClearanceUi(HWND window) : window_(window) {}
  void OpenProgress(const char* text, const char* title) override {
    OpenProgressWindow(&progress_, NestProgram().mainWindow, text, title);
    open_ = true;
  }
  void ShowProgress(int percent) override { UpdateProgress(&progress_, percent); }
  // Messages are handed out here because the check occupies the thread; otherwise the progress
  // window could not react to the user while it runs.
  bool ProgressCancelled() override {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return progress_.cancelled != 0;
  }
  void HoldProgress(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  void CloseProgress() override {
    // Closing is tied to open_, so a check that never opened its window can still call this.
    if (open_) CloseProgressWindow(&progress_);
    open_ = false;
  }
  void ShowInterrupted() override {
    MessageBox(NestProgram().mainWindow, kClearanceInterruptedText, kClearanceProgressTitle, MB_OK);
  }
  void Repaint() override {
    if (window_ != nullptr) InvalidateRect(window_, nullptr, true);
  }

 private:
  HWND window_;
  ProgressWindow progress_;
  bool open_ = false;
};

long AutoCheck(HWND owner, DesignDatabase& document, int mode) {
  // The progress object lives on the stack and is passed by address, so it serves this one check
  // only.
  WindowClearanceUi ui(owner);
  return RunAutoClearanceCheck(&ui, document, mode != 0);
}

}  // namespace

void InstallEditWork(NestServices& work) {
  work.runAutoClearanceCheck = AutoCheck;
  // Callers pass just the document and the instance; the header is looked up at each call, so it
  // belongs to the nest open at that moment.
  work.makeOffsetPart = [](DesignDatabase& document, Element* instance, double distance) {
    return MakeOffsetPart(document, CurrentNestHeader(document), instance, distance);
  };
  work.freeOffsetPart = [](DesignDatabase& document, Element* part) {
    FreeOffsetPart(document, CurrentNestHeader(document), part);
  };
  work.commands[kCommandClearanceCheck] = [](HWND window, DesignDatabase& document, int) {
    // The window that gave the command is the one repainted, while the progress window belongs to
    // the main window.
    WindowClearanceUi ui(window);
    CheckNestClearance(&ui, document, true, false);
  };
}

}  // namespace korv
