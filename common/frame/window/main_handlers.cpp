/*
 * Answers window messages for closing, painting, menus and mouse buttons, and runs the message
 * dialog. The handlers work from the shared InteractionState, the program's hooks and the UI
 * resources. DecodeMenuSelect prepares the values that HandleMenuSelect takes, and
 * CanInterruptCommand tells whether the running command may be broken off.
 */
#include "common/frame/window/main_handlers.h"

#include <cstdio>
#include <cstring>

#include "common/draw/draw_element.h"
#include "common/draw/primitives.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/status_window.h"
#include "common/profile/profile_options.h"
#include "common/resource_ids/command_ids.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

void HandleClose(HWND window) {
  InteractionState& s = Interaction();
  if (window == s.mainWindow && s.document != nullptr) {
    // A cancelled query leaves the window open. Other windows, and a main window without a
    // document, are destroyed without asking.
    if (Hooks().QuerySaveModified(window, *s.document) == 0) return;
  }
  DestroyWindow(window);
}

void HandleDestroy(HWND /*window*/) { PostQuitMessage(0); }

LRESULT ReturnZero() { return 0; }

void HandlePaint(HWND window) {
  RepaintStatusBar();
  PAINTSTRUCT paint;
  HDC dc = BeginDrawingPaint(window, &paint);
  if (dc == nullptr) return;
  // A nonzero fErase means that the background still has to be erased. This must come before
  // RedrawDesign, or the fill would cover the design.
  if (paint.fErase != 0) {
    HBRUSH brush = UiResources().BackgroundBrush;
    FillRect(dc, &paint.rcPaint, brush != nullptr ? brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  if (Interaction().document != nullptr) RedrawDesign(dc, *Interaction().document, false);
  EndPaint(window, &paint);
}

// Splits the packed wParam: the low word is an item's command or, for a popup, its position in the
// menu. A high word of 0xFFFF becomes flags of -1.
void DecodeMenuSelect(HMENU menu, WPARAM wParam, int* item, HMENU* popup, int* flags) {
  const unsigned high = HIWORD(wParam);
  *flags = high == 0xFFFF ? -1 : static_cast<int>(high);
  if (*flags != -1 && (*flags & MF_POPUP) != 0) {
    *item = 0;
    *popup = GetSubMenu(menu, static_cast<int>(LOWORD(wParam)));
  } else {
    *item = static_cast<int>(LOWORD(wParam));
    *popup = nullptr;
  }
}

void HandleMenuSelect(HWND /*window*/, HMENU /*menu*/, int item, HMENU /*popup*/, int flags) {
  // Flags of -1 have every bit set, so that case leaves here too, along with separators and
  // popups.
  if ((flags & static_cast<int>(MF_SEPARATOR | MF_POPUP)) != 0) return;
  if (item >= kCommandRecentFirst && item <= kCommandRecentLast) {
    const UserSettings& user = ProgramConfiguration().user;
    const RecentFileList& list =
        FrameHost() == UiHost::Nesting ? user.RecentNestFiles : user.RecentDesignFiles;
    // A longer text is cut to 175 characters, as snprintf keeps room for the terminator.
    char buffer[176];
    std::snprintf(buffer, sizeof buffer, "%s%s", kOpenFileStatusText,
                  list[static_cast<std::size_t>(item - kCommandRecentFirst)].c_str());
    ShowStatusText(buffer);
    return;
  }
  ShowPrompt(static_cast<unsigned>(item));
}

void HandleRightButton(HWND window, int /*unused*/, int x, int y, unsigned /*keys*/) {
  ShowError(0);
  POINT p{x, y};
  // TrackPopupMenu takes screen coordinates, so the client position has to be converted first.
  ClientToScreen(window, &p);
  if (UiResources().floatingMenu != nullptr) {
    TrackPopupMenu(UiResources().floatingMenu, 0, p.x, p.y, 0, window, nullptr);
  }
}

void HandleMiddleButton(HWND window, int /*unused*/, int /*x*/, int /*y*/, unsigned /*keys*/) {
  SendMessage(window, WM_COMMAND, kCommandSelect, 0);
}

int CanInterruptCommand() {
  // A visible band outranks the cases below, so even a drag can be interrupted while one is shown.
  if (IsRubberBandShown() != 0) return 1;
  const InteractionState& s = Interaction();
  switch (s.currentCommand) {
    // With no command running, a step other than 0 still forbids the interruption.
    case 0:
      return s.commandStep == 0 ? 1 : 0;
    case kCommandDrag:
      return 0;
    case kCommandFill:
      return Hooks().FillBusy() ? 0 : 1;
    default:
      return 1;
  }
}

std::int32_t GetProfileOptionFlag() { return GetProfileOptions().eraseConstructionLines; }

LRESULT MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindow(dialog, 0);
      SetDlgItemText(dialog, kMessageDialogText, reinterpret_cast<const char*>(lParam));
      // Retry, where the dialog has it, is what Enter presses.
      if (GetDlgItem(dialog, IDRETRY) != nullptr) SendMessage(dialog, DM_SETDEFID, IDRETRY, 0);
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      if (id == IDCANCEL || id == IDRETRY || (id >= kMessageDialogIgnore && id <= kMessageDialogMore)) {
        // For a button click the high word of wParam is 0, so the dialog's result is the button's
        // id.
        EndDialog(dialog, static_cast<std::intptr_t>(wParam));
      }
      return 0;
    }
    default:
      return 0;
  }
}

// The text travels as the dialog's init parameter and is read in WM_INITDIALOG, so it must not be
// null there.
std::intptr_t RunMessageDialog(HWND owner, const char* templateName, const char* text) {
  return DialogBoxFromLibrary(templateName, owner, MessageDialogProc, reinterpret_cast<LPARAM>(text));
}

}  // namespace korv
