#include "dnc/program/frm_job_q_send.h"

#include "dnc/program/frm_dnc.h"
#include "jobqueue/store/program_path.h"
#include "platform/forms/app.h"
#include "platform/profile/profile.h"

namespace korv {

FrmJobQSend::FrmJobQSend(FrmDnc& main) : Form("frmJobQSend"), main_(main) {
  SetCaption("Job Queue Manager");
  SetFixedBorder(true);
  Move(0, 0, 5400, 4800);
  Label2.SetCaption("Queue Name");
  Label2.Move(120, 120, 2400, 255);
  lstQueues.Move(120, 420, 3600, 315);
  Label1.SetCaption("Jobs:");
  Label1.Move(120, 840, 2400, 255);
  lstJobs.Move(120, 1140, 3600, 3120);
  cmdSend.SetCaption("Send");
  cmdSend.SetDefault(true);
  cmdSend.Move(3960, 1140, 1215, 375);
  cmdUpdate.SetCaption("Update");
  cmdUpdate.Move(3960, 1620, 1215, 375);
  cmdClose.SetCaption("&Cancel");
  cmdClose.Cancel = true;
  cmdClose.Move(3960, 2100, 1215, 375);

  OnLoad = [this] {
    SetScreenMousePointer(kPointerHourglass);
    FillQueueList();
    queue_ = lstQueues.ListCount() > 0 ? lstQueues.List(0) : std::string();
    FillJobList();
    SetScreenMousePointer(kPointerDefault);
  };
  lstQueues.OnClick = [this] {
    SetScreenMousePointer(kPointerHourglass);
    queue_ = lstQueues.Text();
    FillJobList();
    SetScreenMousePointer(kPointerDefault);
  };
  lstJobs.OnClick = [this] {
    if (lstJobs.ListIndex() >= 0) cmdSend.SetEnabled(true);
  };
  cmdSend.OnClick = [this] { Hide(); };
  cmdClose.OnClick = [this] {
    cmdSend.SetEnabled(false);
    Hide();
  };
  cmdUpdate.OnClick = [this] {
    SetScreenMousePointer(kPointerHourglass);
    FillJobList();
    SetScreenMousePointer(kPointerDefault);
  };
}

void FrmJobQSend::FillQueueList() {
  lstQueues.Clear();
  for (const std::string& name : GetPrivateProfileKeyNames("QueueNames", main_.server().state().SettingsFile)) {
    lstQueues.AddItem(name);
  }
  if (lstQueues.ListCount() == 0) lstQueues.AddItem("Burny");
  lstQueues.SetListIndex(0);
}

void FrmJobQSend::FillJobList() {
  lstJobs.Clear();
  if (std::optional<std::filesystem::path> file = ResolveProgramPath(main_.server().state().JobQueueFile)) {
    for (const std::string& job : GetPrivateProfileKeyNames(queue_, *file)) lstJobs.AddItem(job);
  }
  lstJobs.SetListIndex(-1);
  cmdSend.SetEnabled(false);
}

}  // namespace korv
