#pragma once
// The manual-mode dialog: manual mode operation on or off, and how a manual
// send picks its file.
#include <cstdint>

#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmDnc;

class FrmManualMode : public Form {
 public:
  explicit FrmManualMode(FrmDnc& main);

  Label lblExplain{*this, "lblExplain"};
  CheckBox chkManualModeOperation{*this, "chkManualModeOperation"};
  Frame fraFileSelection{*this, "fraFileSelection"};
  OptionButton optFileSelection0{*this, "optFileSelection", &fraFileSelection};
  OptionButton optFileSelection1{*this, "optFileSelection", &fraFileSelection};
  CommandButton cmdOK{*this, "cmdOK"};
  CommandButton cmdCancel{*this, "cmdCancel"};

  OptionButton& optFileSelection(int i) { return i == 0 ? optFileSelection0 : optFileSelection1; }
  // The chosen file-selection option.
  int16_t FileChoice = 0;

 private:
  void CheckClick();
  FrmDnc& main_;
};

}  // namespace korv
