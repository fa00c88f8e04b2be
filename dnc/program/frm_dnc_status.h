#pragma once
// The status window: one row per port of each multiplexed line, and the
// activity of each line in twin mode.
#include "platform/forms/form.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmDncStatus : public Form {
 public:
  FrmDncStatus();

  Frame framePort0{*this, "framePort"};
  Label lblSettings0{*this, "lblSettings", &framePort0};
  Label lblMachine0{*this, "lblMachine", &framePort0};
  Label lblMode0{*this, "lblMode", &framePort0};
  Label lblActivity0{*this, "lblActivity", &framePort0};
  ListBox lstPorts0{*this, "lstPorts", &framePort0};
  Frame framePort1{*this, "framePort"};
  Label lblSettings1{*this, "lblSettings", &framePort1};
  Label lblMachine1{*this, "lblMachine", &framePort1};
  Label lblMode1{*this, "lblMode", &framePort1};
  Label lblActivity1{*this, "lblActivity", &framePort1};
  ListBox lstPorts1{*this, "lstPorts", &framePort1};
  Label lblAvailablePorts{*this, "lblAvailablePorts"};
  CommandButton cmdClose{*this, "cmdClose"};

  // Element `line` (0 primary, 1 secondary) of the control arrays.
  Frame& framePort(int line) { return line == 0 ? framePort0 : framePort1; }
  Label& lblSettings(int line) { return line == 0 ? lblSettings0 : lblSettings1; }
  Label& lblMachine(int line) { return line == 0 ? lblMachine0 : lblMachine1; }
  Label& lblMode(int line) { return line == 0 ? lblMode0 : lblMode1; }
  Label& lblActivity(int line) { return line == 0 ? lblActivity0 : lblActivity1; }
  ListBox& lstPorts(int line) { return line == 0 ? lstPorts0 : lstPorts1; }
};

}  // namespace korv
