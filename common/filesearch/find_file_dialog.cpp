/*
 * Runs the modal search dialog: the caller's FindFileRun travels in as the dialog's creation
 * parameter and is kept in the window's user data, where each message finds it again. Choosing a
 * drive sets the scope, the search button fills the list from SearchDataTrees, and selecting a
 * line stores its text. Finish then splits that text back into the run's found file. Scope and
 * selected line live in program state, so they outlast the dialog, while the results belong to one
 * run.
 */
#include "common/filesearch/find_file_dialog.h"

#include "common/paths/data_paths.h"
#include "common/paths/dialog_controls.h"
#include "common/paths/dir_lists.h"
#include "common/paths/file_dialogs.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {
namespace {

constexpr std::size_t kScopeLength = 18;
constexpr std::size_t kSpecLength = 19;

FindFileRun* RunOf(HWND dialog) { return reinterpret_cast<FindFileRun*>(GetWindowLongPtr(dialog, DWLP_USER)); }

std::string CurrentDriveOfKind(int kind) {
  const UserSettings& user = ProgramConfiguration().user;
  return kind == kDesignFileKind ? user.CurrentDesignDrive : user.CurrentProdDrive;
}

void InitDialog(HWND dialog, FindFileRun& run) {
  run.results.clear();
  run.results.reserve(kMaxFoundFiles);
  run.found = {};
  CenterWindow(dialog, 0);
  // OK stays disabled until a line is selected in this run, as selectedLine may still hold the
  // choice of an earlier one.
  EnableWindow(GetDlgItem(dialog, IDOK), false);
  HWND combo = GetDlgItem(dialog, kFindDriveCombo);
  FillComboBox(combo, ListDriveEntries());
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAllFixedDrives));
  std::string drive = CurrentDriveOfKind(run.kind);
  // Without a current drive in the settings the search starts on c:.
  char letter = drive.empty() ? 'c' : drive[0];
  SelectExactComboLine(combo, DriveEntry(letter));
  // Selecting a combo line by message sends no CBN_SELCHANGE, so the scope is set here as well.
  // Index 2 of an entry such as "[-c-]" is the letter, which gives "c:".
  FindFileProgramState().searchScope = std::string{DriveEntry(letter)[2], ':'};
  SetDlgItemText(dialog, kFindSpecField, DefaultSearchSpec(run.kind));
  FocusAndSelect(dialog, kFindSpecField);
}

// The scope is taken over before the data tree is checked, so the message only informs and the
// drive stays selected. A selection that is neither a drive nor the all-drives line leaves the old
// scope in force.
void DriveChanged(HWND dialog) {
  std::string selection = SelectedComboText(GetDlgItem(dialog, kFindDriveCombo));
  FindFileState& state = FindFileProgramState();
  if (auto drive = DriveOfEntry(selection)) {
    state.searchScope = drive->substr(0, kScopeLength);
    if (!HasDataTree(*drive)) {
      MessageBox(dialog, FillText(kNoDataOnDriveText, {*drive}).c_str(), FileDialogs().programTitle.c_str(),
                 MB_ICONEXCLAMATION);
    }
  } else if (selection == kAllFixedDrives) {
    state.searchScope = kAllFixedDrives;
  }
}

void Search(HWND dialog, FindFileRun& run) {
  HWND list = GetDlgItem(dialog, kFindResultList);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  run.results.clear();
  std::string spec = FieldText(dialog, kFindSpecField, kSpecLength);
  HWND combo = GetDlgItem(dialog, kFindDriveCombo);
  // The combo's own lines serve as the drive list. The all-drives line is among them, and
  // SearchDataTrees passes over it because it is not a drive entry.
  std::vector<std::string> entries;
  for (int i = 0, n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0)); i < n; ++i) {
    entries.push_back(ComboBoxText(combo, i));
  }
  run.results = SearchDataTrees(FindFileProgramState().searchScope, entries, run.kind, spec);
  // Tab stops are in dialog units, and the two of them line up the drive and folder columns behind
  // the name.
  const int tabStops[] = {65, 95};
  SendMessage(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(tabStops));
  for (const FoundFile& file : run.results) {
    std::string line = FoundFileLine(file);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

// The choice is rebuilt from the list text rather than from run.results, so drive, folder and name
// come back in lower case. Without `take`, or with a line that does not split, run.found stays as
// InitDialog cleared it.
void Finish(HWND dialog, FindFileRun& run, bool take) {
  const std::string& line = FindFileProgramState().selectedLine;
  if (take && !line.empty()) SplitFoundFileLine(line, run.found);
  run.results.clear();
  run.results.shrink_to_fit();
  EndDialog(dialog, 0);
}

}  // namespace

FindFileState& FindFileProgramState() { return ProgramMember<FindFileState>(); }

LRESULT FindFileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      InitDialog(dialog, *RunOf(dialog));
      return 0;  // the focus is set
    case WM_CLOSE:
      Finish(dialog, *RunOf(dialog), false);
      return 1;
    case WM_COMMAND: {
      FindFileRun* run = RunOf(dialog);
      // Controls can send commands while the dialog is still being created, before WM_INITDIALOG
      // has stored the run.
      if (!run) return 0;
      int id = static_cast<int>(LOWORD(wParam));
      unsigned code = HIWORD(wParam);
      switch (id) {
        case kFindDriveCombo:
          if (code == CBN_SELCHANGE) DriveChanged(dialog);
          return 1;
        case kFindSearchButton:
          Search(dialog, *run);
          return 1;
        case kFindResultList:
          if (code == LBN_SELCHANGE) {
            FindFileProgramState().selectedLine = SelectedListText(GetDlgItem(dialog, kFindResultList));
            EnableWindow(GetDlgItem(dialog, IDOK), true);
          } else if (code == LBN_DBLCLK) {
            // The line is read again here, so a double click does not depend on the selection
            // message having stored it.
            FindFileProgramState().selectedLine = SelectedListText(GetDlgItem(dialog, kFindResultList));
            Finish(dialog, *run, true);
          }
          return 1;
        case IDOK:
          Finish(dialog, *run, true);
          return 1;
        case IDCANCEL:
          Finish(dialog, *run, false);
          return 1;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

std::intptr_t RunFindFileDialog(HWND owner, FindFileRun& run) {
  // Cleared before the dialog exists, so the caller sees an empty choice even when the dialog
  // cannot be opened.
  run.found = {};
  return DialogBoxFromLibrary("FINDFILE", owner, FindFileDialogProc, reinterpret_cast<LPARAM>(&run));
}

}  // namespace korv
