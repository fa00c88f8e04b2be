/*
 * Edits a design's dimension style in a dialog and flips the switch that shows or hides
 * dimensions. DimensionOptionsCommand puts the design into per-program dialog state, where the
 * dialog procedure finds it to fill the fields and, on OK, to write them back. Only after an OK
 * does the command measure the text boxes again and post a refresh. The same state holds the
 * window rectangle, so a reopened dialog returns to its last place.
 */
#include "common/annot/annot_dialogs.h"

#include "common/annot/dimensions.h"
#include "common/annot_core/anchors.h"
#include "common/annot_core/frame_services.h"
#include "common/model/design_database.h"
#include "common/program/program_state.h"
#include "common/program/scoped_install.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

namespace {

constexpr int kTextSizeField = 249;
constexpr int kArrowSizeField = 243;
constexpr int kArrowAngleField = 244;
constexpr int kLeaderOffsetField = 245;
constexpr int kLeaderExtensionField = 248;
constexpr int kDecimalPlacesField = 253;

struct OptionsDialogState {
  // Set by DimensionOptionsCommand while the dialog runs. When it is null the dialog still opens
  // and closes, but loads and applies nothing.
  DesignDatabase* design = nullptr;
  RECT rect{};
  // Set by any WM_MOVE whose rectangle could be read, not just by a drag; until then the dialog is
  // centred.
  bool moved = false;
};

OptionsDialogState& Options() { return ProgramMember<OptionsDialogState>(); }

std::string Field(HWND dialog, int id) { return GetDlgItemTextBytes(dialog, id).substr(0, 80); }

}  // namespace

LRESULT DimensionOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  OptionsDialogState& state = Options();
  switch (message) {
    case WM_INITDIALOG: {
      if (state.moved) {
        // MoveWindow takes a width and height, so they come from the edges: left 100 and right 420
        // give 320.
        MoveWindow(dialog, state.rect.left, state.rect.top, state.rect.right - state.rect.left,
                   state.rect.bottom - state.rect.top, true);
      } else {
        CenterWindow(dialog, 0);
      }
      if (state.design != nullptr) {
        DimensionOptionsText text = LoadDimensionOptions(*state.design);
        SetDlgItemText(dialog, kTextSizeField, text.textSize.c_str());
        SetDlgItemText(dialog, kArrowSizeField, text.arrowSize.c_str());
        SetDlgItemText(dialog, kArrowAngleField, text.arrowAngle.c_str());
        SetDlgItemText(dialog, kLeaderOffsetField, text.leaderOffset.c_str());
        SetDlgItemText(dialog, kLeaderExtensionField, text.leaderExtension.c_str());
        SetDlgItemText(dialog, kDecimalPlacesField, text.decimalPlaces.c_str());
      }
      HWND field = GetDlgItem(dialog, kTextSizeField);
      SendMessage(field, EM_SETSEL, 0, -1);
      SetFocus(field);
      // Zero tells the dialog manager that the focus has been set here; a nonzero result would let
      // it choose the control itself.
      return 0;
    }
    case WM_MOVE:
      if (GetWindowRect(dialog, &state.rect)) state.moved = true;
      return 0;
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (id == IDOK) {
        if (state.design != nullptr) {
          DimensionOptionsText text;
          text.textSize = Field(dialog, kTextSizeField);
          text.arrowSize = Field(dialog, kArrowSizeField);
          text.arrowAngle = Field(dialog, kArrowAngleField);
          text.leaderOffset = Field(dialog, kLeaderOffsetField);
          text.leaderExtension = Field(dialog, kLeaderExtensionField);
          text.decimalPlaces = Field(dialog, kDecimalPlacesField);
          // The texts go over unchecked; limits and number parsing belong to
          // ApplyDimensionOptions.
          ApplyDimensionOptions(*state.design, text);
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

int DimensionOptionsCommand(HWND mainWindow, DesignDatabase& design) {
  std::intptr_t result = 0;
  {
    // The inner block confines the design pointer to the dialog's run.
    ScopedValue<DesignDatabase*> open(Options().design, &design);
    result = DialogBoxFromLibrary("DIMOPTS", mainWindow, DimensionOptionsDialogProc, 0);
  }
  if (result != 1) return 0;
  // Text size and decimal places change the extent of each text, so the boxes must be measured
  // before the redraw.
  RefreshDimensions(design);
  PostMessage(mainWindow, WM_COMMAND, kCommandRefresh, 0);
  return 1;
}

void ToggleDimensionMenu(HWND mainWindow) {
  bool show = ToggleShowDimensions();
  HMENU bar = GetMenu(mainWindow);
  int position = Frame().settings.nestingProgram ? 4 : 8;
  // Without a menu bar or pop-up only the check mark is skipped; the switch has already flipped
  // and the refresh still goes out.
  if (HMENU popup = bar != nullptr ? GetSubMenu(bar, position) : nullptr) {
    CheckMenuCommand(popup, kCommandShowDimensions, show);
  }
  SendMessage(mainWindow, WM_COMMAND, kCommandRefresh, 0);
}

}  // namespace korv
