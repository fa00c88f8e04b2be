#pragma once
// The communication settings dialog: COM port, baud rate, data bits, stop
// bits, parity and flow control of one serial line, applied to the line's
// element at once.
#include <string>

#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class DncServer;
class FrmDnc;

class ConfigScrn : public Form {
 public:
  explicit ConfigScrn(FrmDnc& main);

  // The line the dialog edits: 0 primary, 1 secondary.
  int ConfigLine = 0;

  Frame fraBaud{*this, "fraBaud"};
  OptionButton Baud3{*this, "Baud3", &fraBaud};
  OptionButton Baud6{*this, "Baud6", &fraBaud};
  OptionButton Baud12{*this, "Baud12", &fraBaud};
  OptionButton Baud24{*this, "Baud24", &fraBaud};
  OptionButton Baud48{*this, "Baud48", &fraBaud};
  OptionButton Baud96{*this, "Baud96", &fraBaud};
  Frame fraData{*this, "fraData"};
  OptionButton Data7{*this, "Data7", &fraData};
  OptionButton Data8{*this, "Data8", &fraData};
  Frame fraStop{*this, "fraStop"};
  OptionButton Stop1{*this, "Stop1", &fraStop};
  OptionButton Stop2{*this, "Stop2", &fraStop};
  Frame fraParity{*this, "fraParity"};
  OptionButton NoParity{*this, "NoParity", &fraParity};
  OptionButton OddParity{*this, "OddParity", &fraParity};
  OptionButton EvenParity{*this, "EvenParity", &fraParity};
  Frame fraComPort{*this, "fraComPort"};
  OptionButton ComPort1{*this, "ComPort", &fraComPort};
  OptionButton ComPort2{*this, "ComPort", &fraComPort};
  OptionButton ComPort3{*this, "ComPort", &fraComPort};
  OptionButton ComPort4{*this, "ComPort", &fraComPort};
  Frame fraFlow{*this, "fraFlow"};
  OptionButton NoFlow{*this, "NoFlow", &fraFlow};
  OptionButton XonFlow{*this, "XonFlow", &fraFlow};
  OptionButton RTSFlow{*this, "RTSFlow", &fraFlow};
  OptionButton BothFlow{*this, "BothFlow", &fraFlow};
  CommandButton OKButton{*this, "OKButton"};
  CommandButton CancelButton{*this, "CancelButton"};
  CommandButton DefaultButton{*this, "DefaultButton"};

  OptionButton& ComPort(int n);

  // The choices, set by the option buttons.
  int16_t CommPortSelection = 0;
  std::string BaudSelection, ParitySelection, DataBitsSelection, StopBitsSelection;
  int16_t FlowSelection = 0;

 private:
  void FillFromConfiguration();
  void Apply();
  FrmDnc& main_;
};

}  // namespace korv
