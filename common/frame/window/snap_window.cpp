/*
 * Joins the snap code to the main window: menu marks, cursors, tolerance and the dialog for typed
 * points. SelectSnapMode records a new mode with its predecessor, then either sets the cursor or
 * posts a click that makes the running command ask for keyboard entry. HandleTypedCoordinate
 * leaves a typed character in the shared coordinate state and sends the keyboard command;
 * CoordDialogProc takes it as the start of the first field. The same state keeps the dialog's
 * choices, values and position from one opening to the next.
 */
#include "common/frame/window/snap_window.h"

#include <cstring>

#include "common/frame/pick/pick.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

namespace {

// Passed to CoordDialogProc through lParam. It owns neither pointer; both have to outlive the
// modal dialog.
struct CoordRequest {
  DesignDatabase* doc;
  Point* point;
};

bool IsKeyboardOrPickMode(int mode) {
  return mode == kSnapKeyboard || mode == kSnapPickElement || mode == kSnapAngleReference;
}

// For these commands keyboard mode just sets the cursor; SelectSnapMode posts no click to them.
bool IsViewCommand(int command) {
  return command == kCommandZoomIn || command == kCommandZoomOut || command == kCommandTranslate;
}

// The labels depend on the coordinate system and on the absolute or relative choice of the fields,
// so this has to run after each change to one of them.
void Relabel(HWND dialog) {
  const CoordinateEntryState& st = Snaps().coord;
  SetDlgItemText(dialog, kCoordLabel1, CoordinateFieldLabel(1, st));
  SetDlgItemText(dialog, kCoordLabel2, CoordinateFieldLabel(2, st));
}

// A relative field chosen at the command's first step starts at "0".
void ZeroIfEmpty(HWND dialog, int field) {
  // At later steps an empty field is left empty.
  if (Interaction().commandStep != 0) return;
  if (GetDlgItemTextBytes(dialog, field).empty()) SetDlgItemText(dialog, field, "0");
}

void SaveRect(HWND dialog) {
  RECT r;
  // If the rectangle cannot be read, the last one saved stays in use.
  if (!GetWindowRect(dialog, &r)) return;
  CoordinateEntryState& st = Snaps().coord;
  st.rect[0] = r.left;
  st.rect[1] = r.top;
  st.rect[2] = r.right;
  st.rect[3] = r.bottom;
  st.rectSaved = true;
}

HCURSOR Library(UiCursor which) {
  HCURSOR c = UiResources().cursors[which];
  return c;
}

HCURSOR Arrow() {
  return UiResources().arrowCursor != nullptr ? UiResources().arrowCursor : LoadCursor(nullptr, IDC_ARROW);
}

HCURSOR BySnapMode(int mode) {
  switch (mode) {
    case kSnapSearch:
      return Library(kCursorCross);
    case kSnapIntersect:
      return Library(kCursorX);
    case kSnapCentre:
      return Library(kCursorCentre);
    case kSnapBisect:
      return Library(kCursorMidpoint);
    case kSnapEndpoint:
      return Library(kCursorEndPoint);
    case kSnapFreehand:
      return Library(kCursorFree);
    case kSnapQuadrant:
      return Library(kCursorQuad);
    default:
      return Arrow();
  }
}

}  // namespace

double WindowSnapServices::Tolerance() {
  // Done before the tolerance is computed, as in QueryEntity. The tolerance depends on the view's
  // scale, so it is worked out anew for each call and not kept.
  SyncPickEnvironment();
  return PickTolerance(ProgramConfiguration().user.GravityField, View().scale);
}
int WindowSnapServices::CurrentCommand() { return Interaction().currentCommand; }
int WindowSnapServices::CommandStep() { return Interaction().commandStep; }
void WindowSnapServices::ShowError(int id) { korv::ShowError(static_cast<unsigned short>(id)); }
void WindowSnapServices::ShowPrompt(int id) { korv::ShowPrompt(static_cast<unsigned>(id)); }
void WindowSnapServices::Beep() { MessageBeep(MB_BEEP_DEFAULT); }
void WindowSnapServices::SendCommand(int command) {
  // Sent, not posted: the window has handled the command by the time this returns.
  if (Interaction().mainWindow != nullptr) SendMessage(Interaction().mainWindow, WM_COMMAND, command, 0);
}

namespace {

// The drawing under a dialog that asks for a point is painted again from the
// document when the dialog closes, without the rubber band drawn there; the
// band's next inverting draw would then put it back as a line of its own.
// So the band is taken off while the dialog is up and put back after.
class BandOffDuringDialog {
 public:
  BandOffDuringDialog() { RestoreRubberBand(0, 0); }
  ~BandOffDuringDialog() { RestoreRubberBand(1, 0); }
  // A copy would put the band back a second time, and an inverting draw done twice takes the band
  // off again.
  BandOffDuringDialog(const BandOffDuringDialog&) = delete;
  BandOffDuringDialog& operator=(const BandOffDuringDialog&) = delete;
};

}  // namespace

int WindowSnapServices::RunCoordinateDialog(DesignDatabase& doc, Point& p) {
  BandOffDuringDialog bandOff;
  // The request lives on the stack, which is enough because the dialog is modal and ends before
  // this method returns.
  CoordRequest request{&doc, &p};
  std::intptr_t result = DialogBoxFromLibrary("COORD", Interaction().mainWindow, CoordDialogProc,
                                              reinterpret_cast<LPARAM>(&request));
  // A dialog that could not be opened gives some value other than 1 and so counts like a cancelled
  // one.
  return result == 1 ? 1 : 0;
}

bool WindowSnapServices::RunDimensionEntry(int command, double& value, bool& relative) {
  BandOffDuringDialog bandOff;
  return Hooks().RunDimensionEntry(command, value, relative);
}

void SelectSnapMode(int mode) {
  SnapState& st = Snaps();
  HMENU floating = UiResources().floatingMenu;
  // While an element or a reference angle is being picked, the menu's snap entries are greyed and
  // cannot be chosen.
  const bool grey = mode == kSnapPickElement || mode == kSnapAngleReference;
  if (floating != nullptr) {
    for (int entry : {kSnapSearch, kSnapIntersect, kSnapKeyboard, kSnapCentre, kSnapBisect, kSnapEndpoint,
                      kSnapFreehand, kSnapQuadrant}) {
      // The mode constants double as the menu's command identifiers, so a mode's value must match
      // its menu entry.
      EnableMenuItem(floating, static_cast<UINT>(entry), MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
    }
  }
  // Choosing the current mode again must not overwrite the previous one: search, endpoint,
  // endpoint leaves search as the previous mode.
  if (mode != st.snapMode) {
    st.previousSnapMode = st.snapMode;
    if (floating != nullptr) {
      CheckMenuItem(floating, static_cast<UINT>(st.snapMode), MF_BYCOMMAND | MF_UNCHECKED);
      CheckMenuItem(floating, static_cast<UINT>(mode), MF_BYCOMMAND | MF_CHECKED);
    }
    st.snapMode = mode;
  }
  const int command = Interaction().currentCommand;
  HWND main = Interaction().mainWindow;
  if (mode == kSnapKeyboard) {
    // With no command, or with a view command, there is no point to ask for, so just the cursor
    // follows.
    if (command == 0 || IsViewCommand(command)) {
      SetModeCursor(command);
    } else if (main != nullptr) {
      // The running command opens the keyboard entry without a click.
      POINT cursor;
      GetCursorPos(&cursor);
      ScreenToClient(main, &cursor);
      // Posted, so the click is handled after this function has returned and the new mode is in
      // place. The cursor position is turned into client coordinates first, as the message
      // requires.
      PostMessage(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<unsigned>(cursor.x),
                                                                static_cast<unsigned>(cursor.y)));
    }
    // The cursor is left as it is here; the posted click carries on from this point.
    return;
  }
  if (mode == kSnapAngleReference) {
    if (main != nullptr) EraseRubberBand(main);
    // The mode's value serves as the prompt's identifier too.
    ShowPrompt(kSnapAngleReference);
  }
  SetModeCursor(command);
}

void PrepareActivePointCommand() {
  SnapState& st = Snaps();
  // A mode such as endpoint or centre is kept for the new command; a keyboard or pick mode gives
  // way to search.
  if (!IsKeyboardOrPickMode(st.snapMode)) return;
  if (IsKeyboardOrPickMode(st.previousSnapMode)) st.previousSnapMode = kSnapSearch;
  SelectSnapMode(kSnapSearch);
}

bool HandleTypedCoordinate(char c) {
  // Digits, minus and point can start a number. For other characters false is returned and nothing
  // has changed, so the caller can treat the key in its own way.
  if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
  ShowError(0);
  // Stored before the command is sent, because the dialog reads it while it is being set up.
  Snaps().coord.pendingChar = c;
  if (Interaction().mainWindow != nullptr) SendMessage(Interaction().mainWindow, WM_COMMAND, kSnapKeyboard, 0);
  return true;
}

// Picks the cursor from the command first, then for some commands from the step, and falls back on
// the snap mode. A null result is meaningful: SetCursor then removes the cursor from the screen.
HCURSOR ModeCursorFor(int command, int step, int snapMode) {
  switch (command) {
    case 0:
    case kCommandPickPitch:
    case kCommandProfileBreak:
    case kCommandOffsetProfile:
    case kCommandChangeText:
    case kCommandName:
    case kCommandFill:
      return Arrow();
    case kCommandEditIcm:
      return Library(kCursorPathEditIcm);
    case kCommandDrag:
      // The cursor is hidden during a drag unless ortho mode is on, which shows the arrow.
      return OrthoMode() != 0 ? Arrow() : nullptr;
    case kCommandZoomIn:
    case kCommandZoomOut:
    case kCommandTranslate:
      return Library(kCursorZoom);
    case kCommandPostProcess:
      return UiResources().waitCursor != nullptr ? UiResources().waitCursor : LoadCursor(nullptr, IDC_WAIT);
    case kCommandPrintArea:
      return nullptr;
    case kCommandPlaceEntity:
    case kCommandEditSet:
      return Library(kCursorEditProps);
    case kCommandQueryEntity:
      return Library(kCursorQuery);
    case kCommandDimensionLine:
      // Steps 0 and 1 show the snap mode's cursor; at step 2 there is none.
      return step == 2 ? nullptr : BySnapMode(snapMode);
    case kCommandDimensionRadius:
    case kCommandDimensionDiameter:
      return step == 1 ? nullptr : Arrow();
    case kCommandDimensionAngle:
      return step == 2 ? nullptr : Arrow();
    case kCommandSetIncludeExclude:
      return Library(kCursorSetInOut);
    case kCommandProfileNew:
      return Library(kCursorProfile);
    case kCommandPickPrecut:
      return Library(kCursorPrecut);
    case kCommandComponentMajor:
    case kCommandComponentMinor:
    case kCommandLineMarking:
    case kCommandHoleSet:
      return Library(kCursorComponent);
    case kCommandChangeCuttingOrder:
      return Library(kCursorReorder);
    case kCommandCuttingDirection:
      return Library(kCursorPathDirection);
    case kCommandRapidFeed:
      return Library(kCursorPathRapidFeed);
    case kCommandLeadIn:
      return Library(kCursorCross);
    default:
      // A command without a case of its own shows the snap mode's cursor, so a new command needs
      // an entry above only if it wants a different one.
      return BySnapMode(snapMode);
  }
}

void SetModeCursor(int command) {
  SetCursor(ModeCursorFor(command, Interaction().commandStep, Snaps().snapMode));
}

LRESULT CoordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  CoordinateEntryState& st = Snaps().coord;
  switch (message) {
    case WM_INITDIALOG: {
      // The request is kept with the window because lParam brings it in this message alone; IDOK
      // fetches it from here.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      if (st.rectSaved) {
        MoveWindow(dialog, st.rect[0], st.rect[1], st.rect[2] - st.rect[0], st.rect[3] - st.rect[1], true);
      } else {
        CenterWindow(dialog, 0);
      }
      // CheckRadioButton clears the whole range of identifiers between the first two and sets the
      // third, so each group's identifiers must be consecutive and the stored choice must lie
      // within them.
      CheckRadioButton(dialog, kCoordXY, kCoordYDistAngle, st.system);
      CheckRadioButton(dialog, kField1Absolute, kField1Relative, st.field1);
      CheckRadioButton(dialog, kField2Absolute, kField2Relative, st.field2);
      Relabel(dialog);
      if (st.pendingChar != 0) {
        char text[2] = {st.pendingChar, '\0'};
        SetDlgItemText(dialog, kCoordField1, text);
        // The caret goes behind the character: after a typed 5, the next key 2 gives 52 instead of
        // replacing the 5.
        SendDlgItemMessage(dialog, kCoordField1, EM_SETSEL, 1, 1);
        // Used up here, so that the next opening does not start with the same character.
        st.pendingChar = 0;
      } else if (st.field1 == kField1Relative && st.field2 == kField2Relative && Interaction().commandStep == 0) {
        SetDlgItemText(dialog, kCoordField1, "0");
        SetDlgItemText(dialog, kCoordField2, "0");
        // The whole field is selected, so typing replaces the zero, while pressing OK at once
        // enters an offset of 0, 0.
        SendDlgItemMessage(dialog, kCoordField1, EM_SETSEL, 0, static_cast<LPARAM>(-1));
      }
      SetFocus(GetDlgItem(dialog, kCoordField1));
      // The focus was set by hand; returning nonzero would let Windows move it to its own default
      // control.
      return 0;
    }
    case WM_MOVE:
      // Saved on each move, so the position is kept however the dialog ends.
      SaveRect(dialog);
      return 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      switch (id) {
        case kCoordAbsButton:
          st.field1 = kField1Absolute;
          st.field2 = kField2Absolute;
          CheckRadioButton(dialog, kField1Absolute, kField1Relative, st.field1);
          CheckRadioButton(dialog, kField2Absolute, kField2Relative, st.field2);
          Relabel(dialog);
          return 1;
        case kCoordRelButton:
          st.field1 = kField1Relative;
          st.field2 = kField2Relative;
          CheckRadioButton(dialog, kField1Absolute, kField1Relative, st.field1);
          CheckRadioButton(dialog, kField2Absolute, kField2Relative, st.field2);
          // Called after the choice is stored; it fills a field that is empty and leaves typed
          // text alone.
          ZeroIfEmpty(dialog, kCoordField1);
          ZeroIfEmpty(dialog, kCoordField2);
          Relabel(dialog);
          return 1;
        case kField1Absolute:
        case kField1Relative:
          st.field1 = id;
          if (id == kField1Relative) ZeroIfEmpty(dialog, kCoordField1);
          Relabel(dialog);
          return 1;
        case kField2Absolute:
        case kField2Relative:
          st.field2 = id;
          if (id == kField2Relative) ZeroIfEmpty(dialog, kCoordField2);
          Relabel(dialog);
          return 1;
        case kCoordXY:
        case kCoordMagAngle:
        case kCoordXDistAngle:
        case kCoordYDistAngle:
          st.system = id;
          CheckRadioButton(dialog, kCoordXY, kCoordYDistAngle, id);
          Relabel(dialog);
          // The user can go on typing in the first field right after choosing a system.
          SetFocus(GetDlgItem(dialog, kCoordField1));
          return 1;
        case IDOK: {
          // Room for 80 characters and the ending zero; GetDlgItemText cuts longer input to fit.
          char first[81] = {};
          char second[81] = {};
          GetDlgItemText(dialog, kCoordField1, first, sizeof first);
          GetDlgItemText(dialog, kCoordField2, second, sizeof second);
          if (first[0] != '\0' && second[0] != '\0') {
            st.value1 = StrToDoubleC(first);
            st.value2 = StrToDoubleC(second);
            auto* request = reinterpret_cast<CoordRequest*>(GetWindowLongPtr(dialog, DWLP_USER));
            int result = 0;
            if (request != nullptr) {
              // The first active element goes along as the reference for the computation.
              const Element* reference = GetFirstActive(*request->doc, 0);
              result = ComputeEnteredPoint(*request->doc, *request->point, reference, st.value1, st.value2,
                                           st.system);
            }
            // A point that could not be computed ends the dialog with 0, which RunCoordinateDialog
            // reports just as it does a cancel.
            EndDialog(dialog, result == 1 ? 1 : 0);
          } else if (second[0] == '\0') {
            // An empty second field keeps the dialog open and gets the focus. With 5 and nothing
            // the user is asked for the second value; with nothing and 5 the branch below closes
            // the dialog with 0.
            SetFocus(GetDlgItem(dialog, kCoordField2));
          } else {
            EndDialog(dialog, 0);
          }
          return 1;
        }
        case IDCANCEL:
          // The stored values stay those of the last OK, but changed choices of system and fields
          // are kept, since they were stored when clicked.
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

}  // namespace korv
