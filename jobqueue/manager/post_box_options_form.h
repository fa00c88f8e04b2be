#pragma once
// The post box options dialog: the minutes between post box passes.
#include "jobqueue/manager/manager_state.h"
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmJobQueue;

class FrmPostBoxOptions : public Form {
 public:
  FrmPostBoxOptions(JobQueueApp& app, FrmJobQueue& main);

  Label lblExplain{*this, "lblExplain"};
  Label lblInterval{*this, "lblInterval"};
  TextBox txtCheckInterval{*this, "txtCheckInterval"};
  CommandButton cmdOK{*this, "cmdOK"};
  CommandButton cmdCancel{*this, "cmdCancel"};

 private:
  JobQueueApp& app_;
  FrmJobQueue& main_;
};

}  // namespace korv
