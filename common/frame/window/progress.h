#pragma once
// The two small modeless windows of long operations, which run on the
// window thread and keep the program alive by pumping its messages: the
// Cancel box of a print job (its abort procedure ends the job when the user
// presses Cancel) and the progress window with a line of text and a
// percentage, which the running operation asks whether it was cancelled.
#include <cstdint>

#include "platform/win/win_types.h"

namespace korv {

inline constexpr int kCancelBoxNameField = 140;
inline constexpr int kProgressTextField = 121;
inline constexpr int kProgressPercentField = 177;

struct ProgressWindow {
  std::int32_t cancelled = 0;
  HWND dialog = nullptr;
  HWND percentText = nullptr;
  std::int32_t lastPercent = -1;
  HWND disabledOwner = nullptr;  // the window opening disabled, enabled again on closing
};

struct ProgressState {
  bool printAborted = false;
  HWND abortDialogWindow = nullptr;
  ProgressWindow* current = nullptr;
  bool rectSaved = false;
  std::int32_t rect[4] = {0, 0, 0, 0};  // left, top, right, bottom (screen)
  int percentUpdates = 0;               // texts written, for the tests
};
ProgressState& Progress();

LRESULT AbortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int AbortProc(HDC printerDc, int code);
// Opens the Cancel box over `owner` with the name line; it becomes
// AbortDialogWindow.
HWND OpenCancelBox(HWND owner, const char* name);

ProgressWindow* OpenProgressWindow(ProgressWindow* progress, HWND owner, const char* text, const char* title);
void UpdateProgress(ProgressWindow* progress, std::int32_t percent);
void CloseProgressWindow(ProgressWindow* progress);
LRESULT ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korv
