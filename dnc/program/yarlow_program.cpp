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
  main.OpenSend = [this] { ManualSend(); };
  main.OpenAbout = [this] {
    about.Load();
    about.txtVersion.SetText(kDncVersion);
    CentreForm(about);
    about.Show(kModeless);
  };
}

void YarlowProgram::ManualSend() {
  DncHostState& s = main.server().state();
  if (s.FileSelection != 0) {
    MsgBox("Sending a tape by file name needs the job entry editor, which this installation lacks.", kMsgExclamation);
    return;
  }
  jobQSend.Load();
  jobQSend.SetCaption("Pick Tape File to Send");
  CentreForm(jobQSend);
  jobQSend.Show(kModal);
  if (!jobQSend.cmdSend.Enabled()) return;
  int index = jobQSend.lstJobs.ListIndex();
  if (index < 0) return;
  main.server().StartManualSend(jobQSend.lstJobs.List(index), jobQSend.lstQueues.Text());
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
