#pragma once
// The status window: per serial line its settings, machine and mode, and in
// the multiplexer modes one row per port of the line.
#include "platform/forms/form.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class FrmDncStatus : public Form {
 public:
  FrmDncStatus();

  Frame framePort0{*this, "framePort"};
  Label lblSettingsCaption0{*this, "lblSettingsCaption", &framePort0};
  Label lblStatSettings0{*this, "lblStatSettings", &framePort0};
  Label lblMachineCaption0{*this, "lblMachineCaption", &framePort0};
  Label lblStatMachine0{*this, "lblStatMachine", &framePort0};
  Label lblModeCaption0{*this, "lblModeCaption", &framePort0};
  Label lblStatMode0{*this, "lblStatMode", &framePort0};
  Frame frameMultiplexer0{*this, "frameMultiplexer"};
  Label lblHeading0{*this, "lblHeading", &frameMultiplexer0};
  ListBox lstMultiplexer0{*this, "lstMultiplexer", &frameMultiplexer0};
  Frame framePort1{*this, "framePort"};
  Label lblSettingsCaption1{*this, "lblSettingsCaption", &framePort1};
  Label lblStatSettings1{*this, "lblStatSettings", &framePort1};
  Label lblMachineCaption1{*this, "lblMachineCaption", &framePort1};
  Label lblStatMachine1{*this, "lblStatMachine", &framePort1};
  Label lblModeCaption1{*this, "lblModeCaption", &framePort1};
  Label lblStatMode1{*this, "lblStatMode", &framePort1};
  Frame frameMultiplexer1{*this, "frameMultiplexer"};
  Label lblHeading1{*this, "lblHeading", &frameMultiplexer1};
  ListBox lstMultiplexer1{*this, "lstMultiplexer", &frameMultiplexer1};
  CommandButton Close{*this, "Close"};

  // Element `line` (0 primary, 1 secondary) of the control arrays.
  Frame& framePort(int line) { return line == 0 ? framePort0 : framePort1; }
  Label& lblStatSettings(int line) { return line == 0 ? lblStatSettings0 : lblStatSettings1; }
  Label& lblStatMachine(int line) { return line == 0 ? lblStatMachine0 : lblStatMachine1; }
  Label& lblStatMode(int line) { return line == 0 ? lblStatMode0 : lblStatMode1; }
  Frame& frameMultiplexer(int line) { return line == 0 ? frameMultiplexer0 : frameMultiplexer1; }
  ListBox& lstMultiplexer(int line) { return line == 0 ? lstMultiplexer0 : lstMultiplexer1; }
};

}  // namespace korv
