#pragma once
// The system check's results window: loading it runs a manual check whose
// report fills txtResults; OK is offered once the report is complete.
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmDnc;
class SystemCheck;

class FrmSysChk : public Form {
 public:
  FrmSysChk(FrmDnc& main, SystemCheck& check);

  TextBox txtResults{*this, "txtResults"};
  CommandButton cmdOK{*this, "cmdOK"};

  // The check's report.
  void AppendResult(const std::string& text);
  void CheckFinished();

 private:
  FrmDnc& main_;
  SystemCheck& check_;
};

}  // namespace korv
