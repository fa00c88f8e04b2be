#include "common/filemgr/component_dialog.h"

#include <optional>

#include "common/component/component.h"
#include "common/component/lead_settings.h"
#include "common/filemgr/component_files.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/design_database.h"
#include "common/paths/data_paths.h"
#include "common/paths/dialog_controls.h"
#include "common/paths/dir_lists.h"
#include "common/paths/file_dialogs.h"
#include "common/paths_ui/save_as_dialog.h"
#include "common/program/program_state.h"
#include "common/program/scoped_install.h"
#include "common/settings/settings.h"
#include "common/tables/material_combo.h"
#include "common/tables/material_tables.h"
#include "common/ui/ui_resources.h"
#include "platform/fs/win_path.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {
namespace {

constexpr std::size_t kDescriptionFieldLength = 76;

struct DialogRun {
  DesignDatabase* design = nullptr;
  int source = kListFiles;
  int mode = kModeSelectComponent;
  HWND preview = nullptr;
  std::string moveTarget;
  // Enabled states of "Show..", "Rename.." and "Move File" kept while the
  // description is edited.
  bool showWasEnabled = false;
  bool renameWasEnabled = false;
  bool moveWasEnabled = false;
};

struct InstalledFileManager {
  FileManagerServices* services = nullptr;
};

FileManagerServices*& InstalledServices() { return ProgramMember<InstalledFileManager>().services; }

// Questions of the file-level operations shown as message boxes of the
// dialog.
class DialogQuestions : public MessageSink {
 public:
  explicit DialogQuestions(HWND owner) : owner_(owner) {}
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    return MessageBox(owner_, text.c_str(), caption.c_str(), style);
  }

 private:
  HWND owner_;
};

DialogRun* RunOf(HWND dialog) { return reinterpret_cast<DialogRun*>(GetWindowLongPtr(dialog, DWLP_USER)); }

bool IsGroupMode(int mode) { return mode == kModeNewGroup || mode == kModeAddGroup; }
int KindOf(const DialogRun& run) { return IsGroupMode(run.mode) ? kGroupFileKind : kComponentFileKind; }
const std::string& Title() { return FileDialogs().programTitle; }

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(Item(dialog, id), on); }
void Show(HWND dialog, int id, bool on) { ShowWindow(Item(dialog, id), on ? SW_SHOW : SW_HIDE); }

void Exclaim(HWND owner, const std::string& text, const std::string& caption) {
  MessageBox(owner, text.c_str(), caption.c_str(), MB_ICONEXCLAMATION);
}

bool IsRemoteProductionDrive() {
  const Configuration& config = ProgramConfiguration();
  const std::string& remote = config.system.RemoteDrive;
  const std::string& drive = config.user.CurrentProdDrive;
  return !remote.empty() && !drive.empty() && SameFileName(remote.substr(0, 1), drive.substr(0, 1));
}

// The first component of the element list with the name (any case).
Element* FirstComponentNamed(DesignDatabase& design, std::string_view name) {
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kComponentKind && SameFileName(e->name, name)) return e;
  }
  return nullptr;
}

void UpdateFolderLabelAndSelection(HWND dialog) {
  std::string label;
  CurrentFolderText(label, kComponentFileKind);
  SetDlgItemText(dialog, kCompFolderLabel, label.c_str());
  SelectExactComboLine(Item(dialog, kCompFolderList), "[" + ProgramConfiguration().user.CurrentProdDir + "]");
}

void FillFolderList(HWND dialog) {
  FillComboBox(Item(dialog, kCompFolderList), ListFolderEntries(DataFolderPattern(kComponentFileKind)));
}

void FillFileLists(HWND dialog, int kind, const std::string& pattern, bool reread) {
  if (reread) {
    std::vector<std::string> files;
    if (auto path = DataFilePath(pattern, kind)) files = ListFileEntries(*path);
    FillListBox(Item(dialog, kCompFileList), files);
    FillFolderList(dialog);
  }
  UpdateFolderLabelAndSelection(dialog);
}

void ListDocumentItems(HWND dialog, DesignDatabase& design, int kind) {
  const std::string& folder = ProgramConfiguration().user.CurrentProdDir;
  std::vector<std::string> names;
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kind && SameFileName(e->directory, folder)) names.push_back(e->name);
  }
  FillListBox(Item(dialog, kCompFileList), names);
  FillFolderList(dialog);
  UpdateFolderLabelAndSelection(dialog);
}

void FillLists(HWND dialog, DialogRun& run, bool reread) {
  bool groups = IsGroupMode(run.mode);
  if (run.source == kListDocument) {
    ListDocumentItems(dialog, *run.design, groups ? kGroupKind : kComponentKind);
    return;
  }
  Enable(dialog, kCompRefresh, IsRemoteProductionDrive());
  int kind = KindOf(run);
  std::string pattern = LastFilePattern(kind);
  if (pattern.empty()) pattern = groups ? "*.grp" : "*.cmp";
  FillFileLists(dialog, kind, pattern, reread);
  SetDlgItemText(dialog, kCompPatternLabel, pattern.c_str());
}

void ShowInfo(HWND dialog, const std::string& description, std::int32_t plateType) {
  ComponentChoice& choice = ProgramComponentChoice();
  choice.description = description;
  choice.plateType = plateType;
  SetDlgItemText(dialog, kCompDescriptionField, description.c_str());
  SendDlgItemMessage(dialog, kCompPlateList, CB_SETCURSEL, static_cast<WPARAM>(plateType), 0);
}

void ShowComponentInfo(HWND dialog, const std::string& name, DesignDatabase& design) {
  Element* component = FirstComponentNamed(design, name);
  if (component == nullptr) return;
  std::string description = component->cmp.description ? component->cmp.description->description : std::string();
  ShowInfo(dialog, description, component->cmp.plateType);
}

void StoreComponentInfo(HWND dialog, const std::string* name, DesignDatabase& design) {
  ComponentChoice& choice = ProgramComponentChoice();
  choice.description = FieldText(dialog, kCompDescriptionField, kDescriptionFieldLength);
  LRESULT plate = SendDlgItemMessage(dialog, kCompPlateList, CB_GETCURSEL, 0, 0);
  choice.plateType = plate < 0 ? 0 : static_cast<std::int32_t>(plate);
  if (name == nullptr) return;
  Element* component = FirstComponentNamed(design, *name);
  if (component == nullptr) return;
  if (component->cmp.description == nullptr) component->cmp.description = AllocateElement(design, kComponentDescKind);
  component->cmp.description->description = choice.description;
  component->cmp.plateType = choice.plateType;
  design.modified = 1;
}

void SetDescriptionEditing(HWND dialog, DialogRun& run, bool on) {
  if (on) {
    run.showWasEnabled = IsWindowEnabled(Item(dialog, kCompShow));
    run.renameWasEnabled = IsWindowEnabled(Item(dialog, kCompRename));
    run.moveWasEnabled = IsWindowEnabled(Item(dialog, kCompMoveFile));
    for (int id : {kCompNameField, kCompFileList, kCompFolderList, IDOK, IDCANCEL, kCompShow, kCompRename, kCompMoveFile,
                   kCompModify}) {
      Enable(dialog, id, false);
    }
    Show(dialog, kCompConfirm, true);
    Show(dialog, kCompCancelEdit, true);
    Enable(dialog, kCompDescriptionField, true);
    Enable(dialog, kCompPlateList, true);
  } else {
    for (int id : {kCompNameField, kCompFileList, kCompFolderList, IDOK, IDCANCEL}) Enable(dialog, id, true);
    Enable(dialog, kCompShow, run.showWasEnabled);
    Enable(dialog, kCompRename, run.renameWasEnabled);
    Enable(dialog, kCompMoveFile, run.moveWasEnabled);
    Enable(dialog, kCompModify, true);
    Show(dialog, kCompConfirm, false);
    Show(dialog, kCompCancelEdit, false);
    Enable(dialog, kCompDescriptionField, false);
    Enable(dialog, kCompPlateList, false);
  }
}

void ClearPreview(DialogRun& run) { FileManager().RedrawPreview(run.preview, *run.design, nullptr); }

void OnListSelection(HWND dialog, DialogRun& run) {
  std::string line = SelectedListText(Item(dialog, kCompFileList));
  if (line.empty()) {
    Enable(dialog, kCompModify, false);
  } else {
    SetDlgItemText(dialog, kCompNameField, line.c_str());
    FileHeaderInfo info;
    if (run.mode == kModeAddComponent) {
      ReadComponentFileInfo(line, info);
      ShowInfo(dialog, info.description, info.plateType);
    } else if (run.mode == kModeAddGroup) {
      ReadGroupFileInfo(line, info);
      ShowInfo(dialog, info.description, info.plateType);
    } else {
      ShowComponentInfo(dialog, line, *run.design);
    }
    if (run.design->container != nullptr) {
      const UserSettings& user = ProgramConfiguration().user;
      PreviewListedFile(run.preview, *run.design, user.CurrentProdDrive, user.CurrentProdDir, line,
                        IsGroupMode(run.mode));
    }
    if (run.source == kListDocument) Enable(dialog, kCompModify, true);
    Enable(dialog, kCompRename, true);
  }
  Enable(dialog, kCompMoveFile, false);
}

// A new component of a design drawn for a known plate (a DSTV file's) is
// offered the plate type of that thickness and grade where the production
// folder lists one.
std::optional<int> FittingPlateType(const DialogRun& run) {
  const DesignDatabase& design = *run.design;
  if (run.mode != kModeNewComponent || !(design.plateThickness > 0)) return std::nullopt;
  const UserSettings& user = ProgramConfiguration().user;
  return FindPlateType(user.CurrentProdDrive, user.CurrentProdDir, design.plateThickness, design.plateGrade);
}

void SelectPlateType(HWND dialog, int plateType) {
  SendDlgItemMessage(dialog, kCompPlateList, CB_SETCURSEL, static_cast<WPARAM>(plateType), 0);
}

void RefillAfterFolderChange(HWND dialog, DialogRun& run) {
  FillLists(dialog, run, true);
  FillMaterialCombo(Item(dialog, kCompPlateList), nullptr);
  if (auto fitting = FittingPlateType(run)) SelectPlateType(dialog, *fitting);
}

void OnFolderSelection(HWND dialog, DialogRun& run) {
  auto folder = FolderOfEntry(SelectedComboText(Item(dialog, kCompFolderList)));
  bool lineSelected = SendDlgItemMessage(dialog, kCompFileList, LB_GETCURSEL, 0, 0) >= 0;
  if (run.mode == kModeSelectComponent && lineSelected && folder) {
    run.moveTarget = folder->substr(0, folder->size() - 1);
    Enable(dialog, kCompMoveFile, true);
    return;
  }
  Enable(dialog, kCompMoveFile, false);
  if (!folder || folder->size() - 1 > kMaxFileNameLength || !SelectCurrentFolder(*folder, kComponentFileKind)) return;
  RefillAfterFolderChange(dialog, run);
  Enable(dialog, kCompRename, false);
  Enable(dialog, kCompMoveFile, false);
}

void SelectListedComponent(HWND dialog, DialogRun& run) {
  const std::string& text = ProgramComponentChoice().selectionText;
  size_t tab = text.find('\t');
  std::string name = text.substr(0, tab);
  std::string directory = tab == std::string::npos ? std::string() : text.substr(tab + 1);
  if (!directory.empty() && !SameFileName(directory, ProgramConfiguration().user.CurrentProdDir)) {
    // The folder is taken as chosen, not as a move target.
    SendDlgItemMessage(dialog, kCompFileList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (SelectExactComboLine(Item(dialog, kCompFolderList), "[" + directory + "]") >= 0) {
      OnFolderSelection(dialog, run);
    }
  }
  SelectExactListLine(Item(dialog, kCompFileList), name);
  OnListSelection(dialog, run);
}

void OnAllFiles(HWND dialog, DialogRun& run) {
  HWND list = Item(dialog, kCompFileList);
  std::string remembered = SelectedListText(list);
  int kind = KindOf(run);
  std::string pattern = IsGroupMode(run.mode) ? "*.grp" : "*.cmp";
  FillFileLists(dialog, kind, pattern, true);
  LastFilePattern(kind) = pattern;
  SetDlgItemText(dialog, kCompPatternLabel, pattern.c_str());
  SelectExactListLine(list, GetDlgItemTextBytes(dialog, kCompNameField));
  LRESULT top = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(remembered.c_str()));
  if (top >= 0) SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  FocusAndSelect(dialog, kCompNameField);
}

void OnRename(HWND dialog, DialogRun& run) {
  std::string oldName = SelectedListText(Item(dialog, kCompFileList));
  if (oldName.empty()) {
    SetFocus(Item(dialog, kCompNameField));
    return;
  }
  if (DialogBoxFromLibrary("COMPRENAME", FileDialogs().mainWindow, RenameComponentDialogProc, 0) != 1) return;
  std::string newName = ProgramComponentChoice().name;
  AppendFileExtension(newName, kComponentFileKind);
  if (RenameComponentFile(oldName, newName)) {
    RenameDocumentComponents(oldName, newName, *run.design);
  } else {
    Exclaim(dialog, kRenameFailedText, kRenameFileCaption);
  }
  SetDlgItemText(dialog, kCompNameField, newName.c_str());
  FillLists(dialog, run, true);
  SetFocus(Item(dialog, kCompNameField));
}

void OnMove(HWND dialog, DialogRun& run) {
  if (SameFileName(run.moveTarget, ProgramConfiguration().user.CurrentProdDir)) {
    Exclaim(dialog, kSameFolderText, kMoveFileCaption);
    return;
  }
  if (MessageBox(dialog, kSureToMoveText, kMoveFileCaption, MB_ICONQUESTION | MB_YESNO) != IDYES) return;
  std::string name = GetDlgItemTextBytes(dialog, kCompNameField);
  DialogQuestions questions(dialog);
  if (MoveComponentFile(run.moveTarget, name, questions) == 0) {
    SetComponentDirectory(name, run.moveTarget, *run.design);
    FillLists(dialog, run, true);
    SetDlgItemText(dialog, kCompNameField, "");
  } else {
    Exclaim(dialog, kCantMoveText, kMoveFileCaption);
  }
  Enable(dialog, kCompMoveFile, false);
}

void EndWith(HWND dialog, DialogRun& run, int result) {
  ClearPreview(run);
  EndDialog(dialog, result);
}

void OnOk(HWND dialog, DialogRun& run) {
  DesignDatabase& design = *run.design;
  int kind = KindOf(run);
  std::string text = GetDlgItemTextBytes(dialog, kCompNameField);
  auto folder = DataFolderPath(text, kind);
  if (folder && text.find_first_of("*?") == std::string::npos && IsExistingFolder(*folder)) {
    SelectCurrentFolder(text, kComponentFileKind);
    RefillAfterFolderChange(dialog, run);
    FocusAndSelect(dialog, kCompNameField);
    return;
  }
  std::string name = text;
  AppendFileExtension(name, kind);
  bool newName = run.mode == kModeNewComponent || run.mode == kModeNewGroup;
  // A new file's name must be one the file can be written under; a "?" is
  // a pattern only where files are listed.
  if (text.size() > kMaxFileNameLength || !IsValidFileName(name) ||
      (newName && name.find('?') != std::string::npos)) {
    Exclaim(dialog, FillText(kInvalidFileNameText, {name}), Title());
    FocusAndSelect(dialog, kCompNameField);
    return;
  }
  StoreComponentInfo(dialog, nullptr, design);
  ComponentChoice& choice = ProgramComponentChoice();
  choice.name = name;
  switch (run.mode) {
    case kModeSelectComponent: {
      Element* component = FindComponentByName(design, name);
      if (component == nullptr) {
        if (design.program->status) design.program->status->ShowError(kNoSuchComponentError);
        return;
      }
      EndWith(dialog, run, 1);
      DrawSink* drawing = FileManager().Drawing();
      ClearActiveSet(drawing, design);
      AddToActiveSet(drawing, design, component, false);
      FileManager().ZoomToComponent(design, component);
      FileManager().ShowStatusText(FillText("%s Selected", {name}));
      return;
    }
    case kModeNewComponent: {
      // A component made outside a production folder has no plate to be
      // nested on: said here, before its profiles are picked.
      const UserSettings& user = ProgramConfiguration().user;
      if (!IsProductionFolder(user.CurrentProdDrive, user.CurrentProdDir)) {
        Exclaim(dialog, NotProductionFolderText(user.CurrentProdDir), Title());
        SetFocus(Item(dialog, kCompFolderList));
        return;
      }
      if (FindComponentByName(design, name) != nullptr) {
        MessageBox(dialog, FillText(kComponentDefinedText, {name}).c_str(), Title().c_str(),
                   MB_TASKMODAL | MB_ICONEXCLAMATION);
        SetFocus(Item(dialog, kCompNameField));
        return;
      }
      DialogQuestions questions(dialog);
      if (ConfirmComponentOverwrite(name, questions, Title()) == 1) {
        EndWith(dialog, run, 1);
      } else {
        SetFocus(Item(dialog, kCompNameField));
      }
      return;
    }
    case kModeAddComponent:
    case kModeAddGroup: {
      if (name.find('?') != std::string::npos) {
        FillFileLists(dialog, kind, name, true);
        LastFilePattern(kind) = name;
        SetDlgItemText(dialog, kCompPatternLabel, name.c_str());
        FocusAndSelect(dialog, kCompNameField);
        return;
      }
      // The file is looked for before its header is read, so a missing file
      // is reported as missing.
      auto path = DataFilePath(name, kind);
      if (!path || !IsExistingFile(*path)) {
        Exclaim(dialog, FillText(kCannotFindText, {name}), Title());
        return;
      }
      if (design.container != nullptr) {
        // The nest's plate type is its material: the New Nest dialog's
        // Plate Type choice.
        DialogQuestions questions(dialog);
        if (ConfirmPlateType(name, design.container->nest.materialNumber, run.mode == kModeAddGroup, questions, Title()) ==
            0) {
          return;
        }
      }
      choice.lastAddedName = name;
      EndWith(dialog, run, 1);
      return;
    }
    case kModeNewGroup:
      if (FindGroupDefinition(design, name) != nullptr) {
        MessageBox(dialog, FillText(kGroupDefinedText, {name}).c_str(), Title().c_str(),
                   MB_TASKMODAL | MB_ICONEXCLAMATION);
        SetFocus(Item(dialog, kCompNameField));
        return;
      }
      EndWith(dialog, run, 1);
      return;
    default:
      return;
  }
}

std::string UpToFirstDot(const std::string& text) { return text.substr(0, text.find('.')); }

void InitDialog(HWND dialog, DialogRun& run) {
  DesignDatabase& design = *run.design;
  RECT client;
  GetClientRect(dialog, &client);
  int width = client.right - client.left;
  int height = client.bottom - client.top;
  run.preview = FileManager().CreatePreviewWindow(dialog, width * 375 / 566, height * 65 / 372, width * 180 / 566,
                                                  height * 150 / 372);
  bool remote = !ProgramConfiguration().system.RemoteDrive.empty();
  Show(dialog, kCompRefresh, run.mode == kModeAddComponent && remote);
  FillLists(dialog, run, true);

  ComponentChoice& choice = ProgramComponentChoice();
  HWND plates = Item(dialog, kCompPlateList);
  switch (run.mode) {
    case kModeSelectComponent:
      SetWindowText(dialog, "Select Component");
      Enable(dialog, kCompDescriptionField, false);
      Enable(dialog, kCompPlateList, false);
      SetDlgItemText(dialog, IDCANCEL, "Close");
      for (int id : {kCompRename, kCompMoveFile, kCompModify}) Show(dialog, id, true);
      Enable(dialog, kCompAllFiles, false);
      break;
    case kModeNewComponent:
      SetWindowText(dialog, "New Component");
      SetDlgItemText(dialog, kCompNameField, UpToFirstDot(design.name).c_str());
      Enable(dialog, kCompAllFiles, false);
      break;
    case kModeAddComponent:
    case kModeAddGroup:
      SetWindowText(dialog, run.mode == kModeAddComponent ? "Select Component to Add" : "Select Group to Add");
      for (int id : {kCompDescriptionField, kCompPlateList, kCompDescriptionLabel, kCompPlateLabel}) {
        Enable(dialog, id, false);
      }
      Show(dialog, kCompShow, false);
      Enable(dialog, kCompFolderList, false);
      break;
    case kModeNewGroup:
      SetWindowText(dialog, "New Group");
      if (design.container != nullptr) {
        SetDlgItemText(dialog, kCompNameField, UpToFirstDot(design.container->name).c_str());
      }
      Enable(dialog, kCompFolderList, false);
      Enable(dialog, kCompAllFiles, false);
      break;
    default:
      break;
  }
  FillMaterialCombo(plates, nullptr);
  bool adding = run.mode == kModeAddComponent || run.mode == kModeAddGroup;
  if (adding) {
    SendMessage(plates, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  } else {
    SelectPlateType(dialog, FittingPlateType(run).value_or(choice.plateType));
  }
  if (adding && !choice.lastAddedName.empty()) {
    SetDlgItemText(dialog, kCompNameField, choice.lastAddedName.c_str());
    HWND list = Item(dialog, kCompFileList);
    LRESULT line = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(choice.lastAddedName.c_str()));
    if (line >= 0) SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(line < 4 ? 0 : line - 4), 0);
  }
  CenterWindow(dialog, 0);
}

}  // namespace

// ---------------------------------------------------------------------------

FileManagerServices::~FileManagerServices() {
  if (InstalledServices() == this) InstalledServices() = nullptr;
}

int FileManagerServices::ReadComponentFile(DesignDatabase&, Element*) { return 0; }

void FileManagerServices::KeepPreviewItem(DesignDatabase& design, Element* item) {
  if (previewItem_ != nullptr && previewItem_ != item && design.container != nullptr) {
    // The previewed item leaves the document, and with it the definition
    // loaded for it unless a placed item of the nest still uses that.
    DeleteContainerElement(design, previewItem_, false);
  }
  previewItem_ = item;
}

HWND HeadlessFileManagerServices::CreatePreviewWindow(HWND, int, int, int, int) { return nullptr; }
void HeadlessFileManagerServices::RedrawPreview(HWND, DesignDatabase& design, Element* item) {
  KeepPreviewItem(design, item);
}
int HeadlessFileManagerServices::RunListDialog(HWND, DesignDatabase&, bool) { return 0; }
void HeadlessFileManagerServices::ZoomToComponent(DesignDatabase&, Element*) {}
void HeadlessFileManagerServices::ShowStatusText(const std::string&) {}
DrawSink* HeadlessFileManagerServices::Drawing() { return nullptr; }

FileManagerServices& FileManager() {
  FileManagerServices* installed = InstalledServices();
  return installed != nullptr ? *installed : ProgramMember<HeadlessFileManagerServices>();
}

FileManagerServices* SetFileManagerServices(FileManagerServices* services) {
  FileManagerServices* previous = InstalledServices();
  InstalledServices() = services;
  return previous;
}

ComponentChoice& ProgramComponentChoice() { return ProgramMember<ComponentChoice>(); }

Element* PreviewListedFile(HWND preview, DesignDatabase& design, const std::string& drive, const std::string& folder,
                           std::string name, bool group) {
  FileManagerServices& services = FileManager();
  std::uint8_t modified = design.modified;
  services.RedrawPreview(preview, design, nullptr);
  Element* definition = nullptr;
  if (!group) {
    AppendFileExtension(name, kComponentFileKind);
    if (Element* placed = FindGroupByName(design, name)) definition = placed->nestElem.definition;
    if (definition == nullptr) {
      definition = CreateComponent(design, drive, folder, name, "", 0);
      if (definition != nullptr && services.ReadComponentFile(design, definition) != 1) {
        DeleteComponent(design, definition);
        definition = nullptr;
      }
    }
  } else {
    AppendFileExtension(name, kGroupFileKind);
    std::int32_t nextOrder = design.program->nextCuttingOrder;
    definition = Hooks(design).CreateGroupDefinition(design, drive, folder, name, "", 0);
    if (definition != nullptr) {
      if (Hooks(design).LoadGroupDefinition(design, definition)) {
        definition->name = kPreviewName;
      } else {
        DeleteGroup(design, definition, true);
        definition = nullptr;
      }
    }
    design.program->nextCuttingOrder = nextOrder;
  }
  Element* item = nullptr;
  if (definition != nullptr) {
    // Shown as Add Component places it: the mirror byte 1 stands the part
    // the right way up.
    item = Hooks(design).CreatePlacedInstance(design, definition, Point{0, 0}, 0.0, 1, 0, 0, 0);
    services.RedrawPreview(preview, design, item);
  }
  design.modified = modified;
  return item;
}

LRESULT ComponentDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      InitDialog(dialog, *RunOf(dialog));
      return 1;
    case WM_CLOSE:
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return 1;
    case WM_COMMAND: {
      DialogRun* run = RunOf(dialog);
      if (!run) return 0;
      int id = static_cast<int>(LOWORD(wParam));
      unsigned code = HIWORD(wParam);
      switch (id) {
        case kCompNameField:
          if (code == EN_CHANGE) {
            std::string text = GetDlgItemTextBytes(dialog, kCompNameField);
            if (SelectExactListLine(Item(dialog, kCompFileList), text) < 0) ClearPreview(*run);
          }
          return 1;
        case kCompFileList:
          if (code == LBN_SELCHANGE) {
            OnListSelection(dialog, *run);
          } else if (code == LBN_DBLCLK) {
            std::string line = SelectedListText(Item(dialog, kCompFileList));
            SetDlgItemText(dialog, kCompNameField, line.c_str());
            if (!line.empty()) Enable(dialog, kCompRename, true);
            Enable(dialog, kCompMoveFile, false);
            OnOk(dialog, *run);
          }
          return 1;
        case kCompFolderList:
          if (code == CBN_SELCHANGE) OnFolderSelection(dialog, *run);
          return 1;
        case kCompAllFiles:
          OnAllFiles(dialog, *run);
          return 1;
        case kCompRefresh: {
          HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
          FillLists(dialog, *run, true);
          SetCursor(previous);
          FocusAndSelect(dialog, kCompNameField);
          return 1;
        }
        case kCompShow:
          if (IsGroupMode(run->mode)) {
            FileManager().RunListDialog(FileDialogs().mainWindow, *run->design, true);
          } else {
            if (FileManager().RunListDialog(FileDialogs().mainWindow, *run->design, false) == 1) {
              SelectListedComponent(dialog, *run);
            }
            SetFocus(Item(dialog, kCompNameField));
          }
          return 1;
        case kCompRename:
          OnRename(dialog, *run);
          return 1;
        case kCompMoveFile:
          OnMove(dialog, *run);
          return 1;
        case kCompModify:
          SetDescriptionEditing(dialog, *run, true);
          FocusAndSelect(dialog, kCompDescriptionField);
          return 1;
        case kCompConfirm: {
          SetDescriptionEditing(dialog, *run, false);
          std::string name = GetDlgItemTextBytes(dialog, kCompNameField);
          StoreComponentInfo(dialog, &name, *run->design);
          FocusAndSelect(dialog, kCompNameField);
          return 1;
        }
        case kCompCancelEdit:
          SetDescriptionEditing(dialog, *run, false);
          ShowComponentInfo(dialog, GetDlgItemTextBytes(dialog, kCompNameField), *run->design);
          return 1;
        case IDOK:
          OnOk(dialog, *run);
          return 1;
        case IDCANCEL:
          EndWith(dialog, *run, 0);
          return 1;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

LRESULT RenameComponentDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindow(dialog, 0);
      SetDlgItemText(dialog, kCompNameField, "");
      return 1;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        std::string name = GetDlgItemTextBytes(dialog, kCompNameField);
        if (name.size() > kMaxFileNameLength || !IsValidFileName(name) || name.find('?') != std::string::npos) {
          Exclaim(dialog, FillText(kInvalidFileNameText, {name}), kRenameComponentCaption);
          FocusAndSelect(dialog, kCompNameField);
          return 1;
        }
        ProgramComponentChoice().name = name;
        EndDialog(dialog, 1);
        return 1;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

int RunComponentDialog(DesignDatabase& design, int source, int mode) {
  DialogRun run;
  run.design = &design;
  run.source = source;
  run.mode = mode;
  std::intptr_t result = DialogBoxFromLibrary("COMPONEN", FileDialogs().mainWindow, ComponentDialogProc,
                                              reinterpret_cast<LPARAM>(&run));
  return result == 1 ? 1 : 0;
}

int NameDesign(HWND mainWindow, DesignDatabase& design) {
  std::string pattern = LastFilePattern(kDesignFileKind);
  if (pattern.empty()) pattern = "*.des";
  if (!design.proposedName.empty() && pattern.front() == '*') pattern = design.proposedName;
  int result = 0;
  bool placeChosen = false;
  {
    ScopedValue<HWND> owner(FileDialogs().mainWindow);
    if (mainWindow != nullptr) FileDialogs().mainWindow = mainWindow;
    result = RunSaveAsDialog(kDesignFileKind, kSaveAsNameNew, pattern, "Name Design", design, &placeChosen);
  }
  if (result == 0) return 0;
  const UserSettings& user = ProgramConfiguration().user;
  design.drive = user.CurrentDesignDrive;
  design.directory = user.CurrentDesignDir;
  design.name = pattern;
  design.folderFromSettings = !placeChosen;
  return 1;
}

Element* NewComponentCommand(HWND mainWindow, DesignDatabase& design) {
  while (design.drive.empty()) {
    if (NameDesign(mainWindow, design) == 0) return nullptr;
    design.modified = 1;
    SendMessage(mainWindow, WM_COMMAND, kCommandFileSave, 0);
    if (design.modified) {
      design.drive.clear();
      return nullptr;
    }
  }
  ProgramConfiguration().user.CurrentProdDrive = design.drive;
  if (RunComponentDialog(design, kListDocument, kModeNewComponent) == 0) return nullptr;
  DrawSink* drawing = FileManager().Drawing();
  ClearActiveSet(drawing, design);
  const ComponentChoice& choice = ProgramComponentChoice();
  const UserSettings& user = ProgramConfiguration().user;
  Element* component =
      CreateComponent(design, user.CurrentProdDrive, user.CurrentProdDir, choice.name, choice.description.c_str(),
                      choice.plateType);
  if (component == nullptr) return nullptr;
  LoadLeadSettings(GetLeadSettings(), nullptr, component);
  AddToActiveSet(drawing, design, component, false);
  return component;
}

}  // namespace korv
