#pragma once
// The job queue browser of a manual send: the queues of the settings file,
// the jobs of the chosen queue; Send hides it with a job chosen.
#include <string>

#include "platform/forms/form.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmDnc;

class FrmJobQSend : public Form {
 public:
  explicit FrmJobQSend(FrmDnc& main);

  Label Label2{*this, "Label2"};
  ComboBox lstQueues{*this, "lstQueues"};
  Label Label1{*this, "Label1"};
  ListBox lstJobs{*this, "lstJobs"};
  CommandButton cmdSend{*this, "cmdSend"};
  CommandButton cmdUpdate{*this, "cmdUpdate"};
  CommandButton cmdClose{*this, "cmdClose"};

  const std::string& currentQueue() const { return queue_; }

 private:
  void FillQueueList();
  void FillJobList();
  FrmDnc& main_;
  std::string queue_;
};

}  // namespace korv
