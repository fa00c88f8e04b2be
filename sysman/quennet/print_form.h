#pragma once
// The print dialog: prints what the selected directory, or every directory
// of the kind shown, holds, on the printer the setup chose.
#include "platform/forms/common_dialog.h"
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmSysMan;

class FrmPrint : public Form {
 public:
  explicit FrmPrint(FrmSysMan& main);

  Frame fraWhich{*this, "Frame1"};
  OptionButton optSelDir{*this, "optSelDir", &fraWhich};
  OptionButton optAllDir{*this, "optAllDir", &fraWhich};
  Frame fraWhat{*this, "Frame2"};
  CheckBox chkComp{*this, "chkComp", &fraWhat};
  CheckBox chkGroups{*this, "chkGroups", &fraWhat};
  CheckBox chkNest{*this, "chkNest", &fraWhat};
  CheckBox chkTape{*this, "chkTape", &fraWhat};
  CommandButton cmdOk{*this, "cmdOk"};
  CommandButton cmdSetup{*this, "cmdSetup"};
  CommandButton cmdCancel{*this, "cmdCancel"};
  CommonDialog CMDialogPSetup{*this, "CMDialogPSetup"};

 private:
  void Start();
  void PrintListing();
  FrmSysMan& main_;
};

}  // namespace korv
