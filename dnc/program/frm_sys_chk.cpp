#include "dnc/program/frm_sys_chk.h"

#include "dnc/check/system_check.h"
#include "dnc/program/frm_dnc.h"
#include "formshared/centre_form.h"

namespace korv {

FrmSysChk::FrmSysChk(FrmDnc& main, SystemCheck& check) : Form("frmSysChk"), main_(main), check_(check) {
  SetCaption("System Check Results");
  SetFixedBorder(true);
  Move(0, 0, 7200, 5400);
  txtResults.MultiLine = true;
  txtResults.SetLocked(true);
  txtResults.Move(120, 120, 6840, 4200);
  cmdOK.SetCaption("OK");
  cmdOK.SetDefault(true);
  cmdOK.Move(2940, 4500, 1215, 375);
  OnLoad = [this] {
    txtResults.SetText("");
    cmdOK.SetEnabled(false);
    CentreForm(*this);
    Show(kModeless);
    if (!check_.Run(false)) cmdOK.SetEnabled(true);
  };
  cmdOK.OnClick = [this] {
    main_.cmdCheck.SetEnabled(true);
    Unload();
  };
}

void FrmSysChk::AppendResult(const std::string& text) { txtResults.SetText(txtResults.Text() + text); }

void FrmSysChk::CheckFinished() { cmdOK.SetEnabled(true); }

}  // namespace korv
