// The operator's Send and Receive on port 1: a job from a job queue through
// the job queue browser, or a tape file named in the job entry editor.
#include "dnc/program/yarlow_program.h"
#include "formshared/centre_form.h"
#include "platform/forms/app.h"

namespace korv {

namespace {

constexpr const char* kPickToSend = "Pick Tape File to Send";
constexpr const char* kEnterToReceive = "Enter Tape File to Receive";
// The job entry editor's OK button for a receive.
constexpr const char* kReceive = "Receive";

class ComboSink : public ListSink {
 public:
  explicit ComboSink(ComboBox& combo) : combo_(combo) {}
  void Clear() override { combo_.Clear(); }
  void AddItem(const std::string& text) override { combo_.AddItem(text); }

 private:
  ComboBox& combo_;
};

}  // namespace

JobQueueStore& YarlowProgram::EditorStore() {
  if (!store_) {
    const DncHostState& s = main.server().state();
    JobQueueConfig config;
    config.homeDrive = s.HomeDrive;
    config.rootDir = s.RootDir;
    config.jobQueueFile = s.JobQueueFile;
    config.transactionLogging = s.TransactionLogging;
    config.defaultDrive = s.DefaultDrive;
    config.windowTitle = s.Title;
    DncServer& server = main.server();
    config.logLine = [&server](int port, const std::string& text) {
      server.LogTransaction(static_cast<int16_t>(port), text);
    };
    store_ = std::make_unique<JobQueueStore>(config);
    store_->messages = &messages_;
    store_->bindAvlTapeNames = [this] { return avl_.Bind(&messages_); };
  }
  return *store_;
}

FrmEdit& YarlowProgram::Editor() {
  if (!editor_) {
    editorContext_.store = &EditorStore();
    editorContext_.settingsFile = main.server().state().SettingsFile;
    editorContext_.appTitle = kDncAppTitle;
    editor_ = std::make_unique<FrmEdit>(editorContext_);
    editor_->optAVL.SetEnabled(avlEnabled_);
  }
  return *editor_;
}

void YarlowProgram::PrepareEditor(const char* okCaption, const char* caption, bool receive) {
  FrmEdit& editor = Editor();
  JobQueueStore& store = EditorStore();
  const DncHostState& s = main.server().state();
  editor.Load();
  // The editor's boxes carry the main window's title of the moment.
  messages_.SetCaption(main.Caption());
  // A received program is never stored in the AVL tree: the editor leaves
  // AVL before it lists the drive's directories.
  if (receive && store.currentDirType == kJobDirAvl) {
    store.currentDirType = kJobDirNormal;
    editor.cmbTapeFile.Clear();
    editorContext_.tapeListStale = true;
  }
  store.currentQueue = s.DefaultQueues[kMachineManual];
  editor.drvList.SetDrive(s.DefaultDrive);
  ComboSink dirs(editor.cmbDirectory);
  if (!FillJobDirectoryList(store, dirs, editor.drvList.Drive())) editor.drvList.SetDrive(s.DefaultDrive);
  editorContext_.dirListStale = false;
  editorContext_.editing = false;
  store.autoAssign = false;
  editor.txtJobName.SetText("");
  for (Control* field : {static_cast<Control*>(&editor.txtJobName), static_cast<Control*>(&editor.txtNoTx),
                         static_cast<Control*>(&editor.Label1), static_cast<Control*>(&editor.Label5)}) {
    field->SetVisible(false);
  }
  editor.cmdOK.SetCaption(okCaption);
  switch (store.currentDirType) {
    case kJobDirAvl: editor.optAVL.SetValue(true); break;
    case kJobDirFree: editor.OptFree.SetValue(true); break;
    default: editor.optNormal.SetValue(true); break;
  }
  editor.cmdBrowse.SetEnabled(store.currentDirType == kJobDirFree);
  editor.cmbTapeFile.SetText(lastTape_);
  editor.cmbDirectory.SetText(lastDirectory_);
  editor.SetCaption(caption);
}

void YarlowProgram::RememberEditorChoice() {
  lastTape_ = editor_->cmbTapeFile.Text();
  lastDirectory_ = editor_->cmbDirectory.Text();
}

void YarlowProgram::ManualSend() {
  if (main.server().state().FileSelection == 0) {
    SendFromQueue();
  } else {
    SendFile();
  }
}

void YarlowProgram::SendFromQueue() {
  jobQSend.Load();
  jobQSend.SetCaption(kPickToSend);
  CentreForm(jobQSend);
  jobQSend.Show(kModal);
  if (!jobQSend.cmdSend.Enabled()) return;
  int index = jobQSend.lstJobs.ListIndex();
  if (index < 0) return;
  main.server().StartManualSend(jobQSend.lstJobs.List(index), jobQSend.lstQueues.Text());
}

void YarlowProgram::SendFile() {
  PrepareEditor("Send", kPickToSend, false);
  FrmEdit& editor = *editor_;
  CentreForm(editor);
  editor.Show(kModal);
  const std::string path = editor.txtJobName.Text();
  if (path.empty()) return;
  main.server().StartManualSend(path, "");
  RememberEditorChoice();
}

void YarlowProgram::ManualReceive() {
  if (main.cmdReceive.Caption() == kEofCaption) {
    main.server().FinishManualReceive();
    return;
  }
  PrepareEditor(kReceive, kEnterToReceive, true);
  FrmEdit& editor = *editor_;
  bool avlWasEnabled = editor.optAVL.Enabled();
  editor.optAVL.SetEnabled(false);
  CentreForm(editor);
  editor.Show(kModal);
  editor.optAVL.SetEnabled(avlWasEnabled);
  const std::string path = editor.txtJobName.Text();
  if (path.empty()) return;
  main.cmdReceive.SetCaption(kEofCaption);
  main.server().StartManualReceive(path);
  RememberEditorChoice();
}

}  // namespace korv
