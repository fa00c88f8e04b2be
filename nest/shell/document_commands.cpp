#include "nest/shell/document_commands.h"

#include <new>

#include "common/device/printout.h"
#include "common/draw/draw_element.h"
#include "common/draw/profile_draw.h"
#include "common/frame/window/out_of_memory.h"
#include "common/frame/window/status_window.h"
#include "common/paths/data_paths.h"
#include "common/paths_ui/save_as_dialog.h"
#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/message_ids.h"
#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "common/shell/cad_shell_services.h"
#include "common/tables/material_combo.h"
#include "common/tables/material_tables.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "nest/files/nest_file.h"
#include "nest/model/nest_model.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "nest/shell/page_heading.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"
#include "platform/win/center_window.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/print.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kFullCheck = 0;

UserSettings& User() { return ProgramConfiguration().user; }

void RememberRecent(HWND window, const Element* header) {
  AddRecentFile(User().RecentNestFiles, header->drive, header->directory, header->name);
  UpdateRecentFileMenu(window, User().RecentNestFiles);
}

std::string StartingPattern() {
  const NestShell& shell = NestProgram();
  return shell.rememberedDialogName.empty() ? std::string(kNestPattern) : shell.rememberedDialogName;
}

// Writes the nest; the writer's result. A memory failure writes nothing
// and says so.
int WriteNest(HWND window, DesignDatabase& document, Element* header) {
  if (!NestWork().writeNestFile) return 0;
  try {
    return NestWork().writeNestFile(window, document, header);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(kSaveOutOfMemoryText);
    return 0;
  }
}

class WaitCursor {
 public:
  explicit WaitCursor(HWND window) : previous_(SetCursor(UiResources().waitCursor)) { SetCapture(window); }
  ~WaitCursor() {
    SetCursor(previous_);
    ReleaseCapture();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

void Status(const char* format, const std::string& name) { ShowStatusText(FormatC(format, name.c_str()).c_str()); }

DesignDatabase*& DialogDocument() { return NestProgram().newNestDocument; }

void InitNewNestDialog(HWND dialog) {
  NestShell& shell = NestProgram();
  NewNestChoice& choice = shell.newNest;
  CenterWindow(dialog, 0);
  const Element* header = DialogDocument() != nullptr ? CurrentNestHeader(*DialogDocument()) : nullptr;
  HWND combo = GetDlgItem(dialog, kNewNestPlateType);
  FillMaterialCombo(combo, header);
  if (choice.horizontal == 0) choice.horizontal = User().PlateAdjust.Horizontal == kAdjustRight ? kAdjustRight : kAdjustLeft;
  if (choice.vertical == 0) choice.vertical = User().PlateAdjust.Vertical == kAdjustTop ? kAdjustTop : kAdjustBottom;
  CheckRadioButton(dialog, kAdjustLeft, kAdjustRight, choice.horizontal);
  CheckRadioButton(dialog, kAdjustTop, kAdjustBottom, choice.vertical);
  const bool resizing = header != nullptr && header->nest.size[0] != 0.0 && header->nest.size[1] != 0.0;
  if (resizing) {
    SetWindowText(dialog, GetResString(kStringPlateSize));
    SetDlgItemText(dialog, kNewNestX, FormatC("%g", header->nest.size[0]).c_str());
    SetDlgItemText(dialog, kNewNestY, FormatC("%g", header->nest.size[1]).c_str());
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(header->nest.materialNumber), 0);
  } else {
    SetWindowText(dialog, GetResString(kNewNestCaption));
    for (int id : {kAdjustLeft, kAdjustRight, kAdjustTop, kAdjustBottom}) EnableWindow(GetDlgItem(dialog, id), false);
    SendMessage(combo, CB_SETCURSEL, 0, 0);
  }
}

void AcceptNewNestDialog(HWND dialog) {
  NewNestChoice& choice = NestProgram().newNest;
  const auto x = ParseDoubleC(GetDlgItemTextBytes(dialog, kNewNestX));
  const auto y = ParseDoubleC(GetDlgItemTextBytes(dialog, kNewNestY));
  if (!x || !y || *x <= 0.0 || *y <= 0.0) {
    SetFocus(GetDlgItem(dialog, kNewNestY));
    return;
  }
  choice.plateX = *x;
  choice.plateY = *y;
  const LRESULT selected = SendDlgItemMessage(dialog, kNewNestPlateType, CB_GETCURSEL, 0, 0);
  choice.material = selected < 0 ? 0 : static_cast<std::int32_t>(selected);
  User().PlateAdjust.Horizontal = choice.horizontal;
  User().PlateAdjust.Vertical = choice.vertical;
  EndDialog(dialog, 1);
}

}  // namespace

LRESULT NewNestDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitNewNestDialog(dialog);
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      NewNestChoice& choice = NestProgram().newNest;
      if (id == kAdjustLeft || id == kAdjustRight) choice.horizontal = id;
      if (id == kAdjustTop || id == kAdjustBottom) choice.vertical = id;
      if (id == IDOK) AcceptNewNestDialog(dialog);
      if (id == IDCANCEL) EndDialog(dialog, 0);
      return 1;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int RunNewNestDialog(HWND window, DesignDatabase& document) {
  DesignDatabase* previous = DialogDocument();
  DialogDocument() = &document;
  const std::intptr_t result = DialogBoxFromLibrary(kNewNestTemplate, window, NewNestDlgProc, 0);
  DialogDocument() = previous;
  return result == 1 ? 1 : 0;
}

Element* NewNest(HWND window, DesignDatabase& document) {
  NestShell& shell = NestProgram();
  std::string name = StartingPattern();
  // A nest is made in a production folder only, whose plate types it is
  // cut from: any other folder chosen is said, before its plate is asked
  // for, and the name dialog opens again.
  for (;;) {
    if (RunSaveAsDialog(kNestFileKind, kSaveAsNameNew, name, kNewNestTitle, document) == 0) {
      SetNestWindowTitle(window, document);
      return nullptr;
    }
    if (IsProductionFolder(User().CurrentProdDrive, User().CurrentProdDir)) break;
    WarningBox(NotProductionFolderText(User().CurrentProdDir).c_str());
  }
  shell.rememberedDialogName = name;
  if (NestWork().closeNestFile) NestWork().closeNestFile();
  ResetDesign(document);
  Element* header = CreateNestHeader(document);
  header->drive = User().CurrentProdDrive;
  header->directory = User().CurrentProdDir;
  header->name = name;
  if (RunNewNestDialog(window, document) == 0) {
    ReleaseNestHeader(document);
    ResetDesign(document);
    PostMessage(window, WM_COMMAND, kCommandRefresh, 0);
    SetNestWindowTitle(window, document);
    return nullptr;
  }
  const NewNestChoice& choice = shell.newNest;
  NestData& n = header->nest;
  n.size[0] = choice.plateX;
  n.size[1] = choice.plateY;
  n.materialNumber = choice.material;
  SetNestMaterialValues(header);
  n.prePiercePlate =
      User().Nest.PrePiercingEnabled && n.size[2] >= User().Nest.PrePiercingThickness ? 1u : 0u;
  BuildPlateOutline(document);
  LoadNestProcess(header);
  document.modified = 1;
  PostMessage(window, WM_COMMAND, kCommandRealSize, 0);
  Status(kNewNestStatus, header->name);
  // The new nest goes to its file at once; a failed save offers Save As
  // until one succeeds or the user gives up (the nest stays open, modified).
  if (SaveNest(window, document) == 0) {
    bool cancelled = false;
    while (SaveNestAsAsking(window, document, &cancelled) == 0 && !cancelled) {
    }
  }
  SetNestWindowTitle(window, document);
  return header;
}

void FinishNestRead(HWND window, DesignDatabase& document, Element* header) {
  LoadNestProcess(header);
  NestServices& work = NestWork();
  if (work.buildKerfGeometry && work.buildKerfGeometry(document, header) != 0 && work.applyKerfToNest) {
    work.applyKerfToNest(document, header);
  }
  if (work.afterPartsEdited) work.afterPartsEdited(nullptr, document, kFullCheck);
  if (window != nullptr) RememberRecent(window, header);
}

bool LoadNestAsCurrent(HWND owner, const std::string& drive, const std::string& directory,
                       const std::string& name) {
  auto loaded = std::make_unique<DesignDatabase>();
  ConstructDesign(*loaded, &NestProgramContext());
  const int keptCuttingOrder = NestProgramContext().nextCuttingOrder;
  NestProgramContext().nextCuttingOrder = 1;
  Element* header = CreateNestHeader(*loaded);
  header->drive = drive;
  header->directory = directory;
  header->name = name;
  int read = 0;
  bool outOfMemory = false;
  if (NestWork().readNestFile) {
    try {
      read = NestWork().readNestFile(owner, *loaded, header);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
  }
  if (read == 0 || outOfMemory) {
    // The nest on screen stays, numbered as it was.
    DestroyDesign(*loaded);
    NestProgramContext().nextCuttingOrder = keptCuttingOrder;
    if (outOfMemory) ReportOutOfMemory(kOpenOutOfMemoryText);
    return false;
  }
  ReplaceDocument(NestProgram(), std::move(loaded));
  return true;
}

DesignDatabase& OpenNest(HWND window, DesignDatabase& current) {
  NestShell& shell = NestProgram();
  UserSettings& user = User();
  const std::string keptDrive = user.CurrentProdDrive;
  const std::string keptDirectory = user.CurrentProdDir;
  std::string name = StartingPattern();
  if (shell.recentIndex == 0) {
    if (RunSaveAsDialog(kNestFileKind, kSaveAsOpen, name, kOpenNestTitle, current) == 0) {
      user.CurrentProdDrive = keptDrive;
      user.CurrentProdDir = keptDirectory;
      HoldNestFile(CurrentNestHeader(current), NestPartFiles());
      InvalidateRect(window, nullptr, true);
      return current;
    }
    shell.rememberedDialogName = name;
  } else {
    auto parts = SplitRecentFileEntry(user.RecentNestFiles[static_cast<std::size_t>(shell.recentIndex - 1)]);
    if (!parts) return current;
    user.CurrentProdDrive = parts->drive;
    user.CurrentProdDir = parts->dir;
    name = parts->name;
  }
  if (!LoadNestAsCurrent(window, user.CurrentProdDrive, user.CurrentProdDir, name)) {
    // The save question let go of the nest on screen; it is held again.
    HoldNestFile(CurrentNestHeader(CurrentDocument()), NestPartFiles());
    InvalidateRect(window, nullptr, true);
    return CurrentDocument();
  }
  DesignDatabase& opened = CurrentDocument();
  Element* header = CurrentNestHeader(opened);
  SetNestWindowTitle(window, opened);
  Status(kOpenedNestStatus, header->name);
  FinishNestRead(nullptr, opened, header);
  opened.modified = 0;
  RememberRecent(window, header);
  InvalidateRect(window, nullptr, true);
  SetNestWindowTitle(window, opened);
  return opened;
}

int SaveNest(HWND window, DesignDatabase& document) {
  Element* header = CurrentNestHeader(document);
  if (header == nullptr) return 0;
  if (header->drive.empty() || header->directory.empty() || header->name.empty()) return SaveNestAs(window, document);
  int written = 0;
  {
    WaitCursor wait(window);
    written = WriteNest(window, document, header);
  }
  if (written != 0) {
    document.modified = 0;
    Status(kSavedNestStatus, header->name);
    RememberRecent(window, header);
  }
  SetNestWindowTitle(window, document);
  return written;
}

int SaveNestAs(HWND window, DesignDatabase& document) { return SaveNestAsAsking(window, document, nullptr); }

int SaveNestAsAsking(HWND window, DesignDatabase& document, bool* cancelled) {
  NestShell& shell = NestProgram();
  Element* header = CurrentNestHeader(document);
  if (header == nullptr) return 0;
  UserSettings& user = User();
  const std::string keptDrive = user.CurrentProdDrive;
  const std::string keptDirectory = user.CurrentProdDir;
  std::string name = StartingPattern();
  if (RunSaveAsDialog(kNestFileKind, kSaveAsSave, name, kSaveNestTitle, document) == 0) {
    user.CurrentProdDrive = keptDrive;
    user.CurrentProdDir = keptDirectory;
    if (cancelled != nullptr) *cancelled = true;
    return 0;
  }
  shell.rememberedDialogName = name;
  // A failed save leaves the nest as it was: its name, its folder and
  // its program number.
  const std::string keptHeaderDrive = header->drive;
  const std::string keptHeaderDirectory = header->directory;
  const std::string keptName = header->name;
  const std::string keptProgramId(NestProgramId(header));
  header->drive = user.CurrentProdDrive;
  header->directory = user.CurrentProdDir;
  header->name = name;
  // A nest saved under a new name gets a new NC program number.
  SetNestProgramId(header, "");
  int written = 0;
  {
    WaitCursor wait(window);
    written = WriteNest(window, document, header);
  }
  if (written != 0) {
    document.modified = 0;
    RememberRecent(window, header);
  } else {
    header->drive = keptHeaderDrive;
    header->directory = keptHeaderDirectory;
    header->name = keptName;
    SetNestProgramId(header, keptProgramId);
  }
  SetNestWindowTitle(window, document);
  return written;
}

int PrintNest(HWND window, DesignDatabase& document) {
  Element* header = CurrentNestHeader(document);
  Printout printout;
  if (!printout.Choose(window)) {
    ReportPrintFailure(window, kNestTitle, printout.Failure());
    return 0;
  }
  const std::string shownName = header != nullptr ? header->name : std::string(kNestUntitledName);
  // The drawing fills the page in the printer's own pixels: fitted to the
  // page's size in millimetres it came out a few millimetres wide.
  if (printout.Start(window, {.title = PrintJobTitle(kNestTitle, shownName),
                              .cancelText = shownName,
                              .mapView = FitViewToPrinterPage})) {
    PrintPageHeading(printout.Dc(), header, kNestPrintHeading);
    auto bold = BoldPrintPenWidths();
    // A bold print draws enslaved parts with the solid one-pixel profile pen
    // rather than dotted.
    if (bold) SetAltProfilePen(true);
    RedrawDesign(printout.Dc(), document, false);
    if (bold) {
      bold.reset();
      SetAltProfilePen(false);
    }
  }
  printout.End();
  PostMessage(window, WM_COMMAND, kCommandRefresh, 0);
  if (printout.Failure().failed()) {
    // A failed job is said so, never taken for a printed one.
    ReportPrintFailure(window, kNestTitle, printout.Failure());
    return 0;
  }
  return 1;
}

int PlateSizeCommand(HWND window, DesignDatabase& document) {
  Element* header = CurrentNestHeader(document);
  if (header == nullptr) return 0;
  ShowPrompt(kPlateSizePrompt);
  if (RunNewNestDialog(window, document) == 0) return 0;
  const NewNestChoice& choice = NestProgram().newNest;
  NestData& n = header->nest;
  n.materialNumber = choice.material;
  ShiftNestForPlateEdge(header, choice.plateX - n.size[0], choice.plateY - n.size[1],
                        PlateAdjustEdges{choice.horizontal, choice.vertical});
  n.size[0] = choice.plateX;
  n.size[1] = choice.plateY;
  SetNestMaterialValues(header);
  RemovePlateOutline(document);
  BuildPlateOutline(document);
  document.modified = 1;
  SetNestWindowTitle(window, document);
  PostMessage(window, WM_COMMAND, kCommandRealSize, 0);
  return 1;
}

std::string NestWindowTitle(const DesignDatabase& document, bool minimised) {
  const Element* header = CurrentNestHeader(document);
  const char mark = document.modified ? '*' : ' ';
  const std::string title = kNestTitle;
  if (header == nullptr) return title + " - " + kNestUntitledName + mark;
  if (minimised) return title + " - " + header->name;
  const NestData& n = header->nest;
  const std::string material =
      FormatMaterialDescription(header->drive, header->directory, n.materialNumber, 0).value_or("");
  return title + " - " + header->drive + header->directory + "\\" + header->name + mark +
         " - Plate " + TruncatedText(n.size[0]) + " x " + TruncatedText(n.size[1]) + " - " + material;
}

void SetNestWindowTitle(HWND window, const DesignDatabase& document) {
  if (window == nullptr) return;
  const std::string title = NestWindowTitle(document, IsIconic(window));
  // Set only when it differs, so the caption does not flicker.
  if (GetWindowTextBytes(window) != title) SetWindowText(window, title.c_str());
}

}  // namespace korv
