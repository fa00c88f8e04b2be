#include "dnc/program/frm_help_about.h"

#include "dnc/program/frm_dnc.h"

namespace korv {

namespace {
const char* ModeText(int16_t mode) {
  switch (mode) {
    case kOpTwin: return "Fixed Machine, Twin Port Mode.";
    case kOpMulti: return "Fixed Machine, Multi Port Mode.";
    case kOpDualMulti: return "Fixed Machine, Dual Multi Port Mode.";
    default: return "Automatic Machine Detect, Single Port Mode.";
  }
}
}  // namespace

FrmHelpAbout::FrmHelpAbout(FrmDnc& main) : Form("frmHelpAbout"), main_(main) {
  SetCaption("About DNC Server");
  SetFixedBorder(true);
  Move(0, 0, 5400, 2700);
  lblVersion.SetCaption("DNC Server Version");
  lblVersion.Move(1200, 240, 2400, 255);
  txtVersion.SetLocked(true);
  txtVersion.Move(3720, 240, 1200, 315);
  txtMode.SetLocked(true);
  txtMode.Move(600, 720, 4560, 315);
  cmdOK.SetCaption("OK");
  cmdOK.SetDefault(true);
  cmdOK.Cancel = true;
  cmdOK.Move(2160, 1560, 1095, 375);
  // The box opens on OK, first in the tab order: Space and Enter close it
  // at once, and Tab goes on to the version and mode to copy them.
  cmdOK.SetTabIndex(0);
  OnLoad = [this] { txtMode.SetText(ModeText(main_.server().state().OperatingMode)); };
  cmdOK.OnClick = [this] { Unload(); };
}

}  // namespace korv
