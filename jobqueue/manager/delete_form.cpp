#include "jobqueue/manager/delete_form.h"

#include "jobqueue/manager/job_list_line.h"
#include "jobqueue/manager/main_form.h"
#include "platform/forms/app.h"
#include "platform/profile/profile.h"

namespace korv {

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
  std::string why;
  if (!DeleteQueuedJob(store, jobName, checked == 1, &why)) {
    MsgBox(JobNotDeletedText(jobName, why), kMsgOkOnly | kMsgExclamation, app_.windowTitle);
    return false;
  }
  list.RemoveItem(position_);
  main_.ShowJobCount();
  return true;
}

}  // namespace korv
