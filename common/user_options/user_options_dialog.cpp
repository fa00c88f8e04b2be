#include "common/user_options/user_options_dialog.h"

#include <optional>
#include <string>

#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "common/ui/ui_resources.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {
namespace {

// The gravity field is read as at most 80 characters.
constexpr int kNumericFieldChars = 80;

struct UserOptionsRun {
  UserSettings* user = nullptr;
  // Set once the dialog stands where it opens: the moves made while placing
  // it are not the user's.
  bool placed = false;
};

UserOptionsRun* RunOf(HWND dialog) { return reinterpret_cast<UserOptionsRun*>(GetWindowLongPtr(dialog, DWLP_USER)); }

void PlaceDialog(HWND dialog) {
  const UserOptionsDialogPlace& place = UserOptionsDialogProgramPlace();
  if (place.moved) {
    MoveWindow(dialog, place.rect.left, place.rect.top, place.rect.right - place.rect.left,
               place.rect.bottom - place.rect.top, false);
  } else {
    CenterWindow(dialog, 0);
  }
}

void InitDialog(HWND dialog, UserOptionsRun& run) {
  PlaceDialog(dialog);
  const UserOptionsFields fields = GetUserOptionsFields(*run.user);
  SetDlgItemText(dialog, kUserOptionsGravityField, fields.gravityField.c_str());
  SetDlgItemText(dialog, kUserOptionsDelayField, fields.delayForMove.c_str());
  SetChecked(dialog, kUserOptionsBoldPrinting, fields.boldPrinting);
  SetChecked(dialog, kUserOptionsHoldDragRestrict, fields.holdDragRestrict);
  HWND gravity = GetDlgItem(dialog, kUserOptionsGravityField);
  SetFocus(gravity);
  SendMessage(gravity, EM_SETSEL, 0, -1);
  run.placed = true;
}

// What the calculating field made of the typed text; none when the field is
// empty or its expression does not evaluate (the field then holds the caret
// at the fault).
std::optional<std::string> NumericField(HWND dialog, int id) {
  char buffer[kNumericFieldChars + 1] = {};
  GetDlgItemText(dialog, id, buffer, sizeof buffer);
  if (buffer[0] == '\0') return std::nullopt;
  return std::string(buffer);
}

// A field that holds no number keeps the dialog open with the focus on it,
// as the calculating field itself does when it is left: taking it as 0
// would quietly set a pick radius or drag delay the user never chose.
void RefuseField(HWND dialog, int id) {
  MessageBeep(MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, id));
}

void TakeFields(HWND dialog, UserOptionsRun& run) {
  std::optional<std::string> gravity = NumericField(dialog, kUserOptionsGravityField);
  if (!gravity) {
    RefuseField(dialog, kUserOptionsGravityField);
    return;
  }
  std::optional<std::string> delay = NumericField(dialog, kUserOptionsDelayField);
  if (!delay) {
    RefuseField(dialog, kUserOptionsDelayField);
    return;
  }
  UserOptionsFields fields;
  fields.gravityField = *gravity;
  fields.delayForMove = *delay;
  fields.boldPrinting = IsChecked(dialog, kUserOptionsBoldPrinting);
  fields.holdDragRestrict = IsChecked(dialog, kUserOptionsHoldDragRestrict);
  ApplyUserOptionsFields(*run.user, fields);
  EndDialog(dialog, 1);
}

}  // namespace

UserOptionsDialogPlace& UserOptionsDialogProgramPlace() { return ProgramMember<UserOptionsDialogPlace>(); }

LRESULT UserOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      InitDialog(dialog, *RunOf(dialog));
      return 0;  // the focus is set
    case WM_MOVE: {
      UserOptionsRun* run = RunOf(dialog);
      if (!run || !run->placed) return 0;
      UserOptionsDialogPlace& place = UserOptionsDialogProgramPlace();
      GetWindowRect(dialog, &place.rect);
      place.moved = true;
      return 0;
    }
    case WM_COMMAND: {
      UserOptionsRun* run = RunOf(dialog);
      if (!run) return 0;
      switch (LOWORD(wParam)) {
        case IDOK:
          TakeFields(dialog, *run);
          return 1;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    }
    default:
      return 0;  // Close goes to the dialog manager, which presses Cancel
  }
}

std::intptr_t RunUserOptionsDialog(HWND owner) { return RunUserOptionsDialog(owner, ProgramConfiguration().user); }

std::intptr_t RunUserOptionsDialog(HWND owner, UserSettings& user) {
  UserOptionsRun run;
  run.user = &user;
  const std::intptr_t result =
      DialogBoxFromLibrary(kUserOptionsTemplate, owner, UserOptionsDialogProc, reinterpret_cast<LPARAM>(&run));
  if (result == -1 || result == 1) return result;
  return 0;
}

}  // namespace korv
