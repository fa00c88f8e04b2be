#include "dnc/program/yarlow_program.h"

#include "formshared/centre_form.h"
#include "platform/forms/app.h"

namespace korv {

YarlowProgram::YarlowProgram(const DncClock& clock) : main(status, clock) {
  main.OpenPortSettings = [this](int line) {
    configScrn.ConfigLine = line;
    ShowAndSave(configScrn);
  };
  main.OpenOptions = [this] { ShowAndSave(options); };
  main.OpenMode = [this] { ShowAndSave(manualMode); };
  main.OpenAbout = [this] {
    about.Load();
    about.txtVersion.SetText(kDncVersion);
    CentreForm(about);
    about.Show(kModeless);
  };
}

void YarlowProgram::Start() { main.Load(); }

void YarlowProgram::ShowAndSave(Form& dialog) {
  dialog.Load();
  CentreForm(dialog);
  dialog.Show(kModal);
  if (!main.server().SaveDncSettings()) {
    MsgBox("Unable to save the DNC settings to " + main.server().state().SettingsFile, kMsgExclamation);
  }
}

}  // namespace korv
