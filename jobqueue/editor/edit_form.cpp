/*
 * Shows the dialog for one job queue entry and turns the chosen drive, directory type, directory
 * and tape into a checked tape path. Changing a choice only marks the directory or tape list as
 * stale, and the list is read again when it is dropped down. OK and the viewer button both go
 * through the same validation, which leaves the path in tapePath_ for them to use. The directory
 * type lives in the shared store and the stale marks in the shared context, so both must be set up
 * before the form is used.
 */
#include "jobqueue/editor/edit_form.h"

#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "formshared/text_procedures.h"
#include "jobqueue/store/job_entry.h"
#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/prog_id_form.h"
#include "jobqueue/store/program_path.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/path_name.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/win_path.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

constexpr const char* kTapeNameTooLongText = "Tape file name too long";
constexpr const char* kBrowseFilter = "Tape Files(*.tap)|*.tap|Uploaded Tapes(*.udl)|*.udl|All Files(*.*)|*.*";

// Lets the store's list-filling functions write into a combo box. It holds a reference, so it must
// not outlive the combo; the form makes one on the stack for each fill.
class ComboSink : public ListSink {
 public:
  explicit ComboSink(ComboBox& combo) : combo_(combo) {}
  void Clear() override { combo_.Clear(); }
  void AddItem(const std::string& text) override { combo_.AddItem(text); }

 private:
  ComboBox& combo_;
};

// A path that does not resolve, or that the system reports an error for, counts as no folder
// instead of throwing.
bool IsFolder(const std::string& winPath) {
  auto host = ResolveProgramPath(winPath);
  std::error_code ec;
  return host && std::filesystem::is_directory(*host, ec);
}

bool IsFile(const std::string& winPath) {
  auto host = ResolveProgramPath(winPath);
  std::error_code ec;
  return host && std::filesystem::is_regular_file(*host, ec);
}

}  // namespace

// Returns false when the path is refused or the viewer cannot be found or started. True says only
// that the viewer was started, not that it could open the tape.
bool StartTapeViewer(const std::string& viewerCommand, const std::string& tapePath) {
  // The path comes from a job line, which anyone who can write the job
  // queue file may have filled: only a drive path is shown, and a pipe, a
  // device or a folder there is not handed to the viewer to open (a
  // missing tape is, and the viewer says so).
  auto host = ResolveDrivePath(tapePath);
  std::error_code ec;
  if (!host || (std::filesystem::exists(*host, ec) && !IsRegularFileNow(*host))) return false;
  auto program = FindProgram(viewerCommand);
  if (!program) return false;
  // The viewer comes up maximized with the focus, so it shows over the
  // queue and over any viewer already open.
  auto child = StartProgram(*program, {tapePath}, nullptr, StartWindow::kMaximizedFocus);
  if (!child) return false;
  DetachProgram(*child);
  return true;
}

FrmEdit::FrmEdit(EditorContext& context) : Form("frmEdit"), context_(context) {
  SetCaption("Edit Job Queue Entry");
  SetFixedBorder(true);
  Move(0, 0, 6000, 4800);
  Label1.SetCaption("Job Name:");
  Label1.Move(120, 180, 1300, 255);
  txtJobName.Move(1500, 120, 2000, 315);
  cmdAutoAssign.SetCaption("Auto");
  cmdAutoAssign.Move(3600, 120, 800, 315);
  Label5.SetCaption("No of Transmissions:");
  Label5.Move(120, 540, 1380, 450);
  txtNoTx.Move(1500, 540, 800, 315);
  Label2.SetCaption("Drive:");
  Label2.Move(120, 1020, 1300, 255);
  drvList.Move(1500, 960, 2000, 315);
  Label6.SetCaption("Directory Type:");
  Label6.Move(120, 1440, 1380, 255);
  optNormal.SetCaption("Normal");
  optNormal.Move(1500, 1380, 1000, 315);
  optAVL.SetCaption("AVL");
  optAVL.Move(2600, 1380, 800, 315);
  OptFree.SetCaption("Free");
  OptFree.Move(3500, 1380, 800, 315);
  Label3.SetCaption("Directory:");
  Label3.Move(120, 1860, 1300, 255);
  cmbDirectory.Move(1500, 1800, 3000, 315);
  Label4.SetCaption("Tape File:");
  Label4.Move(120, 2280, 1300, 255);
  cmbTapeFile.Move(1500, 2220, 3000, 315);
  cmdBrowse.SetCaption("Browse...");
  cmdBrowse.Move(4600, 2220, 1100, 315);
  // TypeClicked enables this when the type changes to Free and disables it for the other two.
  cmdBrowse.SetEnabled(false);
  lblAVLFile.SetCaption("AvlFile");
  lblAVLFile.Move(1500, 2640, 3000, 255);
  cmdOK.SetCaption("OK");
  cmdOK.SetDefault(true);
  cmdOK.Move(600, 3600, 1200, 375);
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Cancel = true;
  cmdCancel.Move(2000, 3600, 1200, 375);
  cmdEditJorrel.SetCaption("Jorrel");
  cmdEditJorrel.Move(3400, 3600, 1200, 375);

  OnActivate = [this] {
    // The name box's visibility also tells Validate whether a job is to be stored, so hiding it
    // changes more than the layout.
    if (txtJobName.Visible()) txtJobName.SetFocus();
  };
  // The reading waits for the drop-down, so stepping through several drives does not read the
  // directories of each.
  drvList.OnChange = [this] {
    context_.dirListStale = true;
    context_.tapeListStale = true;
  };
  optNormal.OnClick = [this] { TypeClicked(kJobDirNormal); };
  optAVL.OnClick = [this] { TypeClicked(kJobDirAvl); };
  OptFree.OnClick = [this] { TypeClicked(kJobDirFree); };
  cmbDirectory.OnClick = [this] {
    SetScreenMousePointer(kPointerHourglass);
    // The selected tape belonged to the directory chosen before.
    cmbTapeFile.SetListIndex(-1);
    context_.tapeListStale = true;
    SetScreenMousePointer(kPointerDefault);
  };
  cmbDirectory.OnDropDown = [this] {
    if (context_.dirListStale) FillDirectoryList();
  };
  cmbTapeFile.OnDropDown = [this] {
    if (!context_.tapeListStale) return;
    context_.tapeListStale = false;
    SetScreenMousePointer(kPointerHourglass);
    ComboSink sink(cmbTapeFile);
    FillTapeList(*context_.store, sink, drvList.Drive(), cmbDirectory.Text());
    SetScreenMousePointer(kPointerDefault);
  };
  cmdAutoAssign.OnClick = [this] {
    // The number in the form the queue's machine asks for it.
    const std::string number = std::to_string(GetNextProgID(*context_.store));
    const ProgIdForm form = ReadProgIdForm(context_.settingsFile, context_.store->currentQueue);
    // A number that cannot be put in that form is shown as it is; Validate judges it again by the
    // same settings.
    txtJobName.SetText(InProgIdForm(number, form).value_or(number));
    context_.store->autoAssign = true;
  };
  cmdBrowse.OnClick = [this] { Browse(); };
  cmdCancel.OnClick = [this] {
    // An empty name sets a cancelled form apart: after OK the box holds either a validated name
    // or, when hidden, a tape path that is not empty.
    txtJobName.SetText("");
    Hide();
  };
  cmdOK.OnClick = [this] {
    if (!Validate()) return;
    // With no job name to give, the hidden box carries the tape path out of the form.
    if (!txtJobName.Visible()) txtJobName.SetText(tapePath_);
    Hide();
  };
  // Makes the same checks as OK, including the overwrite question, but leaves the form open after
  // starting the viewer.
  cmdEditJorrel.OnClick = [this] {
    if (!Validate()) return;
    if (!txtJobName.Visible()) txtJobName.SetText(tapePath_);
    StartTapeViewer(context_.viewerCommand, tapePath_);
  };
}

void FrmEdit::TypeClicked(int16_t type) {
  // A click on the type already in force leaves the lists as they were filled.
  if (context_.store->currentDirType == type) return;
  context_.store->currentDirType = type;
  context_.dirListStale = true;
  context_.tapeListStale = true;
  cmdBrowse.SetEnabled(type == kJobDirFree);
}

void FrmEdit::FillDirectoryList() {
  context_.dirListStale = false;
  SetScreenMousePointer(kPointerHourglass);
  ComboSink sink(cmbDirectory);
  FillJobDirectoryList(*context_.store, sink, drvList.Drive());
  SetScreenMousePointer(kPointerDefault);
}

// Splits the chosen path over the drive, directory and tape controls and remembers its folder for
// the next browse. C:\TAPES\A.tap becomes C:, \TAPES and A.tap.
void FrmEdit::Browse() {
  CMDialog.DialogTitle = "Browse";
  CMDialog.DefaultExt = "tap";
  CMDialog.Flags = kOfnHideReadOnly | kOfnPathMustExist | kOfnFileMustExist;
  std::string filter = kBrowseFilter;
  std::string extra = TrimApiBuffer(GetPrivateProfileString("Browser", "Filter", "", context_.settingsFile));
  if (!extra.empty()) filter = extra + "|" + filter;
  CMDialog.Filter = filter;
  // The index counts from 1: it picks the uploaded tapes in the built-in filter, or the ordinary
  // tape files when the settings put one more entry in front.
  CMDialog.FilterIndex = 2;
  CMDialog.InitDir = TrimApiBuffer(GetPrivateProfileString("Browser", "DefaultPath", "", context_.settingsFile));
  // Cleared so that a name left from an earlier browse is not taken for a choice now; an empty
  // name afterwards means nothing was chosen.
  CMDialog.FileName.clear();
  // The dialog may change the program's current drive and folder.
  char drive = GetCurrentDrive();
  std::string folder = GetCurrentDirectory();
  CMDialog.ShowOpen();
  SetCurrentDrive(drive);
  SetCurrentDirectory(folder);
  const std::string chosen = CMDialog.FileName;
  if (chosen.empty()) return;
  size_t slash = chosen.rfind('\\');
  std::string dir = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  if (dir.size() > 3) dir.pop_back();
  WritePrivateProfileString("Browser", "DefaultPath", dir, context_.settingsFile);
  if (dir.size() >= 2) drvList.SetDrive(dir.substr(0, 2));
  cmbDirectory.SetText(dir.size() > 2 ? dir.substr(2) : std::string());
  cmbTapeFile.SetText(file);
}

// Returns false so that a check in Validate can report, move the focus and give up in one
// statement.
bool FrmEdit::Fail(const std::string& text, Control& focus) {
  MsgBox(text, kMsgOkOnly | kMsgExclamation, context_.appTitle);
  focus.SetFocus();
  return false;
}

// Checks the name, directory, tape and finished job line in that order and stops at the first
// failure. Along the way it rewrites the name in the queue's form, fills askedJobValue and sets
// tapePath_, which is meant to be used only after a true result.
bool FrmEdit::Validate() {
  JobQueueStore& store = *context_.store;
  if (txtJobName.Visible()) {
    std::string name = txtJobName.Text();
    if (name.empty()) return Fail("No Job Name Stated", txtJobName);
    const std::optional<std::string> formed =
        InProgIdForm(name, ReadProgIdForm(context_.settingsFile, store.currentQueue));
    if (!formed) return Fail("Invalid Job Name", txtJobName);
    name = *formed;
    // A name the job queue file cannot hold as a key would be refused only
    // after the editor had closed with everything typed.
    if (!IsStorableJobName(name)) return Fail("Invalid Job Name", txtJobName);
    txtJobName.SetText(name);
    std::string existing;
    store.ini().LGPPIni(store.currentQueue, name, "", existing, 256, store.jobQueueFile());
    // Taken before the question is put, so it holds the value that the overwrite answer refers to;
    // empty counts as no such job.
    context_.askedJobValue = existing;
    // Case is ignored: while JOB1 is edited, typing job1 is still the same job and asks nothing. A
    // new entry asks whenever the name is taken.
    bool renamed = !context_.editing || !EqualsNoCase(name, context_.previousJobName);
    if (!existing.empty() && renamed) {
      int answer = MsgBox(name + " Already Exists - Overwrite?", kMsgYesNo | kMsgExclamation, context_.appTitle);
      if (answer != kAnswerYes) {
        txtJobName.SetFocus();
        return false;
      }
    }
  }
  // A job's directory and tape are fields of its value, which a comma
  // would split.
  const bool stored = txtJobName.Visible();
  const std::string directory = cmbDirectory.Text();
  if (directory.empty()) return Fail("Missing directory name", cmbDirectory);
  if (stored && !IsStorableJobField(directory)) return Fail("Invalid directory name", cmbDirectory);
  // Keeps the letter and colon and cuts off anything the drive list holds after them.
  const std::string drive = drvList.Drive().substr(0, 2);
  const std::string root = store.config().rootDir;
  // Normal and AVL directories are placed in their trees, which may refuse them. A Free directory
  // is joined to the drive as typed, so \TAPES on C: gives C:\TAPES.
  const int16_t type = store.currentDirType;
  // A directory that could lead out of its tree names no folder.
  const std::optional<std::string> folder =
      type == kJobDirNormal ? DataTreePath(drive, root, TreeSpelling::Small).Production().Directory(directory).Text()
      : type == kJobDirAvl  ? DataTreePath::AvlTree(drive, TreeSpelling::Small).Directory(directory).Text()
                            : drive + directory;
  if (!folder || !IsFolder(*folder)) return Fail("Invalid directory name", cmbDirectory);
  const std::string tape = cmbTapeFile.Text();
  if (tape.empty()) return Fail("Missing tape file name", cmbTapeFile);
  // An AVL tape name is looked up rather than used as a file name, so the limits on path names
  // apply only to the other types.
  if (type != kJobDirAvl && tape.size() > kMaxPathNameLength) return Fail(kTapeNameTooLongText, cmbTapeFile);
  if ((type != kJobDirAvl && !IsSafePathName(tape)) || (stored && !IsStorableJobField(tape))) {
    return Fail("Invalid tape file name or tape not found", cmbTapeFile);
  }
  if (type == kJobDirNormal) {
    tapePath_ = ProductionTapePath(drive, root, directory, tape).value_or(std::string());
  } else if (type == kJobDirFree) {
    // The root already ends in a backslash, and a second one would give C:\\A.tap.
    tapePath_ = directory == "\\" ? drive + "\\" + tape : drive + directory + "\\" + tape;
  } else {
    // A missing binder and a binder that returns null both end as no tape found.
    GetAvlTapeNamesFn get = store.bindAvlTapeNames ? store.bindAvlTapeNames() : nullptr;
    // One byte longer than the field and filled with zeros: strncpy adds no terminator when the
    // name fills its limit, so the end of the string comes from this filling.
    std::vector<char> names(kAvlTapeNameField + 1, '\0');
    std::strncpy(names.data(), tape.c_str(), kAvlTapeNameLength);
    int32_t numbers[1] = {0};
    int32_t error = 0;
    int32_t found = get ? get(&error, 1, drive.c_str(), directory.c_str(), names.data(), numbers) : 0;
    // Without a tape number the path would name another tape.
    if (found < 1) {
      cmbTapeFile.SetFocus();
      return false;
    }
    // Tape number 42 gives f42.tap, which is also shown on the form.
    std::string file = "f" + std::to_string(numbers[0]) + ".tap";
    lblAVLFile.SetCaption(file);
    tapePath_ = AvlTapePath(drive, directory, file).value_or(std::string());
  }
  // A tape name that could lead out of the tape folder names no tape.
  if (tapePath_.empty() || (cmdOK.Caption() == "Send" && !IsFile(tapePath_))) {
    return Fail("Invalid tape file name or tape not found", cmbTapeFile);
  }
  // The job's line must hold the whole path: the queue would refuse it only
  // after the editor had closed with everything typed.
  const std::optional<std::string_view> avlName =
      type == kJobDirAvl ? std::optional<std::string_view>(tape) : std::nullopt;
  // Built only to test whether it can be stored, then dropped; the time stamp is that of the
  // check.
  const std::string line = JobLineValue(tapePath_, TransmissionsOf(txtNoTx.Text()), JobStamp(Now()), avlName);
  if (stored && !IsStorableJobValue(line)) return Fail(kTapeNameTooLongText, cmbTapeFile);
  return true;
}

}  // namespace korv
