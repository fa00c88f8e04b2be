/*
 * Runs the two corner dialogs through one shared procedure that is steered by a layout table. Run
 * fills the program-wide CornerRun before the dialog opens, the procedure reads and updates it as
 * messages arrive, and End records the outcome and closes the dialog. Run then hands the outcome
 * to the corner command. Last sizes, shapes and the application choice are written to
 * CornerCommandState, from which later dialogs start. The layout must be set before the dialog is
 * created, since the procedure ignores messages without one.
 */
#include "common/profile_edit/corner_dialogs.h"

#include <array>
#include <string>

#include "common/profile/dialog_place.h"
#include "common/program/program_state.h"
#include "common/program/scoped_install.h"
#include "common/ui/ui_resources.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/picture_button.h"
#include "platform/win/dialog.h"
#include "common/resource_ids/dialog_ids.h"

namespace korv {

namespace {

namespace ids = kelvane::ids;

// Where each dialog puts its shape buttons: a row of 30 x 30 pixel buttons
// 52 pixels above the top of the Remove button, the first `firstOffset`
// pixels right of its left edge.
struct CornerDialogLayout {
  const char* templateName;
  int firstButton;
  int buttonCount;
  std::array<const char*, 3> pictures;
  int firstOffset;
  int spacing;
};

// With offset 12 and spacing 50 the buttons start 12, 62 and 112 pixels right of the Remove
// button's left edge; the chamfer pair starts at 25 and 90.
constexpr CornerDialogLayout kFilletLayout{"FILLET", kFilletShapeButton, 3, {"FCORNER", "CRELIEF", "RCORNER"}, 12, 50};
constexpr CornerDialogLayout kChamferLayout{"CHAMFER", kChamferShapeButton, 2, {"CHCORNER", "CHTCORNER", nullptr}, 25,
                                            65};
constexpr int kButtonSize = 30;
constexpr int kButtonRise = 52;
constexpr int kButtonStates = 3;
constexpr int kStateUp = 0;
constexpr int kStateDown = 1;
constexpr int kStateUnavailable = 2;

// The dialog being run: one at a time, as both are modal.
struct CornerRun {
  const CornerDialogLayout* layout = nullptr;
  CornerDialogRequest request;
  CornerDialogResult result;
  // Counted from 0 in button order, so it indexes `buttons` and, added to firstButton, gives the
  // control id.
  int shape = 0;
  // Set by End; tells a dialog that was answered from one that never ran.
  bool ended = false;
  std::array<HWND, 3> buttons{};
};

CornerRun& CurrentRun() { return ProgramMember<CornerRun>(); }

struct CornerDialogPlaces {
  DialogPlace fillet;
  DialogPlace chamfer;
};

DialogPlace& PlaceOf(const CornerDialogLayout* layout) {
  CornerDialogPlaces& places = ProgramMember<CornerDialogPlaces>();
  // Told apart by address, so `layout` must point to one of the two constants themselves and not
  // to a copy.
  return layout == &kFilletLayout ? places.fillet : places.chamfer;
}

void ShowShapeStates(const CornerRun& run) {
  // For an existing corner the other shapes are greyed, as its shape cannot be changed here. All
  // buttons are set first and the current one is then pressed over that.
  int others = run.request.existingCorner ? kStateUnavailable : kStateUp;
  for (int i = 0; i < run.layout->buttonCount; ++i) {
    if (run.buttons[i] != nullptr) UpdateButton(run.buttons[i], others);
  }
  if (run.shape >= 0 && run.shape < run.layout->buttonCount && run.buttons[run.shape] != nullptr) {
    UpdateButton(run.buttons[run.shape], kStateDown);
  }
}

void MakeShapeButtons(HWND dialog, CornerRun& run) {
  RECT remove{};
  HWND removeButton = GetDlgItem(dialog, ids::kCornerRemove);
  // Without the Remove button there is nothing to measure from. The handles then stay null, which
  // ShowShapeStates allows for.
  if (removeButton == nullptr || !GetWindowRect(removeButton, &remove)) return;
  POINT corner{remove.left, remove.top};
  // GetWindowRect gives screen coordinates, but a child window is placed in client coordinates.
  ScreenToClient(dialog, &corner);
  const UiResourceSet& set = UiResources();
  for (int i = 0; i < run.layout->buttonCount; ++i) {
    auto faces = set.buttonFaces.find(run.layout->pictures[i]);
    // The pictures are used only when the set holds exactly 6 faces, two for each of the three
    // states; otherwise the button is made without pictures.
    const HBITMAP* pictures =
        faces != set.buttonFaces.end() && faces->second.count == 2 * kButtonStates ? faces->second.faces.data() : nullptr;
    HWND button = CreateButtonWindow(dialog, kButtonStates, kStateUp, run.layout->firstButton + i, 0, 0, 0, 0, pictures);
    if (button != nullptr) {
      MoveWindow(button, corner.x + run.layout->firstOffset + i * run.layout->spacing, corner.y - kButtonRise,
                 kButtonSize, kButtonSize, true);
    }
    run.buttons[i] = button;
  }
}

int CheckedApplication(HWND dialog) {
  for (int id : {kThisCornerOnly, kAllUnbrokenCorners, kAllCorners}) {
    if (IsChecked(dialog, id)) return id;
  }
  // Falls back to the narrowest choice when no radio button is checked.
  return kThisCornerOnly;
}

void StoreLastSize(const CornerRun& run, double size) {
  CornerCommandState& state = GetCornerCommandState();
  if (run.layout == &kFilletLayout) {
    state.lastFilletRadius = size;
  } else {
    state.lastChamferLength = size;
  }
}

void StoreShape(const CornerRun& run) {
  CornerCommandState& state = GetCornerCommandState();
  if (run.layout == &kFilletLayout) {
    state.filletShape = run.shape;
  } else {
    state.chamferShape = run.shape;
  }
}

// All ways out pass through here, so `ended` is set and the place is kept however the dialog
// closes. Results are 1 for OK, 0 for Cancel and -1 for removal.
void End(HWND dialog, CornerRun& run, int result) {
  run.result.result = result;
  run.ended = true;
  PlaceOf(run.layout).Leave(dialog);
  EndDialog(dialog, result);
}

LRESULT CornerDialogProc(HWND dialog, UINT message, WPARAM wParam) {
  CornerRun& run = CurrentRun();
  if (run.layout == nullptr) return 0;
  switch (message) {
    case WM_INITDIALOG: {
      PlaceOf(run.layout).Open(dialog);
      // %g keeps six significant digits, so 1.23456789 shows as 1.23457. OK reads the text back,
      // so an untouched field returns the rounded size.
      SetDlgItemText(dialog, ids::kCornerSize, FormatC("%g", run.request.size).c_str());
      CheckRadioButton(dialog, kThisCornerOnly, kAllCorners, GetCornerCommandState().application);
      if (HWND relief = GetDlgItem(dialog, ids::kCornerReliefCheck)) {
        // Unused: shown and hidden again so that the windowing layer hides
        // it for certain, although the template leaves it invisible.
        ShowWindow(relief, SW_SHOW);
        ShowWindow(relief, SW_HIDE);
        EnableWindow(relief, false);
      }
      // Remove makes sense only where there is a corner to take out.
      if (HWND remove = GetDlgItem(dialog, ids::kCornerRemove)) EnableWindow(remove, run.request.existingCorner);
      MakeShapeButtons(dialog, run);
      // Needs the handles that MakeShapeButtons has just stored.
      ShowShapeStates(run);
      SetFocus(GetDlgItem(dialog, ids::kCornerSize));
      return 0;  // the focus is set
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (id >= run.layout->firstButton && id < run.layout->firstButton + run.layout->buttonCount) {
        // A shape chosen for a new corner; an existing corner keeps its own.
        if (!run.request.existingCorner) {
          run.shape = id - run.layout->firstButton;
          // Stored at the click, so the choice stays in the command state even after Cancel.
          StoreShape(run);
        }
        // Also done for an existing corner, so that its own shape is shown pressed again after a
        // click on another button.
        ShowShapeStates(run);
      } else if (id == IDOK) {
        CornerDialogResult r =
            ReadCornerDialogOk(GetDlgItemTextBytes(dialog, ids::kCornerSize), run.shape, CheckedApplication(dialog));
        if (r.result == 0) {
          End(dialog, run, 0);  // an empty size acts as Cancel
        } else {
          StoreLastSize(run, r.size);
          GetCornerCommandState().application = r.application;
          run.result = r;
          End(dialog, run, r.result);
        }
      } else if (id == ids::kCornerRemove) {
        // Size and shape in the result stay as requested; only the application choice is read, as
        // it decides how many corners are removed.
        run.result.application = CheckedApplication(dialog);
        GetCornerCommandState().application = run.result.application;
        End(dialog, run, -1);
      } else if (id == IDCANCEL) {
        End(dialog, run, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      End(dialog, run, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

LRESULT FilletDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return CornerDialogProc(dialog, message, wParam);
}

LRESULT ChamferDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return CornerDialogProc(dialog, message, wParam);
}

CornerDialogResult LibraryCornerDialog::Run(const CornerDialogRequest& request) {
  CornerRun& run = CurrentRun();
  // Starts from a blank run and puts the earlier contents back when Run returns.
  ScopedValue<CornerRun> keep(run, CornerRun{});
  run.layout = kind_ == Kind::Fillet ? &kFilletLayout : &kChamferLayout;
  run.request = request;
  run.shape = request.shape;
  run.result.shape = request.shape;
  run.result.size = request.size;
  run.result.application = GetCornerCommandState().application;
  DialogBoxFromLibrary(run.layout->templateName, owner_, kind_ == Kind::Fillet ? FilletDialogProc : ChamferDialogProc,
                       0);
  // A copy, because the run is reset on leaving. When the dialog could not be shown, the default
  // result 0 reads as Cancel, with the application choice filled in from the command state.
  CornerDialogResult result = run.ended ? run.result : CornerDialogResult{};
  if (!run.ended) result.application = GetCornerCommandState().application;
  return result;
}

}  // namespace korv
