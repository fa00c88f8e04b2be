#pragma once
// The CreateDir dialog: asks for the name of a new design or production
// directory of the managed drive and makes it.
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmSysMan;

class FrmCreateDir : public Form {
 public:
  explicit FrmCreateDir(FrmSysMan& main);

  Label lblName{*this, "Label1"};
  TextBox txtDirName{*this, "txtDirName"};
  CommandButton cmdOk{*this, "cmdOk"};
  CommandButton cmdCancel{*this, "cmdCancel"};

 private:
  void Ok();
  void SelectName();
  FrmSysMan& main_;
};

}  // namespace korv
