#include "dnc/program/frm_dnc_status.h"

namespace korv {

FrmDncStatus::FrmDncStatus() : Form("frmDncStatus") {
  SetCaption("DNC Server Status");
  SetFixedBorder(true);
  Move(0, 0, 9000, 5400);
  for (int line = 0; line < 2; ++line) {
    double left = 120 + line * 4380;
    framePort(line).SetIndex(line);
    framePort(line).SetCaption(line == 0 ? "Primary Port" : "Secondary Port");
    framePort(line).Move(left, 120, 4260, 4320);
    lblSettings(line).SetIndex(line);
    lblSettings(line).Move(120, 240, 4020, 255);
    lblMachine(line).SetIndex(line);
    lblMachine(line).Move(120, 540, 4020, 255);
    lblMode(line).SetIndex(line);
    lblMode(line).Move(120, 840, 4020, 255);
    lblActivity(line).SetIndex(line);
    lblActivity(line).Move(120, 1140, 4020, 255);
    lstPorts(line).SetIndex(line);
    lstPorts(line).Move(120, 1440, 4020, 2760);
  }
  lblAvailablePorts.Move(120, 4560, 6000, 255);
  cmdClose.SetCaption("&Close");
  cmdClose.Cancel = true;
  cmdClose.Move(7560, 4500, 1215, 375);
  cmdClose.OnClick = [this] { Hide(); };
}

}  // namespace korv
