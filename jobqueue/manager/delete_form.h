#pragma once
// The delete dialog: removes the jobs selected in the main window's list
// from the current queue, one by one with a confirmation each or all at
// once, optionally with the tapes of Normal jobs.
#include "jobqueue/manager/manager_state.h"
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmJobQueue;

class FrmDelete : public Form {
 public:
  FrmDelete(JobQueueApp& app, FrmJobQueue& main);

  Label lblFromQueue{*this, "lblFromQueue"};
  Label lblQueue{*this, "lblQueue"};
  Label lblDeleteJob{*this, "lblDeleteJob"};
  Label lblJob{*this, "lblJob"};
  CheckBox chkDelTape{*this, "chkDelTape"};
  CommandButton Command_Yes{*this, "Command_Yes"};
  CommandButton Command_No{*this, "Command_No"};
  CommandButton Command_YesToAll{*this, "Command_YesToAll"};
  CommandButton Command_Cancel{*this, "Command_Cancel"};

  // Deletes the job at the current position of the job list; false, after a
  // box that says why, when its key stayed in the file (its line stays too).
  bool DeleteJobEntry();
  // No selected job is left to ask about.
  bool Done() const { return done_; }

 private:
  void ShowNextSelected();

  JobQueueApp& app_;
  FrmJobQueue& main_;
  int position_ = 0;
  bool done_ = false;
};

}  // namespace korv
