#pragma once
// The progress window of the job queue file's conversion.
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmConversion : public Form {
 public:
  FrmConversion();

  Frame fraProgress{*this, "fraProgress"};
  Label lblQueueCaption{*this, "lblQueueCaption", &fraProgress};
  Label lblCurrentQueue{*this, "lblCurrentQueue", &fraProgress};
  Label lblJobCaption{*this, "lblJobCaption", &fraProgress};
  Label lblCurrentJob{*this, "lblCurrentJob", &fraProgress};
};

}  // namespace korv
