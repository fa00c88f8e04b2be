#pragma once
// The about box: the program's version and its operating mode.
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmDnc;

class FrmHelpAbout : public Form {
 public:
  explicit FrmHelpAbout(FrmDnc& main);

  Label lblVersion{*this, "lblVersion"};
  TextBox txtVersion{*this, "txtVersion"};
  TextBox txtMode{*this, "txtMode"};
  CommandButton cmdOK{*this, "cmdOK"};

 private:
  FrmDnc& main_;
};

}  // namespace korv
