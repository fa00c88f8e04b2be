// Start-up of the main window: the second-instance test, the configuration,
// the serial lines (with the offer of another COM port when the configured
// one is missing), the notification icon and the scheduler.
#include "dnc/program/frm_dnc.h"
#include "dnc/program/frm_dnc_status.h"
#include "dnc/protocols/machine_dialogues.h"
#include "formshared/centre_form.h"
#include "platform/comm/serial_port.h"
#include "platform/forms/app.h"
#include "platform/profile/profile.h"

namespace korv {

namespace {
constexpr const char* kAlreadyActive = "DNC Server is already an active task. Please switch to this task.";
constexpr const char* kProgramStarts = "**** PROGRAM STARTS **************";
constexpr const char* kLineQuiet = "Line is Quiet, Waiting for first Request.";

// Names the port and the device it stands for, so that an adapter that is
// not plugged in is found from the box alone. `why`, when given, is the
// system's reason the line did not open.
std::string UnableToStart(int port, const std::string& why = "") {
  return "DNC is unable to start because COM" + std::to_string(port) + " (" + SerialDevicePath(port) +
         ") is unavailable for DNC" + (why.empty() ? "" : ": " + why) +
         ". Please close any applications using this port and try again.";
}
}  // namespace

void FrmDnc::StartUp() {
  SetAppTitle(kDncAppTitle);
  if (PrevInstance()) {
    korv::Beep();
    MsgBox(kAlreadyActive, kMsgCritical);
    End();
    return;
  }
  DncServer& server = *server_;
  DncHostState& s = server.state();
  s.MonitorCounts.fill(0);
  s.Title = "DNC Server";
  status_.Load();
  s.LastLogDate.clear();
  s.TransactionLogging = kTrue;
  s.ListingUsers = 0;
  s.CheckElapsed = 1;
  RegisterMachineDialogues(server);
  if (!server.LoadDncConfiguration()) {
    End();
    return;
  }
  // From here a service manager's stop or Ctrl+C ends the server as Close
  // does, so every "PROGRAM STARTS" in the log has its "PROGRAM ENDS": the
  // handling is in place before the line is written, and a signal is taken
  // on the loop, after the line.
  signals_ = std::make_unique<TerminationSignals>(server.loop(), [this](int) { EndServer(); });
  server.LogTransaction(-1, kProgramStarts);

  bool manual = s.ManualMode != 0 && s.OperatingMode == kOpSingle;
  cmdSend.SetEnabled(manual);
  cmdReceive.SetEnabled(manual);
  cmdPortSettings0.SetEnabled(false);
  cmdPortSettings1.SetEnabled(false);
  cmdMode.SetEnabled(false);
  cmdOptions.SetEnabled(false);
  cmdClose.SetEnabled(false);
  cmdOnOffLine.SetCaption(kOnLineCaption);
  cmdOnOffLine.SetEnabled(true);
  cmdCheck.SetEnabled(true);
  ArrangeFrames();
  server.InitialisePorts();

  if (s.SwitchType[0] == "WIFI") {
    framePrimary.SetVisible(false);
    frameSecondary.SetVisible(false);
    WiFiOn.SetVisible(true);
  } else if (!OpenSerialLines()) {
    return;
  }

  lblStatus.SetCaption(kLineQuiet);
  server.Start();
  ShowActivePorts();
  CentreForm(*this);
  Show(kModeless);
  tray_.Show(nullptr, "icoInactive", "DNC Server");
  lastTrayCount_ = 0;
}

void FrmDnc::ArrangeFrames() {
  const DncHostState& s = server_->state();
  bool twoLines = s.OperatingMode == kOpTwin || s.OperatingMode == kOpDualMulti;
  bool multiplexer = s.OperatingMode == kOpMulti || s.OperatingMode == kOpDualMulti;
  frameSecondary.SetVisible(twoLines);
  frameManual.SetVisible(s.OperatingMode == kOpSingle);
  frameMultiUser.SetVisible(s.OperatingMode != kOpSingle);
  (void)multiplexer;
}

// The offer of another port for a missing one: Yes takes it and writes the
// settings back. False when the operator refused every port (the program
// ends).
bool FrmDnc::ChoosePort(int line, int16_t otherPort) {
  DncHostState& s = server_->state();
  const char* caption =
      line == 0 ? "DNC Server Primary Communication Port" : "DNC Server Secondary Communication Port";
  int16_t configured = s.CommPort[static_cast<size_t>(line)];
  for (int16_t n = 1; n <= 4; ++n) {
    if (s.PortAvailable[static_cast<size_t>(n)] != kTrue || n == otherPort) continue;
    korv::Beep();
    std::string question = "COM" + std::to_string(configured) + " is unavailable or in use. Use COM" +
                           std::to_string(n) + " instead?";
    if (MsgBox(question, kMsgYesNo | kMsgQuestion, caption) == kAnswerYes) {
      s.CommPort[static_cast<size_t>(line)] = n;
      server_->SaveDncSettings();
      return true;
    }
  }
  server_->LogTransaction(-1, line == 0 ? "**** Unable to configure Primary COM Port"
                                        : "**** Unable to configure Secondary COM Port");
  return false;
}

bool FrmDnc::OpenSerialLines() {
  DncServer& server = *server_;
  DncHostState& s = server.state();
  server.ProbeSerialPorts();
  auto available = [&s](int16_t n) { return n >= 1 && n <= 4 && s.PortAvailable[static_cast<size_t>(n)] == kTrue; };
  // The box is what the operator sees; the log keeps it for whoever
  // looks later.
  auto fail = [this, &server](const std::string& text) {
    server.LogTransaction(-1, "**** " + text);
    korv::Beep();
    MsgBox(text, kMsgCritical);
    End();
    return false;
  };

  int16_t primary = s.CommPort[0];
  if (primary < 1 || primary > 4) {
    server.LogTransaction(-1, "**** Invalid Primary COM Port");
    End();
    return false;
  }
  // A port the operator took no other for is said as a missing one is.
  if (!available(primary) && s.CommsModify == kTrue && ChoosePort(0, 0)) primary = s.CommPort[0];
  if (!available(primary)) return fail(UnableToStart(primary));
  if (std::string why; !server.OpenSerialLine(0, &why)) return fail(UnableToStart(primary, why));

  bool twoLines = s.OperatingMode == kOpTwin || s.OperatingMode == kOpDualMulti;
  if (twoLines) {
    int16_t secondary = s.CommPort[1];
    if (secondary < 1 || secondary > 4) {
      server.LogTransaction(-1, "**** Invalid Secondary COM Port");
      End();
      return false;
    }
    // The primary line holds its port now: it is not on offer.
    if ((!available(secondary) || secondary == primary) && s.CommsModify == kTrue && ChoosePort(1, primary)) {
      secondary = s.CommPort[1];
    }
    if (secondary == primary) {
      return fail("DNC is unable to open COM" + std::to_string(secondary) +
                  " as the Secondary Port because DNC is already using it as the Primary Port. Please contact "
                  "Orvane.");
    }
    if (!available(secondary)) return fail(UnableToStart(secondary));
    if (std::string why; !server.OpenSerialLine(1, &why)) return fail(UnableToStart(secondary, why));
  }
  if (s.CommsModify == kTrue) WritePrivateProfileString("Comms", "CommsModify", "False", s.SettingsFile);
  ShowLineState(0);
  ShowLineState(1);
  return true;
}

}  // namespace korv
