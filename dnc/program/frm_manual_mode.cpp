#include "dnc/program/frm_manual_mode.h"

#include "dnc/program/frm_dnc.h"

namespace korv {

FrmManualMode::FrmManualMode(FrmDnc& main) : Form("frmManualMode"), main_(main) {
  SetCaption("Manual Mode Operation");
  SetFixedBorder(true);
  Move(0, 0, 5400, 4200);
  lblExplain.SetCaption(
      "Manual Mode Operation is used for machines that are unable to request a program. To send a program to such a "
      "machine, set the machine to receive, then press the <Send> button in DNC Server. To receive a program, press "
      "the <Receive> button in DNC Server, then set the machine to transmit, then press <EOF> to end.");
  lblExplain.Move(120, 120, 5040, 1500);
  chkManualModeOperation.SetCaption("Manual Mode Enabled");
  chkManualModeOperation.Move(120, 1680, 5040, 315);
  fraFileSelection.SetCaption("Manual Send, File Selection");
  fraFileSelection.Move(120, 2100, 5040, 960);
  for (int i = 0; i < 2; ++i) {
    optFileSelection(i).SetIndex(i);
    optFileSelection(i).SetCaption(i == 0 ? "By Job Queue Name" : "By Tape Name");
    optFileSelection(i).Move(120, 270 + i * 300, 4200, 255);
    optFileSelection(i).OnClick = [this, i] {
      if (optFileSelection(i).Value()) FileChoice = static_cast<int16_t>(i);
    };
  }
  cmdOK.SetCaption("OK");
  cmdOK.SetDefault(true);
  cmdOK.Move(2760, 3240, 1095, 375);
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Cancel = true;
  cmdCancel.Move(3960, 3240, 1095, 375);

  OnLoad = [this] {
    const DncHostState& s = main_.server().state();
    // A hand-edited value other than 0 or 1 shows as on / by tape name.
    FileChoice = s.FileSelection == 0 ? 0 : 1;
    chkManualModeOperation.SetValue(s.ManualMode != 0 ? 1 : 0);
    CheckClick();
  };
  chkManualModeOperation.OnClick = [this] { CheckClick(); };
  cmdOK.OnClick = [this] {
    DncHostState& s = main_.server().state();
    s.ManualMode = chkManualModeOperation.Value() == 1 ? 1 : 0;
    s.FileSelection = FileChoice;
    Unload();
  };
  cmdCancel.OnClick = [this] { Unload(); };
}

void FrmManualMode::CheckClick() {
  int16_t choice = FileChoice;
  optFileSelection0.SetValue(false);
  optFileSelection1.SetValue(false);
  bool on = chkManualModeOperation.Value() == 1;
  fraFileSelection.SetEnabled(on);
  optFileSelection0.SetEnabled(on);
  optFileSelection1.SetEnabled(on);
  FileChoice = choice;
  if (on) optFileSelection(choice).SetValue(true);
}

}  // namespace korv
