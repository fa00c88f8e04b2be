/*
 * Keeps windows responsive during long work on the window thread and carries the user's cancel
 * back to that work. For a print job, AbortDialogProc notes the cancel in the shared state and
 * AbortProc passes it on to the printing system. Other work opens a ProgressWindow, calls
 * UpdateProgress as it advances, looks at the cancelled field and closes the window itself.
 * ProgressDialogProc reaches that field through the shared current pointer, which is set while the
 * dialog is being created.
 */
#include "common/frame/window/progress.h"

#include <cstdio>

#include "common/frame/window/frame_state.h"
#include "common/program/program_state.h"
#include "common/ui/ui_resources.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

ProgressState& Progress() { return ProgramMember<ProgressState>(); }

LRESULT AbortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ProgressState& s = Progress();
  switch (message) {
    case WM_ACTIVATE:
      // The low word is zero when the box loses activation.
      Interaction().activeModelessDialog = LOWORD(wParam) != 0 ? dialog : nullptr;
      return 0;
    case WM_INITDIALOG: {
      SetWindowText(dialog, Interaction().programTitle.c_str());
      HMENU system = GetSystemMenu(dialog, false);
      // With Close greyed, the box is left through its button, which is where the cancel is noted.
      if (system != nullptr) EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      const char* name = reinterpret_cast<const char*>(lParam);
      SetDlgItemText(dialog, kCancelBoxNameField, name != nullptr ? name : "");
      return 1;
    }
    case WM_COMMAND:
      s.printAborted = true;
      // The owner is enabled before the box is destroyed; with a disabled owner Windows would
      // activate some other window instead.
      EnableWindow(GetParent(dialog), true);
      DestroyWindow(dialog);
      s.abortDialogWindow = nullptr;
      if (Interaction().activeModelessDialog == dialog) Interaction().activeModelessDialog = nullptr;
      return 1;
    default:
      return 0;
  }
}

int AbortProc(HDC /*printerDc*/, int /*code*/) {
  ProgressState& s = Progress();
  MSG msg;
  // The flag is tested before each message, so pumping stops as soon as a dispatched one has
  // cancelled the job.
  while (!s.printAborted && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Keyboard messages the dialog has handled, such as Tab or Enter, must not be dispatched a
    // second time.
    if (s.abortDialogWindow != nullptr && IsDialogMessage(s.abortDialogWindow, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Zero tells the printing system to end the job.
  return s.printAborted ? 0 : 1;
}

HWND OpenCancelBox(HWND owner, const char* name) {
  HWND box = CreateDialogFromLibrary("CPRINT", owner, AbortDialogProc, reinterpret_cast<LPARAM>(name));
  Progress().abortDialogWindow = box;
  return box;
}

ProgressWindow* OpenProgressWindow(ProgressWindow* progress, HWND owner, const char* text, const char* title) {
  progress->cancelled = 0;
  progress->dialog =
      CreateDialogFromLibrary("DXFWAIT", owner, ProgressDialogProc, reinterpret_cast<LPARAM>(progress));
  progress->percentText = progress->dialog != nullptr ? GetDlgItem(progress->dialog, kProgressPercentField) : nullptr;
  // No percentage from 0 up equals -1, so the first update writes its text even at 0.
  progress->lastPercent = -1;
  if (progress->dialog != nullptr) {
    if (title != nullptr) SetWindowText(progress->dialog, title);
    SetDlgItemText(progress->dialog, kProgressTextField, text != nullptr ? text : "");
  }
  progress->disabledOwner = owner;
  if (owner != nullptr) EnableWindow(owner, false);
  return progress;
}

void UpdateProgress(ProgressWindow* progress, std::int32_t percent) {
  // The text is written on a change; repeated calls with 42 write it once but still pump messages,
  // which is how a press of Cancel gets in.
  if (percent != progress->lastPercent) {
    // The longest text "%d%% Done" gives for a signed 32-bit value fits.
    char text[32];
    std::snprintf(text, sizeof text, "%d%% Done", percent);
    if (progress->percentText != nullptr) SetWindowText(progress->percentText, text);
    ++Progress().percentUpdates;
    progress->lastPercent = percent;
  }
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void CloseProgressWindow(ProgressWindow* progress) {
  HWND dialog = progress->dialog;
  // The owner takes input again even when the window could not be made.
  HWND owner = progress->disabledOwner;
  progress->disabledOwner = nullptr;
  // The owner may have been destroyed by a message dispatched during the work, hence the IsWindow
  // test. It is enabled before the dialog goes so that it can be activated.
  if (owner != nullptr && IsWindow(owner)) EnableWindow(owner, true);
  if (dialog == nullptr) {
    return;
  }
  HWND parent = GetParent(dialog);
  if (parent != nullptr) EnableWindow(parent, true);
  if (GetActiveWindow() == dialog && parent != nullptr) SetActiveWindow(parent);
  DestroyWindow(dialog);
  progress->dialog = nullptr;
  progress->percentText = nullptr;
  // If another progress window has become current since, it stays so and can still be cancelled.
  if (Progress().current == progress) Progress().current = nullptr;
}

LRESULT ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ProgressState& s = Progress();
  switch (message) {
    case WM_INITDIALOG:
      if (s.rectSaved) {
        MoveWindow(dialog, s.rect[0], s.rect[1], s.rect[2] - s.rect[0], s.rect[3] - s.rect[1], true);
      } else {
        CenterWindow(dialog, 0);
      }
      SetDlgItemText(dialog, kProgressPercentField, "0% Done");
      s.current = reinterpret_cast<ProgressWindow*>(lParam);
      return 1;
    case WM_COMMAND:
      // Just the flag is set; the window stays up until the running operation sees it and calls
      // CloseProgressWindow.
      if (LOWORD(wParam) == IDCANCEL && s.current != nullptr) s.current->cancelled = 1;
      return 1;
    case WM_CLOSE:
      // Closing the window takes the same path as the Cancel button.
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return 1;
    case WM_DESTROY: {
      RECT r;
      // At WM_DESTROY the window still has its rectangle; it is kept so that the next progress
      // window opens in the same place.
      if (GetWindowRect(dialog, &r)) {
        s.rect[0] = r.left;
        s.rect[1] = r.top;
        s.rect[2] = r.right;
        s.rect[3] = r.bottom;
        s.rectSaved = true;
      }
      if (Interaction().activeModelessDialog == dialog) Interaction().activeModelessDialog = nullptr;
      return 0;
    }
    case WM_ACTIVATE:
      Interaction().activeModelessDialog = LOWORD(wParam) != 0 ? dialog : nullptr;
      return 0;
    default:
      return 0;
  }
}

}  // namespace korv
