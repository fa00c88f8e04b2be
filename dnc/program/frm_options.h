#pragma once
// The options dialog: transaction logging on or off, the log in the text
// editor, clearing the log.
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmDnc;

class FrmOptions : public Form {
 public:
  explicit FrmOptions(FrmDnc& main);

  Label lblExplain{*this, "lblExplain"};
  CheckBox chkEnableLogging{*this, "chkEnableLogging"};
  CommandButton cmdViewLog{*this, "cmdViewLog"};
  CommandButton cmdClear{*this, "cmdClear"};
  CommandButton cmdOK{*this, "cmdOK"};
  CommandButton cmdCancel{*this, "cmdCancel"};

 private:
  void FillFromSettings();
  void ViewLog();
  void ClearLog();
  FrmDnc& main_;
};

}  // namespace korv
