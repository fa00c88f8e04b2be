#pragma once
// The job queue manager's main window: the queues, the jobs of the current
// queue and the buttons that add, edit, delete and view jobs.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "jobqueue/manager/manager_state.h"
#include "platform/forms/form.h"
#include "platform/forms/form_timer.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"
#include "platform/process/termination_signals.h"

namespace korv {

class FrmJobQueue : public Form {
 public:
  explicit FrmJobQueue(JobQueueApp& app);

  Label lblQueues{*this, "lblQueues"};
  ComboBox lstQueues{*this, "lstQueues"};
  Label lblJobs{*this, "lblJobs"};
  ListBox lstJobs{*this, "lstJobs"};
  Label lblJobCount{*this, "lblJobCount"};
  CommandButton cmdAdd{*this, "cmdAdd"};
  CommandButton cmdEdit{*this, "cmdEdit"};
  CommandButton cmdDelete{*this, "cmdDelete"};
  CommandButton cmdJorrel{*this, "cmdJorrel"};
  CommandButton cmdOptions{*this, "cmdOptions"};
  CommandButton cmdUpdate{*this, "cmdUpdate"};
  CommandButton cmdClose{*this, "cmdClose"};
  FormTimer UpdateTimer{*this, "UpdateTimer"};

  JobQueueApp& app() { return app_; }
  void LoadQueueNames();
  void LoadQueueJobs();
  void ClearSelection();
  // After a dialog: the selection cleared, and the job list given the
  // focus with its current line on `jobName`'s line (none there: on the
  // line that was current), so the arrow keys, Space and what is typed go
  // on from the job the dialog was about.
  void FocusJobList(const std::string& jobName = {});
  // The same on the line at `index`, or the last line when the list has
  // grown shorter (a deleted job's neighbour).
  void FocusJobLine(int index);
  void ShowJobCount();
  // Removes the list line of `jobName`, when there is one.
  void RemoveJobLine(const std::string& jobName);
  // The index of the list line of `jobName`, -1 when there is none.
  int JobLineIndex(const std::string& jobName) const;
  // The job's value as the list showed it; read now, and kept as shown, when
  // the list's format did not read it. Delete and Edit act on a job only
  // while it is as shown.
  std::string ShownValue(const std::string& jobName);
  // Shows the job as the file now holds it (`now` empty: gone): its line at
  // `line` made again from `now`, and selected when `select`, or removed.
  // Returns the index of its new line, -1 when it is gone.
  int ShowJobAsItIs(int line, const std::string& jobName, const std::string& now, bool select);
  // Tells the user that the job, shown as `shown` (empty: no such job),
  // is `now` (empty: gone) and `nothingDone`, and lists it as it now is.
  void ShowChangedJob(const std::string& jobName, const std::string& shown, const std::string& now,
                      const char* nothingDone);

 private:
  void Start();
  void AddJob();
  void EditJob();
  void ViewJob();
  void DeleteJobs();
  void ShowOptions();
  void TimerTick();
  void KeyTyped(int ascii);
  void DoubleClicked();
  void SaveAndEnd();
  // Fills the editor from the selected job; `opened` receives the job as
  // the editor shows it, with the count and stamp the file held.
  bool FillEditorFromJob(FrmEdit& editor, JobEntry& opened);
  JobEntry EntryFromEditor(FrmEdit& editor);
  // Shows the editor modally until the job it holds is written as the user
  // decided on it: `write` is given the entry confirmed and the job of its
  // name as the overwrite question found it, and returns true when that
  // job changed meanwhile and nothing was written; the user is then told
  // (`nothingDone`) and the editor comes back as the user left it, to
  // decide again on the job as it now is. False when the program ended
  // while the editor was up.
  bool DecideInEditor(FrmEdit& editor, const char* nothingDone,
                      const std::function<bool(JobEntry& entry, AskedJob& asked)>& write);
  // Reports a job that did not reach the file, with `why` it did not; true
  // when it did, telling `why` when the drive reported an error after it.
  bool Stored(WriteJobResult result, const JobEntry& entry, const std::string& why);

  // Adds the list line of a job written, in its sorted place.
  void AddJobLine(const std::string& jobName);

  JobQueueApp& app_;
  // The values the listed jobs were shown with, by the job name in capitals.
  std::map<std::string, std::string> shownValues_;
  // From the start-up's first log line on: SIGTERM, SIGINT and SIGHUP end
  // the program as Close does.
  std::unique_ptr<TerminationSignals> signals_;
};

}  // namespace korv
