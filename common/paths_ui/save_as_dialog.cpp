/*
 * Runs the modal dialog that picks a file name in the data tree for opening or saving.
 * RunSaveAsDialog keeps a SaveAsRun on its stack and hands its address to WM_INITDIALOG, which
 * stores it in the window for the later commands. The chosen drive and folder are not part of the
 * run: handlers change the current place of the kind, and FillLists reads it back. OK, a double
 * click on a file and a successful search all go through OnOk, and AcceptName alone ends the
 * dialog with 1.
 */
#include "common/paths_ui/save_as_dialog.h"

#include <optional>
#include <vector>

#include "common/filesearch/find_file_dialog.h"
#include "common/model/design_database.h"
#include "common/paths/data_paths.h"
#include "common/paths/dialog_controls.h"
#include "common/paths/dir_lists.h"
#include "common/paths/file_dialogs.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "platform/fs/path_name.h"
#include "platform/fs/win_path.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {
namespace {

constexpr std::size_t kTitleLength = 80;

struct SaveAsRun {
  int kind = kDesignFileKind;
  int mode = kSaveAsOpen;
  std::string startPattern;
  std::string title;
  DesignDatabase* design = nullptr;
  int units = kUnitsMillimetres;
  // Filled only between a successful search and the OnOk call that follows it; a name in here
  // makes OnOk ignore the name field.
  FoundFile found;
  std::string chosen;
  bool placeChosen = false;  // the user picked, typed or found a drive or folder
};

// The lists last read on the remote drive, reused while the drive and
// folder stay the same.
struct RemoteLists {
  bool valid = false;
  int kind = 0;
  std::string drive;
  std::string folder;
  std::vector<std::string> folders;
  std::vector<std::string> files;
};

RemoteLists& KeptRemoteLists() { return ProgramMember<RemoteLists>(); }

SaveAsRun* RunOf(HWND dialog) { return reinterpret_cast<SaveAsRun*>(GetWindowLongPtr(dialog, DWLP_USER)); }

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Compares the drive letters alone. With no remote drive configured, no drive counts as remote, so
// lists are neither kept nor reused.
bool IsRemoteDrive(const std::string& drive) {
  const std::string& remote = ProgramConfiguration().system.RemoteDrive;
  return !remote.empty() && !drive.empty() && SameFileName(remote.substr(0, 1), drive.substr(0, 1));
}

void Message(HWND dialog, const std::string& text, UINT icon) {
  MessageBox(dialog, text.c_str(), FileDialogs().programTitle.c_str(), icon);
}

void UpdateFolderLabel(HWND dialog, int kind) {
  std::string label;
  CurrentFolderText(label, kind);
  SetDlgItemText(dialog, kSaveAsFolderLabel, label.c_str());
}

// Shows the current place of the run's kind, so a caller that changes drive or folder must do that
// first. The pattern it settles on is remembered for the kind and shown in the pattern label, from
// which later refills take it.
void FillLists(HWND dialog, const SaveAsRun& run, std::string pattern, bool reread) {
  DataTreePlace place = CurrentPlace(run.kind);
  if (!place.drive.empty()) SetCurrentDrive(place.drive[0]);
  bool remote = IsRemoteDrive(place.drive);
  EnableWindow(GetDlgItem(dialog, kSaveAsRefresh), remote);

  // Callers may pass a plain file name: "bracket" holds no wildcard and becomes "*", while "br*"
  // stays. The length is cut before the extension is added, so the cut cannot remove the
  // extension.
  if (!HasWildcard(pattern)) pattern = "*";
  if (pattern.size() > kMaxFileNameLength) pattern.resize(kMaxFileNameLength);
  AppendFileExtension(pattern, run.kind);
  LastFilePattern(run.kind) = pattern;
  SetDlgItemText(dialog, kSaveAsPatternLabel, pattern.c_str());

  HWND drives = GetDlgItem(dialog, kSaveAsDriveList);
  FillComboBox(drives, ListDriveEntries());
  if (!place.drive.empty()) SelectExactComboLine(drives, DriveEntry(place.drive[0]));

  HWND folderList = GetDlgItem(dialog, kSaveAsFolderList);
  RemoteLists& kept = KeptRemoteLists();
  std::vector<std::string> folders, files;
  // Kept lists serve only the first fill of a new dialog: InitDialog alone passes false for
  // reread, and the folder box is still empty then. Kind, drive and folder must all match, since
  // each of them changes what would be read.
  bool reuse = remote && !reread && kept.valid && kept.kind == run.kind && SameFileName(kept.drive, place.drive) &&
               SameFileName(kept.folder, place.folder) && SendMessage(folderList, LB_GETCOUNT, 0, 0) == 0;
  if (reuse) {
    folders = kept.folders;
    files = kept.files;
  } else {
    folders = ListFolderEntries(DataFolderPattern(place.drive, place.root, run.kind));
    // A pattern that gives no path in the data tree leaves the file list empty.
    if (auto filePattern = DataFilePath(place, pattern, run.kind)) files = ListFileEntries(*filePattern);
    if (remote) kept = {true, run.kind, place.drive, place.folder, folders, files};
  }
  FillListBox(folderList, folders);
  // The brackets match the form in which ListFolderEntries returns folder names; the bare name
  // would not equal any line.
  SelectExactListLine(folderList, "[" + place.folder + "]");
  FillListBox(GetDlgItem(dialog, kSaveAsFileList), files);
}

// Refills with re-reading, keeping the name field, the file list's first
// visible line and the name's line selected.
void RefillKeepingName(HWND dialog, const SaveAsRun& run, const std::string& pattern) {
  HWND files = GetDlgItem(dialog, kSaveAsFileList);
  // Name and scroll position are read before FillLists replaces the content of the list they refer
  // to.
  std::string name = GetDlgItemTextBytes(dialog, kSaveAsNameField);
  LRESULT top = SendMessage(files, LB_GETTOPINDEX, 0, 0);
  FillLists(dialog, run, pattern, true);
  SetDlgItemText(dialog, kSaveAsNameField, name.c_str());
  if (top >= 0) SendMessage(files, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  SelectExactListLine(files, name);
}

void InitDialog(HWND dialog, SaveAsRun& run) {
  CenterWindow(dialog, 0);
  ShowWindow(GetDlgItem(dialog, kSaveAsRefresh),
             ProgramConfiguration().system.RemoteDrive.empty() ? SW_HIDE : SW_SHOW);
  FillLists(dialog, run, run.startPattern, false);

  const DesignDatabase& design = *run.design;
  std::string name = design.name;
  // A nest is saved under the name of its container; without a container the design's own name
  // stands.
  if (run.kind == kNestFileKind && design.container != nullptr) name = design.container->name;
  if (!name.empty()) {
    SetDlgItemText(dialog, kSaveAsNameField, name.c_str());
    HWND files = GetDlgItem(dialog, kSaveAsFileList);
    int line = SelectExactListLine(files, name);
    if (line >= 0) SendMessage(files, LB_SETTOPINDEX, static_cast<WPARAM>(line < 7 ? 0 : line - 7), 0);
  } else {
    // An unnamed document starts from the caller's text: the file pattern,
    // the name last chosen, or the name of the file it was imported from.
    SetDlgItemText(dialog, kSaveAsNameField, run.startPattern.substr(0, kMaxFileNameLength).c_str());
  }
  UpdateFolderLabel(dialog, run.kind);
  std::string title = run.title.substr(0, kTitleLength);
  SetWindowText(dialog, title.c_str());
  bool findable = (run.kind == kDesignFileKind || run.kind == kNestFileKind) && run.mode != kSaveAsSave;
  EnableWindow(GetDlgItem(dialog, kSaveAsFind), findable);

  // Any unit code other than inches is shown as millimetres, so one of the two buttons is always
  // checked.
  run.units = design.units == kUnitsInches ? kUnitsInches : kUnitsMillimetres;
  CheckRadioButton(dialog, kSaveAsMillimetres, kSaveAsInches, run.units);
  // When opening or saving, the units cannot be changed here, and AcceptName hands back the ones
  // set above.
  if (run.mode == kSaveAsOpen || run.mode == kSaveAsSave) {
    for (int id : {kSaveAsUnitsGroup, kSaveAsMillimetres, kSaveAsInches}) EnableWindow(GetDlgItem(dialog, id), false);
  }
}

// Steps 6 and 7 of OK: the file must exist to be opened, and is only
// overwritten after Yes.
void AcceptName(HWND dialog, SaveAsRun& run, const std::string& name) {
  // The name is resolved against the current place, so the drive and folder must be selected
  // before this call. A name that gives no path counts as a file that does not exist.
  auto path = DataFilePath(name, run.kind);
  bool exists = path && IsExistingFile(*path);
  if (run.mode == kSaveAsOpen) {
    if (!exists) {
      Message(dialog, FillText(kFileMissingText, {name}), MB_ICONEXCLAMATION);
      FocusAndSelect(dialog, kSaveAsNameField);
      return;
    }
  } else if (exists) {
    // No is the default button, so a stray Enter does not overwrite the file.
    int answer = MessageBox(dialog, FillText(kOverwriteFileText, {name}).c_str(), FileDialogs().programTitle.c_str(),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) {
      FocusAndSelect(dialog, kSaveAsNameField);
      return;
    }
  }
  // Units reach the design only here, after the checks above; Cancel and a refused overwrite leave
  // it as it was.
  run.design->units = run.units;
  run.chosen = name;
  EndDialog(dialog, 1);
}

void OnOk(HWND dialog, SaveAsRun& run) {
  if (!run.found.name.empty()) {
    FoundFile found = run.found;
    // Cleared before anything can fail, so that the next OK reads the name field again instead of
    // repeating this result.
    run.found = {};
    std::optional<std::string> path;
    if (IsValidFileName(found.name)) {
      // The path is built from the found drive and folder, not the current ones. The current place
      // is changed only once the file is known to exist, so a failed search result leaves it
      // alone.
      path = DataFilePath({found.drive, ProgramConfiguration().system.NestRootDir, found.folder}, found.name, run.kind);
    }
    if (!path || !IsExistingFile(*path)) {
      Message(dialog, FillText(kFileMissingText, {found.name}), MB_ICONEXCLAMATION);
      FocusAndSelect(dialog, kSaveAsNameField);
      return;
    }
    SelectCurrentDrive(found.drive, run.kind);
    SelectCurrentFolder(found.folder, run.kind);
    run.placeChosen = true;
    AcceptName(dialog, run, found.name);
    return;
  }
  // A name longer than the field takes is refused whole rather than cut to
  // another name.
  std::string typed = GetDlgItemTextBytes(dialog, kSaveAsNameField);
  // OK with an empty field does nothing and keeps the dialog open.
  if (typed.empty()) return;
  // A folder's name typed as it is opens that folder.
  if (IsSafePathName(typed)) {
    auto folder = DataFolderPath(typed, run.kind);
    if (folder && IsExistingFolder(*folder)) {
      SelectCurrentFolder(typed, run.kind);
      run.placeChosen = true;
      FillLists(dialog, run, run.startPattern, true);
      UpdateFolderLabel(dialog, run.kind);
      FocusAndSelect(dialog, kSaveAsNameField);
      return;
    }
  }
  std::string name = typed;
  AppendFileExtension(name, run.kind);
  // A wildcard is a filter, not a name: the lists are refilled with it and the dialog stays open.
  // This has to come before the validity check, which is meant for names of single files.
  if (HasWildcard(name)) {
    FillLists(dialog, run, name, true);
    FocusAndSelect(dialog, kSaveAsNameField);
    return;
  }
  if (!IsValidFileName(name)) {
    Message(dialog, FillText(kInvalidFileNameText, {name}), MB_ICONEXCLAMATION);
    FocusAndSelect(dialog, kSaveAsNameField);
    return;
  }
  // The folder test is repeated because the name now carries the kind's extension: a folder whose
  // own name ends in it is opened here, not taken for a file.
  auto folder = DataFolderPath(name, run.kind);
  if (folder && IsExistingFolder(*folder)) {
    SelectCurrentFolder(name, run.kind);
    run.placeChosen = true;
    FillLists(dialog, run, run.startPattern, true);
    UpdateFolderLabel(dialog, run.kind);
    FocusAndSelect(dialog, kSaveAsNameField);
    return;
  }
  AcceptName(dialog, run, name);
}

void OnDriveChanged(HWND dialog, SaveAsRun& run) {
  std::string entry = SelectedComboText(GetDlgItem(dialog, kSaveAsDriveList));
  if (auto drive = DriveOfEntry(entry)) {
    // A drive without a data tree is refused and the current place stays. The refill below then
    // selects the old drive in the box again, because FillLists goes by the current place.
    if (HasDataTree(*drive)) {
      SelectCurrentDrive(*drive, run.kind);
      run.placeChosen = true;
    } else {
      Message(dialog, FillText(kNoDataOnDriveText, {*drive}), MB_ICONEXCLAMATION);
    }
  }
  FillLists(dialog, run, FieldText(dialog, kSaveAsNameField, kMaxFileNameLength), true);
  UpdateFolderLabel(dialog, run.kind);
  FocusAndSelect(dialog, kSaveAsNameField);
}

void OnFolderChanged(HWND dialog, SaveAsRun& run) {
  auto folder = FolderOfEntry(SelectedListText(GetDlgItem(dialog, kSaveAsFolderList)));
  // A line that is not a folder entry, or a folder that cannot be selected, leaves lists and label
  // untouched.
  if (!folder || !SelectCurrentFolder(*folder, run.kind)) return;
  run.placeChosen = true;
  // The pattern comes from the label, so the filter in use carries over into the new folder.
  FillLists(dialog, run, GetDlgItemTextBytes(dialog, kSaveAsPatternLabel), true);
  UpdateFolderLabel(dialog, run.kind);
}

void OnFind(HWND dialog, SaveAsRun& run) {
  FindFileRun find;
  find.kind = run.kind;
  run.found = {};
  RunFindFileDialog(FileDialogs().mainWindow, find);
  // A result counts only with drive, folder and name all present; otherwise the dialog stays as it
  // was.
  if (!find.found.drive.empty() && !find.found.folder.empty() && !find.found.name.empty()) {
    run.found = find.found;
    OnOk(dialog, run);
  }
}

}  // namespace

LRESULT SaveAsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The pointer must be stored before InitDialog is called, since RunOf reads it back from the
      // window.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      InitDialog(dialog, *RunOf(dialog));
      return 1;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    case WM_COMMAND: {
      SaveAsRun* run = RunOf(dialog);
      // Controls can send commands while the dialog is still being created, before WM_INITDIALOG
      // has stored the run.
      if (!run) return 0;
      int id = static_cast<int>(LOWORD(wParam));
      unsigned code = HIWORD(wParam);
      switch (id) {
        case kSaveAsDriveList:
          if (code == CBN_SELCHANGE) OnDriveChanged(dialog, *run);
          return 1;
        case kSaveAsFolderList:
          if (code == LBN_SELCHANGE) OnFolderChanged(dialog, *run);
          return 1;
        case kSaveAsFileList:
          if (code == LBN_SELCHANGE) {
            std::string name = SelectedListText(GetDlgItem(dialog, kSaveAsFileList));
            SetDlgItemText(dialog, kSaveAsNameField, name.c_str());
          } else if (code == LBN_DBLCLK) {
            // OnOk takes the name from the field, where the selection change before the double
            // click has put it.
            OnOk(dialog, *run);
          }
          return 1;
        case kSaveAsAllFiles:
          RefillKeepingName(dialog, *run, std::string("*") + FileKindExtension(run->kind));
          return 1;
        case kSaveAsRefresh: {
          HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
          RefillKeepingName(dialog, *run, GetDlgItemTextBytes(dialog, kSaveAsPatternLabel));
          SetCursor(previous);
          return 1;
        }
        case kSaveAsMillimetres:
        case kSaveAsInches:
          // The button's id is itself the unit code; the design does not see it until AcceptName.
          run->units = id;
          return 1;
        case kSaveAsFind:
          OnFind(dialog, *run);
          return 1;
        case kSaveAsHelp:
          return 1;
        case IDOK:
          OnOk(dialog, *run);
          return 1;
        case IDCANCEL:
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

int RunSaveAsDialog(int kind, int mode, std::string& pattern, const std::string& title, DesignDatabase& design,
                    bool* placeChosen) {
  // A local object is enough, because the modal call below returns only after the dialog has
  // ended.
  SaveAsRun run;
  run.kind = kind;
  run.mode = mode;
  run.startPattern = pattern;
  run.title = title;
  run.design = &design;
  std::intptr_t result =
      DialogBoxFromLibrary("SAVEAS", FileDialogs().mainWindow, SaveAsDialogProc, reinterpret_cast<LPARAM>(&run));
  // Every result but AcceptName's 1 counts as Cancel, also a dialog that could not be opened;
  // pattern and *placeChosen then keep their values.
  if (result != 1) return 0;
  pattern = run.chosen.substr(0, kMaxFileNameLength);
  if (placeChosen != nullptr) *placeChosen = run.placeChosen;
  return 1;
}

// Resetting clears the valid flag too, so the next fill on the remote drive reads its folders
// again.
void ForgetRemoteDriveLists() { KeptRemoteLists() = {}; }

}  // namespace korv
