/*
 * Runs two modal option dialogs and wraps the frame's progress window as a sink for automatic
 * profiling. Each dialog procedure fills its controls from the stored options when it opens and
 * writes them back on OK, while Cancel and closing the window leave the options alone. Dialog
 * positions and the last import choices live in program-wide objects that outlast a single
 * opening. The sink is used in the order Open, Step, Close, and its destructor closes a window
 * that is still open.
 */
#include "common/profile_dialogs/profile_dialogs.h"

#include "common/annot_core/frame_services.h"
#include "common/edit/active_set_ops.h"
#include "common/frame/window/progress.h"
#include "common/profile/dialog_place.h"
#include "common/profile/profile_options.h"
#include "common/program/program_state.h"
#include "common/resource_ids/dialog_ids.h"
#include "common/ui/ui_resources.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"

namespace korv {

namespace {

namespace ids = kelvane::ids;

// A type of its own, because ProgramMember is asked for an object by type alone; a bare
// DialogPlace would not tell this dialog's place from another's.
struct ProfileOptionsDialogPlace {
  DialogPlace place;
};

DialogPlace& ProfileOptionsPlace() { return ProgramMember<ProfileOptionsDialogPlace>().place; }

// The IMPOPTS radio buttons as last clicked during the run.
struct ImportChoices {
  bool taken = false;  // filled from the flags at the first opening
  int profiling = ids::kImportManual;
  int layers = ids::kImportAllLayers;
  DialogPlace place;
};

ImportChoices& ImportDialogChoices() { return ProgramMember<ImportChoices>(); }

}  // namespace

LRESULT ProfileOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const ProfileOptions& options = GetProfileOptions();
      ProfileOptionTexts texts = ShowProfileOptions(options);
      SetChecked(dialog, ids::kProfileEraseConstruction, options.eraseConstructionLines);
      SetDlgItemText(dialog, ids::kProfileTolerance, texts.tolerance.c_str());
      SetDlgItemText(dialog, ids::kProfileFilletRadius, texts.filletRadius.c_str());
      SetChecked(dialog, ids::kProfileSingleElement, options.singleElementProfile);
      ProfileOptionsPlace().Open(dialog);
      HWND tolerance = GetDlgItem(dialog, ids::kProfileTolerance);
      SetFocus(tolerance);
      // Selects the whole text, so that typing replaces the old tolerance.
      SendMessage(tolerance, EM_SETSEL, 0, -1);
      return 0;  // the focus is set
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (id == IDOK) {
        // The controls are read here, while the dialog still exists; all four options are stored
        // in one call.
        StoreProfileOptions(GetProfileOptions(), IsChecked(dialog, ids::kProfileEraseConstruction),
                            GetDlgItemTextBytes(dialog, ids::kProfileTolerance),
                            GetDlgItemTextBytes(dialog, ids::kProfileFilletRadius),
                            IsChecked(dialog, ids::kProfileSingleElement));
        // The place is told before EndDialog on each way out, while the window can still be asked
        // where it is.
        ProfileOptionsPlace().Leave(dialog);
        EndDialog(dialog, 1);
      } else if (id == IDCANCEL) {
        ProfileOptionsPlace().Leave(dialog);
        EndDialog(dialog, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      ProfileOptionsPlace().Leave(dialog);
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int ProfileOptionsCommand(HWND window) {
  // Any value other than 1 counts as not accepted, so the caller sees just 1 or 0.
  return DialogBoxFromLibrary("POPTIONS", window, ProfileOptionsDialogProc, 0) == 1 ? 1 : 0;
}

LRESULT ImportOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  ImportChoices& choices = ImportDialogChoices();
  switch (message) {
    case WM_INITDIALOG: {
      // Taken from the flags once per run. Later openings show the last clicks instead, even if
      // the flags have changed in between.
      if (!choices.taken) {
        const ImportOptions& flags = GetImportOptions();
        choices.profiling = flags.automatic ? ids::kImportAutomatic : ids::kImportManual;
        choices.layers = flags.selectedLayers ? ids::kImportSelectedLayers : ids::kImportAllLayers;
        choices.taken = true;
      }
      // CheckRadioButton clears the other ids of the range, so the two ids of each group must
      // bracket nothing but that group.
      CheckRadioButton(dialog, ids::kImportManual, ids::kImportAutomatic, choices.profiling);
      CheckRadioButton(dialog, ids::kImportAllLayers, ids::kImportSelectedLayers, choices.layers);
      choices.place.Open(dialog);
      return 1;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (id == ids::kImportManual || id == ids::kImportAutomatic) {
        // Recorded at the click, not at OK, which is why the choice survives Cancel. The import
        // options themselves change only under IDOK.
        choices.profiling = id;
        CheckRadioButton(dialog, ids::kImportManual, ids::kImportAutomatic, id);
      } else if (id == ids::kImportAllLayers || id == ids::kImportSelectedLayers) {
        choices.layers = id;
        CheckRadioButton(dialog, ids::kImportAllLayers, ids::kImportSelectedLayers, id);
      } else if (id == IDOK) {
        ImportOptions& flags = GetImportOptions();
        flags.automatic = choices.profiling == ids::kImportAutomatic ? 1 : 0;
        flags.selectedLayers = choices.layers == ids::kImportSelectedLayers ? 1 : 0;
        choices.place.Leave(dialog);
        EndDialog(dialog, 1);
      } else if (id == IDCANCEL) {
        choices.place.Leave(dialog);
        EndDialog(dialog, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      choices.place.Leave(dialog);
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int ImportOptionsCommand(HWND window) {
  return DialogBoxFromLibrary("IMPOPTS", window, ImportOptionsDialogProc, 0) == 1 ? 1 : 0;
}

void ForgetProfileDialogsRunState() {
  ProfileOptionsPlace() = DialogPlace{};
  ImportDialogChoices() = ImportChoices{};
}

// Defined here so that the header needs no progress window types. It sits on the heap, so the
// address handed to the progress functions stays the same for the life of the sink.
struct ProgressWindowSink::Window {
  ProgressWindow progress;
  bool open = false;
};

ProgressWindowSink::ProgressWindowSink(HWND owner) : owner_(owner), window_(new Window) {}

// Close comes first, as it still needs window_ and gives input back to the owner. An early return
// from the profiling therefore does not leave the owner disabled.
ProgressWindowSink::~ProgressWindowSink() {
  Close();
  delete window_;
}

void ProgressWindowSink::Open(const std::string& title) {
  if (window_->open) return;
  // The text is both the window's line and its caption.
  OpenProgressWindow(&window_->progress, owner_, title.c_str(), title.c_str());
  window_->open = true;
}

bool ProgressWindowSink::Step(int percent) {
  // Without an open window there is nobody to cancel, so the work goes on.
  if (!window_->open) return true;
  if (window_->progress.cancelled == 0) UpdateProgress(&window_->progress, percent);
  // Read again after the update, so a cancel that arrives during it stops the work at this step.
  return window_->progress.cancelled == 0;
}

void ProgressWindowSink::Close() {
  if (!window_->open) return;
  // Cleared first, so that a second Close, such as the one from the destructor, does nothing.
  window_->open = false;
  CloseProgressWindow(&window_->progress);
  // The owner takes input again even when the window could not be made.
  if (owner_ != nullptr) EnableWindow(owner_, true);
}

int AutoProfileCommand(HWND window, DrawSink* dc, DesignDatabase& design) {
  // Lives on the stack for the length of the command; its destructor takes the window down on
  // return.
  ProgressWindowSink progress(window);
  return AutoProfileCommand(window, dc, design, &progress);
}

int AutoProfileCommand(HWND, DrawSink* dc, DesignDatabase& design, ProgressSink* progress) {
  // Must precede AutoProfile, which builds from whatever the active set holds by then.
  DropDuplicateActiveGeometry(design);
  return AutoProfile(dc, design, progress, Frame().settings.programTitle);
}

}  // namespace korv
