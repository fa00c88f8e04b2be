/*
 * Carries out the File menu's work on the current design and keeps the document, the shell's open
 * data file and the window title in step. Opening reads into a separate DesignDatabase and
 * replaces the document only after the read succeeds, so a failed load leaves the old design and
 * its file in place. Both save commands write through WriteDesign, and a saved design joins the
 * recent list only after a nonzero result. Printing draws the page heading first and then the
 * design, inside one Printout.
 */
#include "design/shell/document_commands.h"

#include <cstdio>
#include <ctime>
#include <new>

#include "common/device/printout.h"
#include "common/draw/draw_element.h"
#include "common/files/design_file.h"
#include "common/frame/window/status_window.h"
#include "common/paths/data_paths.h"
#include "common/paths_ui/save_as_dialog.h"
#include "common/resource_ids/message_ids.h"
#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "common/shell/cad_shell_services.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "design/shell/design_shell.h"
#include "design/import/exchange_commands.h"
#include "design/shell/file_reports.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/local_time.h"
#include "platform/win/print.h"
#include "platform/win/window.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

namespace {


UserSettings& User() { return ProgramConfiguration().user; }

// The menu is updated straight after the list, so the two stay in step.
void RememberRecent(HWND window, const DesignDatabase& design) {
  AddRecentFile(User().RecentDesignFiles, design.drive, design.directory, design.name);
  UpdateRecentFileMenu(window, User().RecentDesignFiles);
}

// All three parts of the path must be set. If one is empty, SaveDesign goes to the Save As dialog
// instead of writing.
bool Named(const DesignDatabase& design) {
  return !design.name.empty() && !design.directory.empty() && !design.drive.empty();
}

// Open and Save As share the remembered name, so each dialog starts from the last name accepted in
// either. The pattern serves while that name is still empty.
std::string StartingPattern(const DesignShell& shell) {
  return shell.rememberedDialogName.empty() ? std::string(kDesignPattern) : shell.rememberedDialogName;
}

// Writes the design, telling a memory failure apart; the writer's result.
int WriteDesign(DesignDatabase& design) {
  DesignShell& shell = Shell();
  // Running out of memory becomes 0, the result the save commands already treat as a failed write,
  // so they need no handler of their own.
  try {
    return SaveDesignFile(design, shell.dataFile, PartFiles());
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(kSaveOutOfMemoryText);
    return 0;
  }
}

// Ties the wait cursor to a scope, so the previous cursor comes back on every way out, an
// exception included. Copying is off because each copy would restore the cursor again.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(UiResources().waitCursor)) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace

// Resets the same database object instead of replacing it, so references to the design stay good,
// unlike after an open. The real-size command is sent, not posted, and so is handled before the
// title is set.
int NewDesign(HWND window, DesignDatabase& design) {
  ResetDesign(design);
  InvalidateRect(window, nullptr, true);
  ShowPrompt(kDatabaseClearedPrompt);
  SendMessage(window, WM_COMMAND, kCommandRealSize, 0);
  SetWindowTitle(window, design);
  return 1;
}

bool LoadDesignAsCurrent(HWND window, const std::string& drive, const std::string& directory,
                         const std::string& name) {
  DesignShell& shell = Shell();
  auto loaded = std::make_unique<DesignDatabase>();
  ConstructDesign(*loaded, &DesignProgramContext());
  // The path must be set before the load, because LoadDesignFile gets no path of its own and has
  // only the design to take it from.
  loaded->drive = drive;
  loaded->directory = directory;
  loaded->name = name;
  // The old design lets go of its file only once the new one has loaded.
  DesignDataFile previousFile = std::move(shell.dataFile);
  shell.dataFile = DesignDataFile{};
  try {
    LoadDesignFile(*loaded, shell.dataFile, PartFiles());
  } catch (const DesignFileError& error) {
    // Whatever the failed read opened is closed before the old file moves back into its place.
    shell.dataFile.Close();
    shell.dataFile = std::move(previousFile);
    ReportDesignFileError(error);
    // Undoes ConstructDesign. Only the failure paths do this; on success the shell takes the new
    // design over.
    DestroyDesign(*loaded);
    return false;
  } catch (const std::bad_alloc&) {
    shell.dataFile.Close();
    shell.dataFile = std::move(previousFile);
    DestroyDesign(*loaded);
    ReportOutOfMemory(kOpenOutOfMemoryText);
    return false;
  }
  previousFile.Close();
  // Ownership passes to the shell here. Callers must fetch CurrentDesign() again and not go on
  // with a reference taken earlier.
  ReplaceDocument(Shell(), std::move(loaded));
  (void)window;
  return true;
}

DesignDatabase& OpenDesign(HWND window, DesignDatabase& current) {
  DesignShell& shell = Shell();
  UserSettings& user = User();
  std::string name = StartingPattern(shell);
  // Index 0 asks through the dialog; other values count the recent files from one, so 3 reads
  // RecentDesignFiles[2].
  if (shell.recentIndex == 0) {
    if (RunSaveAsDialog(kDesignFileKind, kSaveAsOpen, name, kOpenDesignTitle, current) == 0) return current;
    shell.rememberedDialogName = name;
  } else {
    auto parts = SplitRecentFileEntry(user.RecentDesignFiles[shell.recentIndex - 1]);
    if (!parts) return current;
    // The load below takes drive and folder from the user settings on both routes, so a recent
    // entry has to store its own there first.
    user.CurrentDesignDrive = parts->drive;
    user.CurrentDesignDir = parts->dir;
    name = parts->name;
  }
  if (!LoadDesignAsCurrent(window, user.CurrentDesignDrive, user.CurrentDesignDir, name)) {
    // Posted, not sent, so the refresh waits for the message loop and does not run inside this
    // call.
    PostMessage(window, WM_COMMAND, kCommandRefresh, 0);
    return CurrentDesign();
  }
  DesignDatabase& opened = CurrentDesign();
  SetWindowTitle(window, opened);
  PostMessage(window, WM_COMMAND, kCommandRefresh, 0);
  RememberRecent(window, opened);
  return opened;
}

int SaveDesign(HWND window, DesignDatabase& design) {
  if (!Named(design)) return SaveDesignAs(window, design);
  int written = 0;
  {
    WaitCursor wait;
    written = WriteDesign(design);
    // Only a design that is really on disk belongs in the recent list.
    if (written != 0) RememberRecent(window, design);
  }
  SetWindowTitle(window, design);
  return written;
}

// The writer finds the path in the design, so the new path goes in before the write. The old one
// is kept aside and put back if the dialog is cancelled or nothing is written.
int SaveDesignAs(HWND window, DesignDatabase& design) {
  DesignShell& shell = Shell();
  const std::string keptDrive = design.drive;
  const std::string keptDirectory = design.directory;
  const std::string keptName = design.name;
  const bool keptFromSettings = design.folderFromSettings;
  std::string name = StartingPattern(shell);
  // A proposed name replaces only a wildcard: "*.des" gives way to it, while a remembered
  // "plate.des" stays.
  if (!design.proposedName.empty() && !name.empty() && name[0] == '*') name = design.proposedName;
  bool placeChosen = false;
  if (RunSaveAsDialog(kDesignFileKind, kSaveAsSave, name, kSaveDesignTitle, design, &placeChosen) == 0) {
    // The dialog was handed the design itself, so the path is restored even though nothing was
    // chosen.
    design.drive = keptDrive;
    design.directory = keptDirectory;
    design.name = keptName;
    SetWindowTitle(window, design);
    return 0;
  }
  shell.rememberedDialogName = name;
  design.drive = User().CurrentDesignDrive;
  design.directory = User().CurrentDesignDir;
  design.name = name;
  design.folderFromSettings = !placeChosen;
  int written = 0;
  {
    WaitCursor wait;
    // The shell has room for one data file, so the one held under the former name is closed before
    // the write under the new name.
    shell.dataFile.Close();
    written = WriteDesign(design);
    if (written != 0) RememberRecent(window, design);
  }
  SetWindowTitle(window, design);
  if (written == 0) {
    design.drive = keptDrive;
    design.directory = keptDirectory;
    design.name = keptName;
    design.folderFromSettings = keptFromSettings;
    SetWindowTitle(window, design);
  }
  return written;
}

// A changed design without a name gives "Design - <UNTITLED>*". Drive "C:", directory "\JOBS" and
// name "a.des" give "Design - C:\JOBS\a.des" with a star or a blank after it. The minimised form
// of a named design drops both folder and mark.
std::string DesignWindowTitle(const DesignDatabase& design, bool minimised) {
  const char mark = design.modified ? '*' : ' ';
  if (design.name.empty()) return std::string(kDesignTitle) + " - " + kUntitledName + mark;
  if (minimised) return std::string(kDesignTitle) + " - " + design.name;
  return std::string(kDesignTitle) + " - " + design.drive + design.directory + "\\" + design.name + mark;
}

void SetWindowTitle(HWND window, const DesignDatabase& design) {
  if (window == nullptr) return;
  const std::string title = DesignWindowTitle(design, IsIconic(window));
  // Set only when it differs, over the 128 characters the title keeps, so
  // the caption does not flicker on every command.
  const std::string present = GetWindowTextBytes(window);
  if (present.substr(0, 128) != title.substr(0, 128)) SetWindowText(window, title.c_str());
}

// The remainder by 100 keeps two digits of the year: 1999 prints as 99, 2005 as 05.
std::string PageHeaderDateTime() {
  const LocalTime now = GetLocalTime();
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d - %02d:%02d:%02d  ", now.day, now.month, now.year % 100,
                now.hour, now.minute, now.second);
  return text;
}

// Rows are counted in text lines: heading and time on the first, the rule on the second, the file
// on the third. With a text height of 20 and external leading of 4 they start at 24, 48 and 72.
void PrintPageHeader(HDC dc, const DesignDatabase& design, int headingId) {
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  // At least 1, so the right margin of two characters never shrinks to nothing.
  const int charWidth = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 1;
  RECT area{0, lineHeight, GetDeviceCaps(dc, HORZRES) - 2 * charWidth,
            GetDeviceCaps(dc, VERTRES) - 2 * lineHeight};
  const std::string heading = GetResString(static_cast<unsigned>(headingId));
  TextOut(dc, area.left, area.top, heading.c_str(), static_cast<int>(heading.size()));
  const std::string stamp = PageHeaderDateTime();
  RECT line = area;
  DrawText(dc, stamp.c_str(), static_cast<int>(stamp.size()), &line, DT_RIGHT | DT_SINGLELINE);
  const std::string rule = PrintedRule(dc, '=', area.right - area.left);
  TextOut(dc, 0, 2 * lineHeight, rule.c_str(), static_cast<int>(rule.size()));
  const std::string file = design.name.empty()
                               ? std::string(kUntitledDesignHeading)
                               : "Design File: " + design.drive + design.directory + "\\" + design.name;
  TextOut(dc, 0, 3 * lineHeight, file.c_str(), static_cast<int>(file.size()));
}

int PrintDesign(HWND window, DesignDatabase& design) {
  Printout printout;
  if (!printout.Choose(window)) {
    ReportPrintFailure(window, kDesignTitle, printout.Failure());
    return 0;
  }
  const std::string shownName = design.name.empty() ? std::string(kUntitledName) : design.name;
  if (printout.Start(window, {.title = PrintJobTitle(kDesignTitle, shownName),
                              .cancelText = shownName,
                              .mapView = FitViewToPrinterPage})) {
    PrintPageHeader(printout.Dc(), design, kStringHardcopyHeading);
    // It needs a name to live through RedrawDesign; an unnamed result would be destroyed before
    // the drawing starts.
    const auto bold = BoldPrintPenWidths();
    RedrawDesign(printout.Dc(), design, false);
  }
  // Runs whether or not Start succeeded, and the failure check below then covers both cases.
  printout.End();
  InvalidateRect(window, nullptr, true);
  if (printout.Failure().failed()) {
    // A failed job is said so, never taken for a printed one.
    ReportPrintFailure(window, kDesignTitle, printout.Failure());
    return 0;
  }
  return 1;
}

}  // namespace korv
