#include "jobqueue/manager/delete_form.h"

#include "jobqueue/manager/job_list_line.h"
#include "jobqueue/manager/main_form.h"
#include "platform/forms/app.h"
#include "platform/profile/profile.h"

namespace korv {
namespace {

constexpr const char* kNothingDeletedText = "Nothing was deleted.";

std::string TapeKeptText(const std::string& tapePath, const std::vector<QueuedJobName>& keptFor) {
  return "The tape file " + tapePath + " was not deleted: it is queued as " + QueuedJobsText(keptFor) + ".";
}

}  // namespace

FrmDelete::FrmDelete(JobQueueApp& app, FrmJobQueue& main) : Form("frmDelete"), app_(app), main_(main) {
  SetCaption("Delete");
  SetFixedBorder(true);
  Move(0, 0, 6000, 2800);
  lblFromQueue.SetCaption("From Queue:");
  lblFromQueue.Move(120, 120, 1300, 255);
  lblQueue.Move(1500, 120, 4000, 255);
  lblDeleteJob.SetCaption("Delete Job:");
  lblDeleteJob.Move(120, 480, 1300, 255);
  lblJob.Move(1500, 480, 4300, 255);
  chkDelTape.SetCaption("Delete Associated Tape File");
  chkDelTape.Move(120, 900, 4000, 315);
  Command_Yes.SetCaption("&Yes");
  Command_Yes.Move(120, 1600, 1300, 375);
  Command_No.SetCaption("&No");
  Command_No.Move(1550, 1600, 1300, 375);
  Command_YesToAll.SetCaption("Yes to &All");
  Command_YesToAll.Move(2980, 1600, 1300, 375);
  Command_Cancel.SetCaption("&Cancel");
  Command_Cancel.Cancel = true;
  Command_Cancel.Move(4410, 1600, 1300, 375);

  OnLoad = [this] {
    position_ = 0;
    Command_YesToAll.SetEnabled(main_.lstJobs.SelCount() > 1);
    lblQueue.SetCaption(app_.store->currentQueue);
    chkDelTape.SetValue(app_.settings.deleteTapeFile);
    ShowNextSelected();
  };
  // A job that could not be deleted stays the one asked about, by Yes and
  // by Yes to All alike (the jobs after it would meet the same full or
  // read-only drive): the user has been told why and may try again, pass
  // it by with No, or cancel.
  Command_Yes.OnClick = [this] {
    if (DeleteJobEntry()) ShowNextSelected();
  };
  Command_No.OnClick = [this] {
    ++position_;
    ShowNextSelected();
  };
  Command_YesToAll.OnClick = [this] {
    ListBox& list = main_.lstJobs;
    for (; position_ < list.ListCount(); ++position_) {
      if (!list.Selected(position_)) continue;
      lblJob.SetCaption(list.List(position_));
      if (!DeleteJobEntry()) return;
      --position_;
    }
    Hide();
  };
  Command_Cancel.OnClick = [this] { Hide(); };
}

void FrmDelete::ShowNextSelected() {
  ListBox& list = main_.lstJobs;
  while (position_ < list.ListCount() && !list.Selected(position_)) ++position_;
  if (position_ >= list.ListCount()) {
    done_ = true;
    Hide();
    return;
  }
  lblJob.SetCaption(list.List(position_));
  // What the dialog shows is what Yes deletes: the job as the list showed
  // it, read now if the list's format did not.
  main_.ShownValue(JobNameOfLine(list.List(position_)));
}

bool FrmDelete::DeleteJobEntry() {
  JobQueueStore& store = *app_.store;
  ListBox& list = main_.lstJobs;
  const int checked = chkDelTape.Value() == 1 ? 1 : 0;
  if (checked != app_.settings.deleteTapeFile) {
    app_.settings.deleteTapeFile = checked;
    WritePrivateProfileString("JobQueue", "DeleteTapeFile", checked ? "True" : "False", app_.settings.file);
  }
  const std::string jobName = JobNameOfLine(list.List(position_));
  const std::string shown = main_.ShownValue(jobName);
  const JobDeletion done = DeleteQueuedJob(store, jobName, shown, checked == 1);
  switch (done.result) {
    case JobDeletion::Result::kFailed:
      MsgBox(JobNotDeletedText(jobName, done.why), kMsgOkOnly | kMsgExclamation, app_.windowTitle);
      return false;
    case JobDeletion::Result::kChanged: {
      // The job as it now is takes the place of the one shown; a job gone
      // leaves the list and the next selected one is asked about.
      MsgBox(JobChangedText(jobName, store.currentQueue, shown, done.now, done.shownTapeNamedBy, kNothingDeletedText),
             kMsgOkOnly | kMsgExclamation, app_.windowTitle);
      const int line = main_.ShowJobAsItIs(position_, jobName, done.now, true);
      if (line < 0) {
        ShowNextSelected();
      } else {
        position_ = line;
        lblJob.SetCaption(list.List(position_));
      }
      return false;
    }
    case JobDeletion::Result::kDeleted:
      break;
  }
  list.RemoveItem(position_);
  main_.ShowJobCount();
  if (done.tape == JobDeletion::Tape::kKept) {
    MsgBox(TapeKeptText(done.tapePath, done.keptFor), kMsgOkOnly | kMsgInformation, app_.windowTitle);
  }
  return true;
}

}  // namespace korv
