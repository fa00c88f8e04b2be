/*
 * Runs the manager's main window, where the user picks a queue and adds, edits, views or deletes
 * its jobs. Loading the form runs Start, which reads the settings, creates the store, converts the
 * queue file if needed and fills the lists. shownValues_ keeps the file value behind each listed
 * job, under its name in capitals; edits and deletions are checked against it, so a job changed in
 * the file meanwhile is reported instead of overwritten. Add and Edit share one editor form and
 * the loop in DecideInEditor. Closing and termination signals both end in SaveAndEnd.
 */
#include "jobqueue/manager/main_form.h"

#include <algorithm>

#include "formshared/centre_form.h"
#include "formshared/config_ini.h"
#include "formshared/text_procedures.h"
#include "jobqueue/manager/delete_form.h"
#include "jobqueue/manager/job_list_line.h"
#include "jobqueue/manager/list_import_form.h"
#include "jobqueue/manager/post_box.h"
#include "jobqueue/manager/post_box_options_form.h"
#include "jobqueue/manager/queue_conversion.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

// The key sequence that opens the list import. The leading space is the place taken by a first
// double click on the form, which sets the count to 1; the seven letters bring it to 8, and a
// second double click then opens the dialog.
constexpr const char* kConvertEntry = " CONVERT";
constexpr const char* kNothingEditedText = "Nothing was changed.";
constexpr const char* kNothingAddedText = "Nothing was added.";
// Must equal the length of kConvertEntry, space included, since KeyTyped uses it as the bound for
// indexing that text.
constexpr int kConvertEntryLength = 8;

// Lets the store's directory listing fill a combo box through the ListSink interface. It only
// refers to the combo box, which must outlive it.
class ComboListSink : public ListSink {
 public:
  explicit ComboListSink(ComboBox& combo) : combo_(combo) {}
  void Clear() override { combo_.Clear(); }
  void AddItem(const std::string& text) override { combo_.AddItem(text); }

 private:
  ComboBox& combo_;
};

}  // namespace

// The editor is created on first use and then kept, so its controls still hold the previous job's
// texts; AddJob and FillEditorFromJob must set what they rely on each time.
FrmEdit& JobQueueApp::Editor() {
  if (!editor) editor = std::make_unique<FrmEdit>(editorContext);
  return *editor;
}

FrmJobQueue::FrmJobQueue(JobQueueApp& app) : Form("frmJobQueue"), app_(app) {
  SetFixedBorder(true);
  Move(0, 0, 6600, 5400);
  // Lets the form see keys typed while one of its controls has the focus, which KeyTyped needs.
  KeyPreview = true;
  lblQueues.SetCaption("Queue Name:");
  lblQueues.Move(120, 180, 1275, 255);
  lstQueues.Style = 2;
  lstQueues.Move(1400, 120, 3000, 315);
  lblJobs.SetCaption("Jobs:");
  lblJobs.Move(120, 600, 1200, 255);
  lstJobs.Sorted = true;
  lstJobs.MultiSelect = 2;
  lstJobs.Move(120, 900, 4300, 3600);
  lblJobCount.Move(120, 4600, 4300, 255);
  const char* captions[] = {"&Add...", "&Edit...", "&Delete...", "&Jorrel", "&Options...", "&Update", "&Close"};
  CommandButton* buttons[] = {&cmdAdd, &cmdEdit, &cmdDelete, &cmdJorrel, &cmdOptions, &cmdUpdate, &cmdClose};
  for (int i = 0; i < 7; ++i) {
    buttons[i]->SetCaption(captions[i]);
    buttons[i]->Move(4700, 900 + i * 480, 1600, 375);
  }
  // These three act on a chosen job, so they stay off until a click in the job list.
  cmdEdit.SetEnabled(false);
  cmdDelete.SetEnabled(false);
  cmdJorrel.SetEnabled(false);
  cmdOptions.SetVisible(false);
  UpdateTimer.SetInterval(60000);
  UpdateTimer.SetEnabled(false);

  OnLoad = [this] { Start(); };
  lstQueues.OnClick = [this] {
    // Clicks raised while LoadQueueNames fills the list are ignored; at startup there is no queue
    // loaded yet for them to change.
    if (!app_.queuesFilled) return;
    SetScreenMousePointer(kPointerHourglass);
    app_.keyCount = 0;
    app_.store->currentQueue = lstQueues.Text();
    LoadQueueJobs();
    SetScreenMousePointer(kPointerDefault);
  };
  lstJobs.OnClick = [this] {
    app_.keyCount = 0;
    cmdEdit.SetEnabled(true);
    cmdJorrel.SetEnabled(true);
    cmdDelete.SetEnabled(true);
    // Edit and Jorrel work on this one name, while Delete goes by the selected lines of the list.
    app_.selectedJob = JobNameOfLine(lstJobs.Text());
  };
  lstJobs.OnDblClick = [this] { EditJob(); };
  cmdAdd.OnClick = [this] { AddJob(); };
  cmdEdit.OnClick = [this] { EditJob(); };
  cmdDelete.OnClick = [this] { DeleteJobs(); };
  cmdJorrel.OnClick = [this] { ViewJob(); };
  cmdOptions.OnClick = [this] { ShowOptions(); };
  cmdUpdate.OnClick = [this] {
    SetScreenMousePointer(kPointerHourglass);
    app_.keyCount = 0;
    LoadQueueJobs();
    ClearSelection();
    SetScreenMousePointer(kPointerDefault);
  };
  cmdClose.OnClick = [this] { Unload(); };
  OnUnload = [this](int&) { SaveAndEnd(); };
  UpdateTimer.OnTimer = [this] { TimerTick(); };
  OnKeyPress = [this](int& ascii) { KeyTyped(ascii); };
  OnDblClick = [this] { DoubleClicked(); };
}

// The order matters: the settings come before the store built from them, the store before the
// editor context that points to it, and the queue names and file conversion before the first job
// listing. The window is shown before the jobs are read, so the user sees it while a long queue
// loads.
void FrmJobQueue::Start() {
  SetAppTitle(kManagerAppTitle);
  // A second instance ends here, before it has read settings or opened the log.
  if (PrevInstance()) {
    Beep();
    MsgBox("Job Queue Manager is already an active task. Please switch to this task.", kMsgOkOnly | kMsgCritical);
    End();
    return;
  }
  app_.windowTitle = std::string("Job Queue Manager - ") + kManagerVersion;
  SetScreenMousePointer(kPointerHourglass);
  SetCaption(app_.windowTitle);
  app_.messages.SetCaption(app_.windowTitle);
  app_.editorContext.dirListStale = true;
  app_.editorContext.tapeListStale = true;
  const std::filesystem::path configIni = LocateConfigIni();
  // A settings path set beforehand is kept; the standard one is used only when none was given.
  if (app_.settings.file.empty()) app_.settings.file = ManagerSettingsFile();
  app_.settings = ReadManagerSettings(app_.settings.file);
  const ManagerSettings& s = app_.settings;
  app_.currentDrive = s.defaultDrive;
  if (!s.defaultDrive.empty()) SetCurrentDrive(s.defaultDrive[0]);
  if (s.postBoxEnabled) {
    app_.postBoxEnabled = true;
    // The first post box check comes after a full interval, not at startup.
    app_.countdown = s.checkInterval;
    cmdOptions.SetVisible(true);
    UpdateTimer.SetEnabled(true);
  }
  JobQueueConfig config;
  ReadInstallation(configIni, config);
  config.transactionLogging = s.transactionLogging;
  config.avlBeeps = s.avlBeeps;
  config.defaultDrive = s.defaultDrive;
  config.windowTitle = app_.windowTitle;
  app_.store = std::make_unique<JobQueueStore>(config);
  JobQueueStore& store = *app_.store;
  store.messages = &app_.messages;
  store.bindAvlTapeNames = [this] { return app_.avl.Bind(&app_.messages); };
  store.currentJob = ReadCurrentJob(s.file);
  // A manager that has written no job yet (a new shop floor) offers the
  // site's drive, DefaultDrive, whose data tree its first Add lists.
  if (!store.currentJob.drive.empty()) app_.currentDrive = store.currentJob.drive;
  app_.editorContext.store = &store;
  app_.editorContext.settingsFile = s.file;
  app_.editorContext.appTitle = kManagerAppTitle;
  // Created only now, when the context it refers to holds the store, settings file and title.
  FrmEdit& editor = app_.Editor();
  editor.optAVL.SetEnabled(s.avlEnabled);
  editor.OptFree.SetEnabled(s.freeBrowse);
  // From here a PC shutting down, Ctrl+C or a closed session ends the
  // program as Close does, so every "PROGRAM STARTS" in the log has its
  // "PROGRAM ENDS" and the current job is saved: the handling is in place
  // before the line is written, and a signal is taken on the loop.
  signals_ = std::make_unique<TerminationSignals>(FormsEventLoop(), [this](int) { SaveAndEnd(); });
  store.log().LogQueueTransaction(-1, "**** PROGRAM STARTS ********");
  LoadQueueNames();
  // Set by hand, because the queue list's click handler ignores the selection made during filling.
  store.currentQueue = lstQueues.List(0);
  if (!ConvertJobQueueFile(app_, *this, 1.0f)) {
    End();
    return;
  }
  // The program may have been ended while the conversion ran; the window must not appear then.
  if (Ended()) return;
  CentreForm(*this);
  Show();
  LoadQueueJobs();
  SetScreenMousePointer(kPointerDefault);
}

// queuesFilled is false for the duration, so choosing the first name here does not load jobs
// through the click handler.
void FrmJobQueue::LoadQueueNames() {
  app_.queuesFilled = false;
  lstQueues.Clear();
  for (const std::string& name : ReadQueueNames(app_.settings.file)) lstQueues.AddItem(name);
  lstQueues.SetListIndex(0);
  app_.queuesFilled = true;
}

void FrmJobQueue::LoadQueueJobs() {
  lblJobCount.SetCaption("Updating...");
  // Only paint: a key typed ahead (an arrow, then Alt+E) must act on the new
  // queue's jobs, not pick and edit a job of the list about to go.
  PaintPending();
  lstJobs.Clear();
  // The values are stored by job name alone, so those of the previous queue must go: the new queue
  // may hold a job of the same name.
  shownValues_.clear();
  lstJobs.AddItems(ReadQueueJobLines(*app_.store, app_.settings.jobListFormat, app_.settings.speedRead, &shownValues_));
  ShowJobCount();
}

// Reads the value back from the file, so the line and the remembered value show what was stored
// rather than what was typed.
void FrmJobQueue::AddJobLine(const std::string& jobName) {
  std::string value;
  lstJobs.AddItem(JobListLineOf(*app_.store, app_.settings.jobListFormat, jobName, false, &value));
  shownValues_[UpperAscii(jobName)] = value;
}

// An empty value means it was not read when the line was made, as with the format JN. It is then
// read now and kept, and from this moment serves as the state the user was shown.
std::string FrmJobQueue::ShownValue(const std::string& jobName) {
  std::string& shown = shownValues_[UpperAscii(jobName)];
  if (shown.empty()) {
    JobQueueStore& store = *app_.store;
    store.ini().LGPPIni(store.currentQueue, jobName, "", shown, 256, store.jobQueueFile());
  }
  return shown;
}

// Replaces the job's line with one made from the value now in the file and returns its new index,
// or -1 when the job is gone (now is empty). A line of -1 means there is no old line to remove.
// The remembered value changes along with the line, so the next attempt is checked against what
// the user now sees.
int FrmJobQueue::ShowJobAsItIs(int line, const std::string& jobName, const std::string& now, bool select) {
  if (line >= 0 && line < lstJobs.ListCount()) lstJobs.RemoveItem(line);
  if (now.empty()) {
    shownValues_.erase(UpperAscii(jobName));
    ShowJobCount();
    return -1;
  }
  lstJobs.AddItem(JobListLineOf(*app_.store, app_.settings.jobListFormat, jobName + "=" + now, true));
  shownValues_[UpperAscii(jobName)] = now;
  // The list is sorted, so the new line may not stand where the old one did and has to be looked
  // up.
  const int index = JobLineIndex(jobName);
  if (select && index >= 0) lstJobs.SetSelected(index, true);
  ShowJobCount();
  return index;
}

// Tells the user that the job is no longer as shown and then updates its line. The hourglass is
// taken off first, as the message waits for the user.
void FrmJobQueue::ShowChangedJob(const std::string& jobName, const std::string& shown, const std::string& now,
                                 const char* nothingDone) {
  SetScreenMousePointer(kPointerDefault);
  MsgBox(JobChangedText(jobName, app_.store->currentQueue, shown, now, {}, nothingDone), kMsgOkOnly | kMsgExclamation,
         app_.windowTitle);
  ShowJobAsItIs(JobLineIndex(jobName), jobName, now, false);
}

void FrmJobQueue::ShowJobCount() { lblJobCount.SetCaption(std::to_string(lstJobs.ListCount())); }

// Selection flags and list index are separate in a multi-select list, so both are reset.
// app_.selectedJob keeps its last name.
void FrmJobQueue::ClearSelection() {
  for (int i = 0; i < lstJobs.ListCount(); ++i) lstJobs.SetSelected(i, false);
  lstJobs.SetListIndex(-1);
  cmdEdit.SetEnabled(false);
  cmdJorrel.SetEnabled(false);
  cmdDelete.SetEnabled(false);
}

// Compares without regard to case, and returns -1 for an empty name or one that is not listed.
int FrmJobQueue::JobLineIndex(const std::string& jobName) const {
  if (jobName.empty()) return -1;
  for (int i = 0; i < lstJobs.ListCount(); ++i) {
    if (EqualsNoCase(JobNameOfLine(lstJobs.List(i)), jobName)) return i;
  }
  return -1;
}

void FrmJobQueue::RemoveJobLine(const std::string& jobName) {
  const int line = JobLineIndex(jobName);
  if (line >= 0) lstJobs.RemoveItem(line);
}

// A dialog closed by a key gives the focus back to the button that opened
// it, which the cleared selection then disables: the keys would go to no
// control, and the next Tab to the queue list, where an arrow key changes
// the queue. The job list takes them instead, on the job the dialog was
// about, with nothing selected until the user picks a job.
void FrmJobQueue::FocusJobList(const std::string& jobName) {
  const int line = JobLineIndex(jobName);
  // ListIndex is read here because FocusJobLine resets it to -1 before placing the caret.
  FocusJobLine(line >= 0 ? line : lstJobs.ListIndex());
}

void FrmJobQueue::FocusJobLine(int index) {
  ClearSelection();
  // Deletions may have shortened the list: with 5 jobs and the last one deleted, index 4 becomes
  // 3. An empty list gives -1.
  lstJobs.SetCaretIndex(std::min(index, lstJobs.ListCount() - 1));
  lstJobs.SetFocus();
}

// The directory type comes from the store, not from the option buttons. For an AVL job the combo
// box holds the AVL name and the label holds the tape found for it; for the other types the combo
// box holds the tape itself. The stamp is the present time.
JobEntry FrmJobQueue::EntryFromEditor(FrmEdit& editor) {
  JobEntry entry;
  entry.jobName = editor.txtJobName.Text();
  entry.directory = editor.cmbDirectory.Text();
  entry.drive = editor.drvList.Drive();
  entry.transmissions = TransmissionsOf(editor.txtNoTx.Text());
  entry.timeStamp = JobStamp(Now());
  entry.queueName = app_.store->currentQueue;
  entry.dirType = app_.store->currentDirType;
  if (entry.dirType == kJobDirAvl) {
    entry.avlName = editor.cmbTapeFile.Text();
    entry.tapeFile = editor.lblAVLFile.Caption();
  } else {
    entry.tapeFile = editor.cmbTapeFile.Text();
  }
  return entry;
}

// The list shows only what the machines can get: a job that did not reach
// the file is reported and not listed.
bool FrmJobQueue::Stored(WriteJobResult result, const JobEntry& entry, const std::string& why) {
  if (result != WriteJobResult::Written) {
    SetScreenMousePointer(kPointerDefault);
    MsgBox(JobNotStoredText(entry.jobName, why), kMsgOkOnly | kMsgExclamation, app_.windowTitle);
    return false;
  }
  // The next Add starts on the drive of the job just stored.
  app_.currentDrive = app_.store->currentJob.drive;
  // Written with a reason still counts as stored: the user is told that it is unconfirmed, and the
  // job is listed.
  if (!why.empty()) {
    SetScreenMousePointer(kPointerDefault);
    MsgBox(JobStoredUnconfirmedText(entry.jobName, why), kMsgOkOnly | kMsgExclamation, app_.windowTitle);
  }
  return true;
}

// Shows the editor until the user cancels or write settles the entry. When write returns true, the
// job the user agreed to overwrite has changed since the question: this is reported and the editor
// reopens with its texts intact. The write callback must fill asked.now in that case. Returns
// false only when the program has ended, and callers must then leave the form alone.
bool FrmJobQueue::DecideInEditor(FrmEdit& editor, const char* nothingDone,
                                 const std::function<bool(JobEntry& entry, AskedJob& asked)>& write) {
  for (;;) {
    editor.Show(kModal);
    // Ended while the editor was up: what it holds was not confirmed.
    if (Ended()) return false;
    SetScreenMousePointer(kPointerHourglass);
    if (editor.txtJobName.Text().empty()) return true;
    JobEntry entry = EntryFromEditor(editor);
    AskedJob asked;
    // The value the overwrite question was about, so the write can detect a change made after the
    // user answered.
    asked.shown = app_.editorContext.askedJobValue;
    if (!write(entry, asked)) return true;
    ShowChangedJob(entry.jobName, asked.shown, asked.now, nothingDone);
  }
}

// Offers the current job's fields as the starting point for a new one. The callback passes a
// changed overwrite target back to DecideInEditor, and lists the job only once it is stored.
void FrmJobQueue::AddJob() {
  app_.keyCount = 0;
  FrmEdit& editor = app_.Editor();
  JobQueueStore& store = *app_.store;
  const CurrentJob& current = store.currentJob;
  editor.drvList.SetDrive(app_.currentDrive);
  ComboListSink dirs(editor.cmbDirectory);
  // If the directories of the current drive cannot be listed, the editor falls back to the site's
  // default drive.
  if (!FillJobDirectoryList(store, dirs, editor.drvList.Drive())) editor.drvList.SetDrive(store.config().defaultDrive);
  app_.editorContext.dirListStale = false;
  editor.txtJobName.SetText(current.jobName);
  app_.editorContext.previousJobName = current.jobName;
  app_.editorContext.editing = false;
  editor.txtNoTx.SetText("0");
  editor.cmdAutoAssign.SetEnabled(true);
  // EntryFromEditor takes the type from here when the user confirms.
  store.currentDirType = current.dirType;
  if (current.dirType == kJobDirAvl) {
    editor.optAVL.SetValue(true);
    editor.cmdBrowse.SetEnabled(false);
    editor.cmbTapeFile.SetText(current.avlName);
  } else if (current.dirType == kJobDirFree) {
    editor.OptFree.SetValue(true);
    editor.cmdBrowse.SetEnabled(true);
    editor.cmbTapeFile.SetText(current.file);
  } else {
    editor.optNormal.SetValue(true);
    editor.cmdBrowse.SetEnabled(false);
    editor.cmbTapeFile.SetText(current.file);
  }
  editor.cmbDirectory.SetText(current.directory);
  editor.SetCaption("Add Job Queue Entry");
  store.autoAssign = false;
  CentreForm(editor);
  std::string added;
  if (!DecideInEditor(editor, kNothingAddedText, [&](JobEntry& entry, AskedJob& asked) {
        std::string why;
        const WriteJobResult result = WriteAddedJobEntry(store, entry, asked, &why);
        if (result == WriteJobResult::Changed) return true;
        if (Stored(result, entry, why)) {
          // The new job may have replaced one of the same name, whose line would otherwise remain
          // as a duplicate.
          RemoveJobLine(entry.jobName);
          AddJobLine(entry.jobName);
          ShowJobCount();
          added = entry.jobName;
        }
        return false;
      })) {
    return;
  }
  // After a cancel the name is empty, and the focus stays on the line where it was.
  FocusJobList(added);
  SetScreenMousePointer(kPointerDefault);
}

// Loads the selected job into the editor and returns false, with the editor not to be shown, when
// the job differs from what the list showed or cannot be read.
bool FrmJobQueue::FillEditorFromJob(FrmEdit& editor, JobEntry& opened) {
  JobQueueStore& store = *app_.store;
  JobEntry job;
  job.jobName = app_.selectedJob;
  // The job is edited only as the list showed it.
  const std::string shown = ShownValue(job.jobName);
  std::string now;
  // Read afresh, since other programs may have written to the file after the list was filled.
  store.ini().LGPPIni(store.currentQueue, job.jobName, "", now, 256, store.jobQueueFile());
  if (!SameJobAsShown(shown, now)) {
    ShowChangedJob(job.jobName, shown, now, kNothingEditedText);
    return false;
  }
  if (!ReadJobEntry(store, job)) return false;
  editor.cmdAutoAssign.SetEnabled(false);
  editor.txtNoTx.SetText(std::to_string(job.transmissions));
  editor.txtJobName.SetText(job.jobName);
  app_.editorContext.previousJobName = job.jobName;
  app_.editorContext.editing = true;
  editor.drvList.SetDrive(job.drive.substr(0, 1) + ":");
  if (job.dirType == kJobDirAvl) {
    editor.optAVL.SetValue(true);
  } else if (job.dirType == kJobDirFree) {
    editor.OptFree.SetValue(true);
    editor.cmdBrowse.SetEnabled(true);
  } else {
    editor.optNormal.SetValue(true);
  }
  editor.cmbDirectory.SetText(job.directory);
  // The shared editor may still hold the directories and tapes of another job, so both lists are
  // marked for refilling.
  app_.editorContext.dirListStale = true;
  editor.cmbTapeFile.SetText(job.dirType == kJobDirAvl ? job.avlName : job.tapeFile);
  app_.editorContext.tapeListStale = true;
  editor.SetCaption("Edit Job Queue Entry");
  store.autoAssign = false;
  // Read back through the controls, as the entry is after OK, so anything the controls do to a
  // text affects both sides alike. The transmissions and stamp then come from the job itself,
  // because EntryFromEditor puts the present time in the stamp.
  opened = EntryFromEditor(editor);
  opened.transmissions = job.transmissions;
  opened.timeStamp = job.timeStamp;
  return true;
}

// Opens the selected job, then writes the result against two checks: the edited job must still be
// as shown, and a job overwritten by a rename must still be as it was when the user was asked.
void FrmJobQueue::EditJob() {
  app_.keyCount = 0;
  if (app_.selectedJob.empty()) return;
  FrmEdit& editor = app_.Editor();
  JobQueueStore& store = *app_.store;
  JobEntry opened;
  std::string edited = app_.selectedJob;
  if (FillEditorFromJob(editor, opened)) {
    CentreForm(editor);
    // A change to the edited job itself ends the edit; a rename over a job
    // the user was asked about that changed meanwhile brings the editor back.
    const bool open = DecideInEditor(editor, kNothingEditedText, [&](JobEntry& entry, AskedJob& renamedOver) {
      const std::string previous = app_.editorContext.previousJobName;
      std::string why;
      const std::string shown = ShownValue(previous);
      const WriteJobResult result = WriteEditedJobEntry(store, opened, entry, previous, shown, &why, &renamedOver);
      if (result == WriteJobResult::Changed && renamedOver.changed) return true;
      if (result == WriteJobResult::Changed) {
        std::string now;
        store.ini().LGPPIni(store.currentQueue, previous, "", now, 256, store.jobQueueFile());
        ShowChangedJob(previous, shown, now, kNothingEditedText);
      } else if (Stored(result, entry, why)) {
        // A rename must remove both the old name's line and that of a job it replaced. If the name
        // is unchanged, the second call finds nothing and does no harm.
        RemoveJobLine(previous);
        RemoveJobLine(entry.jobName);
        AddJobLine(entry.jobName);
        ShowJobCount();
        edited = entry.jobName;
      }
      return false;
    });
    if (!open) return;
  }
  SetScreenMousePointer(kPointerDefault);
  FocusJobList(edited);
}

void FrmJobQueue::ViewJob() {
  app_.keyCount = 0;
  JobQueueStore& store = *app_.store;
  std::string value;
  store.ini().LGPPIni(store.currentQueue, app_.selectedJob, "", value, 256, store.jobQueueFile());
  // The tape at the job's own path, whatever its directory type.
  std::string path = TrimApiBuffer(value.substr(0, value.find(',')));
  if (!path.empty()) StartTapeViewer(app_.editorContext.viewerCommand, path);
  SetScreenMousePointer(kPointerDefault);
  FocusJobList(app_.selectedJob);
}

void FrmJobQueue::DeleteJobs() {
  app_.keyCount = 0;
  // The first job asked about; once deleted, the line that took its place.
  int first = lstJobs.ListIndex();
  for (int i = 0; i < lstJobs.ListCount(); ++i) {
    if (lstJobs.Selected(i)) {
      first = i;
      break;
    }
  }
  if (lstJobs.ListCount() > 0) {
    FrmDelete dialog(app_, *this);
    dialog.Load();
    CentreForm(dialog);
    // Loading the dialog already looks for the first selected job, so with nothing selected it is
    // done before it is shown.
    if (!dialog.Done()) dialog.Show(kModal);
    dialog.Unload();
  }
  FocusJobLine(first);
}

void FrmJobQueue::ShowOptions() {
  app_.keyCount = 0;
  FrmPostBoxOptions dialog(app_, *this);
  dialog.txtCheckInterval.SetText(std::to_string(app_.settings.checkInterval));
  CentreForm(dialog);
  dialog.Show(kModal);
  dialog.Unload();
  FocusJobList();
}

// The timer is off during the work because the post box processing dispatches events, and another
// tick could start it again; Update is disabled for the same reason. With an interval of 5 the
// count goes 4, 3, 2, 1, 0, and the fifth tick processes the box and starts over. An interval of 0
// steps to -1 and back to 0, so the box is not processed.
void FrmJobQueue::TimerTick() {
  UpdateTimer.SetEnabled(false);
  --app_.countdown;
  if (app_.countdown == 0) {
    cmdUpdate.SetEnabled(false);
    ProcessPostBox(*app_.store, app_.settings.pathToPostBox, [] { DoEvents(); });
    cmdUpdate.SetEnabled(true);
  }
  if (app_.countdown <= 0) app_.countdown = app_.settings.checkInterval;
  UpdateTimer.SetEnabled(true);
}

// Follows the typed keys through kConvertEntry in either case. A wrong key sets the count back to
// 0, and so does a further key after the full entry, so the second double click must come straight
// after the last letter.
void FrmJobQueue::KeyTyped(int ascii) {
  char c = UpperAnsiChar(static_cast<char>(ascii));
  if (app_.keyCount < kConvertEntryLength && c == kConvertEntry[app_.keyCount]) {
    ++app_.keyCount;
  } else {
    app_.keyCount = 0;
  }
}

void FrmJobQueue::DoubleClicked() {
  if (app_.keyCount == kConvertEntryLength) {
    app_.keyCount = 0;
    FrmJobQConvert dialog(app_);
    CentreForm(dialog);
    dialog.Show(kModal);
    dialog.Unload();
    FocusJobList();
  } else {
    // A double click without the complete entry counts as its first character.
    app_.keyCount = 1;
  }
}

// Can be reached by Close, a termination signal or an unload, possibly more than once; the flag is
// set first so that the job is saved and the end logged a single time. There is no store if the
// program ended early in Start, and then nothing is saved.
void FrmJobQueue::SaveAndEnd() {
  if (app_.closed) return;
  app_.closed = true;
  if (app_.store) {
    WriteCurrentJob(app_.settings.file, app_.store->currentJob);
    app_.store->log().LogQueueTransaction(-1, "**** PROGRAM ENDS **********");
  }
  End();
}

}  // namespace korv
