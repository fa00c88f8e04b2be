/*
 * Runs the nest options and display options dialogs. Opening one fills its controls from the user
 * settings, the display switches and the open nest's header, and OK reads them back, while Cancel
 * and closing leave those settings alone. Dialog places and the typed arrow texts live in one
 * program-wide state that outlasts each dialog. Changes to the drawing's display raise a refresh
 * flag, which TakeDisplayChanged hands over once.
 */
#include "nest/shell/nest_options.h"

#include <cmath>
#include <string>

#include "common/profile/dialog_place.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "nest/model/nest_display.h"
#include "nest/model/nest_model.h"
#include "nest/shell/nest_shell.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// What the two dialogs keep while the program runs.
struct OptionsDialogState {
  // Each place is opened when its dialog starts and must be left on every way out, before
  // EndDialog.
  DialogPlace nestPlace;
  DialogPlace displayPlace;
  bool arrowsTyped = false;  // the arrow fields keep what was last typed
  // The arrow fields are kept as text and turned into numbers only on OK. Text typed before a
  // Cancel therefore shows again at the next opening, though the settings have not changed.
  std::string arrowSizeText;
  std::string arrowAngleText;
  int arrowChoice = kOptAllElements;  // while the dialog is open
  // The count shown for the Up To choice, with 0 standing for none.
  int places = 0;
};
OptionsDialogState& State() { return ProgramMember<OptionsDialogState>(); }

UserSettings& User() { return ProgramConfiguration().user; }

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

void FocusAll(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  SetFocus(field);
  // Selecting from 0 to -1 marks the whole text, so that typing replaces it.
  SendMessage(field, EM_SETSEL, 0, -1);
}

// Empty or unreadable text counts as 0, so callers must check the range themselves. The number is
// read by C rules, with a decimal point whatever the system's locale.
double Number(HWND dialog, int id) { return ParseDoubleC(GetDlgItemTextBytes(dialog, id)).value_or(0.0); }

void ShowPlaces(HWND dialog, int places) {
  SetDlgItemText(dialog, kOptPlaces, places == 0 ? "" : FormatC("%d", places).c_str());
}

void EnablePlaces(HWND dialog, bool enable) {
  Enable(dialog, kOptPlaces, enable);
  Enable(dialog, kOptPlacesScroll, enable);
}

void InitNestOptions(HWND dialog) {
  OptionsDialogState& state = State();
  state.nestPlace.Open(dialog);
  const DisplaySwitches& s = Switches();
  // The choice must be set before EnableDirectionControls runs below, which reads it to decide on
  // the places field.
  state.arrowChoice = ArrowChoiceId(s.arrowPlacement);
  state.places = s.arrowPlaces;
  CheckRadioButton(dialog, kOptFirstElement, kOptUpTo, state.arrowChoice);
  CheckRadioButton(dialog, kOptArrowAtStart, kOptArrowAtEnd, ArrowHeadId(s.arrowHead));
  SetChecked(dialog, kOptShowRapids, s.showRapids);
  SetChecked(dialog, kOptShowOrder, s.showCuttingOrder);
  SetChecked(dialog, kOptShowDirection, s.showCuttingDirection);
  EnableDirectionControls(dialog, s.showCuttingDirection);
  // Only the first opening in a run of the program takes the arrow values from the settings. Later
  // ones show the kept text.
  if (!state.arrowsTyped) {
    state.arrowSizeText = FormatC("%g", User().Directions.ArrowSize);
    state.arrowAngleText = FormatC("%g", User().Directions.ArrowAngle);
    state.arrowsTyped = true;
  }
  SetDlgItemText(dialog, kOptArrowSize, state.arrowSizeText.c_str());
  SetDlgItemText(dialog, kOptArrowAngle, state.arrowAngleText.c_str());
  SetDlgItemText(dialog, kOptClearance, FormatC("%g", User().Nest.Clearance).c_str());
  ShowPlaces(dialog, state.places);
  const Element* header = OpenNestHeader();
  const bool allowKerf = User().Nest.AllowKerfProg;
  Enable(dialog, kOptAddKerf, allowKerf);
  // Without an open nest there is no header to read, so these controls keep their initial
  // contents.
  if (header != nullptr) {
    if (allowKerf) SetChecked(dialog, kOptAddKerf, header->nest.kerfProgrammed == 1);
    SetDlgItemText(dialog, kOptNozzle, FormatC("%g", header->nest.kerf).c_str());
    SetChecked(dialog, kOptDynamicCheck, header->nest.autoClearanceCheck == 1);
  }
  Enable(dialog, kOptNozzle, true);
  FocusAll(dialog, kOptClearance);
}

// Checks the clearance and nozzle before storing anything. A rejected value leaves the dialog open
// with the field selected and the settings untouched.
void AcceptNestOptions(HWND dialog) {
  OptionsDialogState& state = State();
  const bool allowKerf = User().Nest.AllowKerfProg;
  const double nozzle = allowKerf ? Number(dialog, kOptNozzle) : 0.0;
  const double clearance = Number(dialog, kOptClearance);
  if (clearance < 0) {
    MessageBox(dialog, kClearanceBelowZeroText, kNestOptionErrorCaption, MB_OK | MB_ICONEXCLAMATION);
    FocusAll(dialog, kOptClearance);
    return;
  }
  const bool addKerf = allowKerf && IsChecked(dialog, kOptAddKerf);
  // The nozzle is checked only when kerf is to be added, and must then lie between 0 and the
  // clearance. With a clearance of 5, a nozzle of 5 passes and 6 is refused.
  if (addKerf && (nozzle < 0 || clearance < nozzle)) {
    MessageBox(dialog, nozzle < 0 ? kNozzleBelowZeroText : kNozzleAboveClearanceText, kNestOptionErrorCaption,
               MB_OK | MB_ICONEXCLAMATION);
    FocusAll(dialog, kOptNozzle);
    return;
  }
  Element* header = OpenNestHeader();
  if (header != nullptr) {
    NestData& n = header->nest;
    if (allowKerf) {
      const std::uint8_t kerf = addKerf ? 1 : 0;
      // The document is marked as modified only if a value differs, so pressing OK without a
      // change does not by itself mark it.
      if (kerf != n.kerfProgrammed || nozzle != n.kerf) CurrentDocument().modified = 1;
      n.kerfProgrammed = kerf;
      n.kerf = nozzle;
    }
    const std::uint8_t check = IsChecked(dialog, kOptDynamicCheck) ? 1 : 0;
    if (check != n.autoClearanceCheck) CurrentDocument().modified = 1;
    n.autoClearanceCheck = check;
  }
  // The clearance goes to both the user settings and the document's program, which must agree.
  // This happens even when no nest is open.
  User().Nest.Clearance = clearance;
  CurrentDocument().program->clearance = clearance;

  int choice = state.arrowChoice;
  int places = 0;
  if (choice == kOptUpTo) {
    places = static_cast<int>(Number(dialog, kOptPlaces));
    // A count below the minimum turns the choice into all elements with a count of 0. Fractions
    // are cut off first, so 3.7 is read as 3.
    if (places < kMinPlaces) {
      choice = kOptAllElements;
      places = 0;
    }
  }
  DisplaySwitches& s = Switches();
  const bool rapids = IsChecked(dialog, kOptShowRapids);
  const bool order = IsChecked(dialog, kOptShowOrder);
  const bool direction = IsChecked(dialog, kOptShowDirection);
  // The midpoint stands if none of the three buttons is checked.
  int head = kOptArrowAtMidpoint;
  for (int id : {kOptArrowAtStart, kOptArrowAtMidpoint, kOptArrowAtEnd}) {
    if (IsChecked(dialog, id)) head = id;
  }
  // The comparison has to come before the assignments below, as it needs the old switches.
  if (rapids != s.showRapids || order != s.showCuttingOrder || direction != s.showCuttingDirection ||
      ArrowPlacementOf(choice) != s.arrowPlacement || ArrowHeadPositionOf(head) != s.arrowHead ||
      places != s.arrowPlaces) {
    NestDisplay().refresh = true;
  }
  s.showRapids = rapids;
  s.showCuttingOrder = order;
  s.showCuttingDirection = direction;
  s.arrowPlacement = ArrowPlacementOf(choice);
  s.arrowPlaces = places;
  s.arrowHead = ArrowHeadPositionOf(head);
  // Unreadable text keeps the present setting. The arrow is then built from both values, so it
  // must follow these two lines.
  User().Directions.ArrowSize = ParseDoubleC(state.arrowSizeText).value_or(User().Directions.ArrowSize);
  User().Directions.ArrowAngle = ParseDoubleC(state.arrowAngleText).value_or(User().Directions.ArrowAngle);
  User().DirectionArrow = MakeDirectionArrow(User().Directions.ArrowSize, User().Directions.ArrowAngle);
  state.nestPlace.Leave(dialog);
  EndDialog(dialog, 1);
}

void ChooseArrows(HWND dialog, int id) {
  OptionsDialogState& state = State();
  state.arrowChoice = id;
  if (id == kOptUpTo) {
    EnablePlaces(dialog, true);
    // The count survives a change to another choice, although the field is blanked: after 5 and
    // then All, choosing Up To shows 5 again.
    if (state.places < kMinPlaces) state.places = kMinPlaces;
    ShowPlaces(dialog, state.places);
  } else {
    EnablePlaces(dialog, false);
    SetDlgItemText(dialog, kOptPlaces, "");
  }
}

void ScrollPlaces(HWND dialog, unsigned code) {
  OptionsDialogState& state = State();
  // Starting from the field's text lets a typed number be scrolled further. The count is raised to
  // the minimum if needed, then moves by one within the limits; other scroll codes leave it there.
  int places = static_cast<int>(Number(dialog, kOptPlaces));
  if (places < kMinPlaces) places = kMinPlaces;
  if (code == SB_LINEUP && places < kMaxPlaces) ++places;
  if (code == SB_LINEDOWN && places > kMinPlaces) --places;
  state.places = places;
  ShowPlaces(dialog, places);
}

}  // namespace

void EnableDirectionControls(HWND dialog, bool enable) {
  for (int id : {kOptDirectionGroup, kOptFirstElement, kOptAllElements, kOptUpTo, kOptPlacesLabel, kOptArrowSize,
                 kOptArrowSizeLabel, kOptArrowAngle, kOptArrowAngleLabel, kOptArrowHeadGroup, kOptArrowAtStart,
                 kOptArrowAtMidpoint, kOptArrowAtEnd}) {
    Enable(dialog, id, enable);
  }
  // The places field needs both the direction display and the Up To choice, so enabling the group
  // alone does not open it.
  EnablePlaces(dialog, enable && State().arrowChoice == kOptUpTo);
}

LRESULT NestOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitNestOptions(dialog);
      // Returning 0 tells Windows to keep the focus that InitNestOptions has set.
      return 0;
    case WM_VSCROLL:
      // lParam carries the scroll bar's handle, so messages from another scroll bar change
      // nothing.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kOptPlacesScroll)) {
        ScrollPlaces(dialog, LOWORD(wParam));
      }
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      switch (id) {
        case kOptFirstElement:
        case kOptAllElements:
        case kOptUpTo:
          ChooseArrows(dialog, id);
          break;
        case kOptShowDirection:
          EnableDirectionControls(dialog, IsChecked(dialog, kOptShowDirection));
          break;
        case kOptArrowSize:
          // The text is saved at every change, because AcceptNestOptions reads the arrow values
          // from the state and not from the fields.
          if (HIWORD(wParam) == EN_CHANGE) State().arrowSizeText = GetDlgItemTextBytes(dialog, kOptArrowSize);
          break;
        case kOptArrowAngle:
          if (HIWORD(wParam) == EN_CHANGE) State().arrowAngleText = GetDlgItemTextBytes(dialog, kOptArrowAngle);
          break;
        case IDOK:
          AcceptNestOptions(dialog);
          break;
        case IDCANCEL:
          State().nestPlace.Leave(dialog);
          EndDialog(dialog, 0);
          break;
        default:
          break;
      }
      return 1;
    }
    case WM_CLOSE:
      // Closing the window counts as a cancel: the place is kept and the result is 0.
      State().nestPlace.Leave(dialog);
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

LRESULT DisplayOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  OptionsDialogState& state = State();
  switch (message) {
    case WM_INITDIALOG:
      state.displayPlace.Open(dialog);
      SetChecked(dialog, kOptNameMarking, User().ComponentNameMark);
      SetDlgItemText(dialog, kOptInitialTextSize, FormatC("%d", User().InitTextSize).c_str());
      SetDlgItemText(dialog, kOptCutOrderSize,
                     FormatC("%d", static_cast<int>(Switches().cutOrderTextHeight)).c_str());
      SetChecked(dialog, kOptFullDrag, User().FullDrag);
      FocusAll(dialog, kOptInitialTextSize);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Sizes are whole numbers of at least 1, so an empty field or 0.5 becomes 1.
        const int text = std::max(1, static_cast<int>(Number(dialog, kOptInitialTextSize)));
        const int order = std::max(1, static_cast<int>(Number(dialog, kOptCutOrderSize)));
        // Only a new cutting order size raises the refresh flag. The old height is compared as a
        // whole number, the form in which the field showed it.
        if (order != static_cast<int>(Switches().cutOrderTextHeight)) NestDisplay().refresh = true;
        User().InitTextSize = text;
        Switches().cutOrderTextHeight = order;
        User().FullDrag = IsChecked(dialog, kOptFullDrag);
        User().ComponentNameMark = IsChecked(dialog, kOptNameMarking);
        state.displayPlace.Leave(dialog);
        EndDialog(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        state.displayPlace.Leave(dialog);
        EndDialog(dialog, 0);
      }
      return 1;
    case WM_CLOSE:
      state.displayPlace.Leave(dialog);
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int NestOptionsCommand(HWND window) {
  // Only a dialog closed with OK gives 1; any other result is turned into 0.
  return DialogBoxFromLibrary(kNestOptionsTemplate, window, NestOptionsDlgProc, 0) == 1 ? 1 : 0;
}

int DisplayOptionsCommand(HWND window) {
  return DialogBoxFromLibrary(kDisplayOptionsTemplate, window, DisplayOptionsDlgProc, 0) == 1 ? 1 : 0;
}

// Reading the flag also clears it, so a second call returns false until the flag is raised again.
bool TakeDisplayChanged() {
  const bool changed = NestDisplay().refresh;
  NestDisplay().refresh = false;
  return changed;
}

}  // namespace korv
