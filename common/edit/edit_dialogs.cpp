/*
 * Runs three modal dialogs, for copy and move settings, for text and for a typed value, and
 * carries values between their controls and the code that keeps them. Each Run function passes its
 * command number as the dialog's init parameter, and the procedure takes it from lParam in
 * WM_INITDIALOG to decide what to show. Later messages don't carry the command, so the procedures
 * then work from shared program state. OK hands over the fields before EndDialog, so the values
 * are in place when the Run function returns; Cancel and closing end with 0 and skip that step.
 */
#include "common/edit/edit_dialogs.h"

#include "common/annot_core/frame_services.h"
#include "common/edit/copy_transform.h"
#include "common/edit/text_commands.h"
#include "common/edit/value_entry.h"
#include "common/program/program_state.h"
#include "common/program/scoped_install.h"
#include "common/ui/ui_resources.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

namespace {

// Fields are read with at most this many characters.
constexpr int kFieldLength = 80;

// A longer entry is cut, not refused: of 81 characters the last is dropped.
std::string Field(HWND dialog, int id) {
  return GetDlgItemTextBytes(dialog, id).substr(0, kFieldLength);
}

// The copy templates differ in their controls, so an id the dialog lacks is passed over.
void Enable(HWND dialog, int id, bool enable) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, enable);
}

// Single copy and move share the default template, just as they share a case in WM_INITDIALOG.
const char* CopyTemplate(int command) {
  switch (command) {
    case kCommandCopyLine:
      return "COPYLINE";
    case kCommandCopyArc:
      return "COPYARC";
    case kCommandCopyGrid:
      return "COPYGRID";
    default:
      return "COPYSINGLE";
  }
}

// A dialog that remembers where the user put it, for the program's run.
struct RememberedPlace {
  // Screen coordinates from GetWindowRect, usable only once moved is true; the initial zeros would
  // give a window without size.
  RECT rect{};
  bool moved = false;
};

void OpenAt(HWND dialog, const RememberedPlace& place) {
  if (place.moved) {
    MoveWindow(dialog, place.rect.left, place.rect.top, place.rect.right - place.rect.left,
               place.rect.bottom - place.rect.top, true);
  } else {
    CenterWindow(dialog, 0);
  }
}

RememberedPlace& TextDialogPlace() { return ProgramMember<RememberedPlace>(); }

struct TextDialogBuffer {
  // Not owned: this is the caller's string, set for the length of the modal call in RunTextDialog.
  std::string* buffer = nullptr;
};

std::string*& TextBuffer() { return ProgramMember<TextDialogBuffer>().buffer; }

constexpr int kTextField = 185;

// Set when OK ended the value entry: the relative result -1 is also what a
// dialog that could not be made returns.
struct ValueEntryOutcome {
  bool accepted = false;
};

bool& ValueEntryAccepted() { return ProgramMember<ValueEntryOutcome>().accepted; }

}  // namespace

LRESULT CopyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      int command = static_cast<int>(lParam);
      CopyDialogFields f = OpenCopyDialog(command);
      const CopySettings& s = GetCopySettings();
      CenterWindow(dialog, 0);
      switch (command) {
        case kCommandCopySingle:
        case kCommandMove:
          SetDlgItemText(dialog, kControlScale, f.scale.c_str());
          SetDlgItemText(dialog, kControlRotation, f.rotation.c_str());
          // The staged values are themselves control ids, and CheckRadioButton clears the other
          // buttons in the id range, so the ids of each group must stay consecutive.
          CheckRadioButton(dialog, kMirrorNone, kMirrorLine, s.stagedMirror);
          CheckRadioButton(dialog, kRotateThenMirror, kMirrorThenRotate, s.stagedOrder);
          Enable(dialog, kControlScale, f.scaleEnabled);
          break;
        case kCommandCopyLine:
          SetDlgItemText(dialog, kControlQuantity1, f.quantity1.c_str());
          break;
        case kCommandCopyArc:
          SetDlgItemText(dialog, kControlQuantity1, f.quantity1.c_str());
          SetDlgItemText(dialog, kControlRotation, f.rotation.c_str());
          SetChecked(dialog, kControlRotateEntities, f.rotateCopies);
          break;
        case kCommandCopyGrid:
          SetDlgItemText(dialog, kControlQuantity1, f.quantity1.c_str());
          SetDlgItemText(dialog, kControlQuantity2, f.quantity2.c_str());
          break;
        default:
          break;
      }
      // kMirrorNone stays enabled, so the group keeps one choice.
      if (!f.mirrorsEnabled) {
        for (int id : {kMirrorX, kMirrorY, kMirrorLine}) Enable(dialog, id, false);
      }
      return 1;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      CopySettings& s = GetCopySettings();
      // Radio clicks are passed on at once, which is why the OK branch reads only the text fields
      // and the check box.
      if (id >= kMirrorNone && id <= kMirrorLine) {
        ClickCopyDialogRadio(id);
        CheckRadioButton(dialog, kMirrorNone, kMirrorLine, id);
      } else if ((id == kRotateThenMirror || id == kMirrorThenRotate) &&
                 (s.command == kCommandCopySingle || s.command == kCommandMove)) {
        ClickCopyDialogRadio(id);
        CheckRadioButton(dialog, kRotateThenMirror, kMirrorThenRotate, id);
      } else if (id == IDOK) {
        // All four fields are read whatever the command, even those WM_INITDIALOG did not fill;
        // the command goes along to ApplyCopyDialog.
        CopyDialogFields f;
        f.scale = Field(dialog, kControlScale);
        f.rotation = Field(dialog, kControlRotation);
        f.quantity1 = Field(dialog, kControlQuantity1);
        f.quantity2 = Field(dialog, kControlQuantity2);
        f.rotateCopies = s.command == kCommandCopyArc &&
                         IsChecked(dialog, kControlRotateEntities);
        ApplyCopyDialog(s.command, f);
        EndDialog(dialog, 1);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

// A dialog that could not be made gives -1, which becomes 0 here and so looks like Cancel to the
// caller.
int RunCopyDialog(HWND owner, int command) {
  std::intptr_t result = DialogBoxFromLibrary(CopyTemplate(command), owner, CopyDialogProc, command);
  return result == 1 ? 1 : 0;
}

LRESULT TextDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      int command = static_cast<int>(lParam);
      SetWindowText(dialog, GetResString(static_cast<unsigned>(TextDialogTitle(command))));
      OpenAt(dialog, TextDialogPlace());
      std::string* buffer = TextBuffer();
      SetDlgItemText(dialog, kTextField, buffer != nullptr ? buffer->c_str() : "");
      HWND field = GetDlgItem(dialog, kTextField);
      SendMessage(field, EM_SETSEL, 0, -1);
      SetFocus(field);
      // Zero tells Windows that the focus is already set; a nonzero result would move it to the
      // default control.
      return 0;
    }
    // Windows also sends this when code moves the dialog, so the placing done in WM_INITDIALOG can
    // be recorded too.
    case WM_MOVE: {
      RememberedPlace& place = TextDialogPlace();
      if (GetWindowRect(dialog, &place.rect)) place.moved = true;
      return 0;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (id == IDOK) {
        // The text is not cut to kFieldLength here, unlike the fields of the other two dialogs.
        if (std::string* buffer = TextBuffer()) {
          *buffer = ReadTextDialogField(GetDlgItemTextBytes(dialog, kTextField));
        }
        EndDialog(dialog, 1);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int RunTextDialog(HWND owner, int command, std::string& buffer) {
  std::intptr_t result = 0;
  {
    // The slot must be filled before the dialog is made, because WM_INITDIALOG reads it inside the
    // call below.
    ScopedValue<std::string*> slot(TextBuffer(), &buffer);
    result = DialogBoxFromLibrary("ADDTEXT", owner, TextDialogProc, command);
  }
  return result == 1 ? 1 : 0;
}

LRESULT ValueEntryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ValueEntryState& state = GetValueEntryState();
  switch (message) {
    case WM_INITDIALOG: {
      ValueEntryView view = OpenValueEntry(static_cast<int>(lParam));
      SetWindowText(dialog, GetResString(static_cast<unsigned>(view.titleId)));
      Enable(dialog, kRadioAbsolute, view.absoluteEnabled);
      if (view.atRememberedRect) {
        // Left, top, right, bottom, the order WM_MOVE stores: 200, 150, 500, 270 gives a window
        // 300 wide and 120 high.
        const std::int32_t* r = state.windowRect;
        MoveWindow(dialog, r[0], r[1], r[2] - r[0], r[3] - r[1], true);
      } else {
        CenterWindow(dialog, 0);
      }
      CheckRadioButton(dialog, kRadioAbsolute, kRadioRelative, view.checkedRadio);
      HWND field = GetDlgItem(dialog, kControlValueField);
      SetDlgItemText(dialog, kControlValueField, view.field.c_str());
      if (view.selectAll) {
        SendMessage(field, EM_SETSEL, 0, -1);
      } else {
        // Setting the text leaves the caret at the start; the right arrow moves it one place,
        // behind a single prefilled character, so typing continues after it.
        SendMessage(field, WM_KEYDOWN, VK_RIGHT, 0);
      }
      SetFocus(field);
      return 0;
    }
    case WM_MOVE: {
      RECT rect{};
      if (GetWindowRect(dialog, &rect)) {
        const std::int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
        MoveValueEntry(r);
      }
      return 0;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (id == kRadioAbsolute || id == kRadioRelative) {
        ClickValueEntryRadio(id);
        // The click took the focus; giving it back lets the user go on typing the value.
        SetFocus(GetDlgItem(dialog, kControlValueField));
      } else if (id == IDOK) {
        int result = AcceptValueEntry(Field(dialog, kControlValueField));
        // Must be recorded for this run before RunValueEntryDialog looks at the result; a result
        // of 0 still closes the dialog and counts as not accepted.
        ValueEntryAccepted() = result != 0;
        EndDialog(dialog, result);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int RunValueEntryDialog(HWND owner, int command) {
  // The flag outlives a run, so one left true by an earlier entry would make a failed dialog pass
  // for a relative value.
  ValueEntryAccepted() = false;
  std::intptr_t result = DialogBoxFromLibrary("DIMEN", owner, ValueEntryDialogProc, command);
  // OK with a relative value gives -1 with the flag set and returns -1; a dialog that could not be
  // made gives -1 with the flag clear and returns 0.
  if (result == -1 && !ValueEntryAccepted()) return 0;
  return result == 1 || result == -1 ? static_cast<int>(result) : 0;
}

}  // namespace korv
