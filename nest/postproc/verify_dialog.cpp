// The verify dialog of a cutting run: Next releases one step, No Verify
// lets the run go on without stopping, Cancel Post-Processing interrupts
// it. While it waits, the program's messages keep flowing; the wait sleeps
// until the next message comes.
#include "common/frame/window/frame_state.h"
#include "common/program/program_state.h"
#include "common/ui/ui_resources.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/postproc/post_dialogs.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// The run's post-processor while the dialog is open.
struct VerifyRun {
  NestPostProcessor* pp = nullptr;
  HWND mainWindow = nullptr;
};
VerifyRun& Run() { return ProgramMember<VerifyRun>(); }

void Forget(HWND dialog) {
  VerifyState& v = Verify();
  RECT rect{};
  if (GetWindowRect(dialog, &rect)) v.place = POINT{rect.left, rect.top};
  v.dialog = nullptr;
  if (Interaction().activeModelessDialog == dialog) Interaction().activeModelessDialog = nullptr;
  if (Run().mainWindow != nullptr) EnableWindow(Run().mainWindow, true);
  DestroyWindow(dialog);
}

void MoveTo(HWND window, POINT at) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MoveWindow(window, at.x, at.y, rect.right - rect.left, rect.bottom - rect.top, true);
}

bool Dispatch(MSG& msg) {
  if (msg.message == WM_QUIT) {
    // Handed back to the program's own loop.
    PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
  }
  HWND modeless = Interaction().activeModelessDialog;
  if (modeless != nullptr && IsDialogMessage(modeless, &msg)) return true;
  HWND main = Run().mainWindow;
  if (main != nullptr && TranslateAccelerator(main, UiResources().accelerators, &msg)) return true;
  TranslateMessage(&msg);
  DispatchMessage(&msg);
  return true;
}

}  // namespace

VerifyState& Verify() { return ProgramMember<VerifyState>(); }

LRESULT VerifyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  VerifyState& v = Verify();
  switch (message) {
    case WM_INITDIALOG:
      MoveTo(dialog, v.place);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kVerifyNextButton:
          v.step = true;
          return 1;
        case kNoVerifyButton:
          v.step = true;
          if (Run().pp != nullptr) Run().pp->output.verify = 0;
          Forget(dialog);
          return 1;
        case IDCANCEL:
          v.step = true;
          v.cancel = true;
          Forget(dialog);
          if (Run().mainWindow != nullptr) SendMessage(Run().mainWindow, WM_COMMAND, kCommandRefresh, 0);
          return 1;
        default:
          return 0;
      }
    case WM_CLOSE:
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return 1;
    default:
      return 0;
  }
}

HWND OpenVerifyWindow(HWND mainWindow, NestPostProcessor& pp) {
  Run() = VerifyRun{&pp, mainWindow};
  VerifyState& v = Verify();
  v.cancel = false;
  v.dialog = CreateDialogFromLibrary("VERIFYPP", mainWindow, VerifyDlgProc, 0);
  if (v.dialog != nullptr) {
    Interaction().activeModelessDialog = v.dialog;
    ShowWindow(v.dialog, SW_SHOW);
    EnableWindow(mainWindow, false);
  }
  return v.dialog;
}

int PumpVerifyMessages(NestPostProcessor& pp) {
  VerifyState& v = Verify();
  Run().pp = &pp;
  v.step = false;
  MSG msg{};
  // What is waiting is handled first; then, while the user has to answer,
  // the wait sleeps until the next message.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!Dispatch(msg)) return v.cancel ? 0 : 1;
    if (v.step || v.cancel) break;
  }
  while (pp.VerifyWaits() && !v.step && !v.cancel) {
    if (GetMessage(&msg, nullptr, 0, 0) <= 0) {
      // The program is ending: the run stops here.
      PostQuitMessage(static_cast<int>(msg.wParam));
      v.cancel = true;
      break;
    }
    Dispatch(msg);
  }
  return v.cancel ? 0 : 1;
}

void CloseVerifyWindow(HWND mainWindow) {
  VerifyState& v = Verify();
  if (v.dialog != nullptr && IsWindow(v.dialog)) {
    Forget(v.dialog);
  } else if (mainWindow != nullptr) {
    EnableWindow(mainWindow, true);
  }
  v.dialog = nullptr;
  Run() = VerifyRun{};
}

}  // namespace korv
