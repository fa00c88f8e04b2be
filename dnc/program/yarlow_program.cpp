#include "dnc/program/yarlow_program.h"

#include "formshared/centre_form.h"
#include "platform/forms/app.h"

namespace korv {

YarlowProgram::YarlowProgram() : main(status), batch(main.server().state()), messages_(kDncAppTitle) {
  DncServer& server = main.server();
  server.SetBatchProcessor([this](int16_t op, int16_t port) { return batch.Run(op, port); });
  server.SetSystemCheck([this](bool automatic) { check.Run(automatic); });
  server.RegisterDialogue(kMachineLoopback, &ServeTestPort);
  main.OpenPortSettings = [this](int line) {
    configScrn.ConfigLine = line;
    ShowAndSave(configScrn);
  };
  main.OpenOptions = [this] { ShowAndSave(options); };
  main.OpenMode = [this] { ShowAndSave(manualMode); };
  main.OpenSend = [this] { ManualSend(); };
  main.OpenReceive = [this] { ManualReceive(); };
  main.OpenCheck = [this] { sysChk.Load(); };
  main.EnableAvl = [this](bool enabled) {
    avlEnabled_ = enabled;
    if (editor_) editor_->optAVL.SetEnabled(enabled);
  };
  main.OpenAbout = [this] {
    about.Load();
    about.txtVersion.SetText(kDncVersion);
    CentreForm(about);
    about.Show(kModeless);
  };
}

YarlowProgram::~YarlowProgram() = default;

void YarlowProgram::Start() { main.Load(); }

void YarlowProgram::ShowAndSave(Form& dialog) {
  dialog.Load();
  CentreForm(dialog);
  dialog.Show(kModal);
  if (!main.server().SaveDncSettings()) {
    MsgBox("Unable to save the DNC settings to " + main.server().state().SettingsFile, kMsgExclamation);
  }
}

bool YarlowProgram::CheckEnabled() { return main.cmdCheck.Enabled(); }
void YarlowProgram::SetCheckEnabled(bool enabled) { main.cmdCheck.SetEnabled(enabled); }
void YarlowProgram::AppendResult(const std::string& text) {
  if (sysChk.Loaded()) sysChk.AppendResult(text);
}
void YarlowProgram::CheckFinished() {
  if (sysChk.Loaded()) sysChk.CheckFinished();
}

}  // namespace korv
