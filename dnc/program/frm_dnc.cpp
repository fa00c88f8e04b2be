#include "dnc/program/frm_dnc.h"

#include <cstdio>

#include "dnc/program/frm_dnc_status.h"
#include "formshared/centre_form.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime/date_time.h"

namespace korv {

namespace {
constexpr const char* kActiveQuestion = "Server Currently Active - Are You Sure?";
constexpr const char* kActivePortsText = "Number of Active Ports:  ";
constexpr const char* kAutoDetect = "Auto Detect";
// How long the last-output label may lag behind the line last sent.
constexpr int kLastOutputIntervalMs = 50;
// The server's name in every mode but single.
constexpr const char* kMultiplexerTitle = "ZIDI Server";

// The scheduler reports the active ports at every tick and every turn of a
// port, mostly with the texts already shown. Writing a text box repaints it
// and puts its caret back to the start, so only a change is written.
void ShowText(TextBox& box, const std::string& text) {
  if (box.Text() != text) box.SetText(text);
}
}  // namespace

FrmDnc::FrmDnc(FrmDncStatus& status)
    : Form("frmDNC"),
      status_(status),
      lastOutput_(FormsEventLoop(), kLastOutputIntervalMs, [this](const std::string& text) { lblOutput.SetCaption(text); }) {
  server_ = std::make_unique<DncServer>(FormsEventLoop(), *this);
  SetCaption("DNC Server");
  Move(0, 0, 9360, 6000);
  lblStatus.Move(120, 120, 9000, 255);
  lblInput.Move(120, 420, 4400, 255);
  lblOutput.Move(4680, 420, 4400, 255);
  txtMachineName.Move(120, 720, 2880, 315);
  txtMachineName.SetLocked(true);
  txtCommsMode.Move(3120, 720, 2880, 315);
  txtCommsMode.SetLocked(true);
  txtActivePorts.Move(6120, 720, 3000, 315);
  txtActivePorts.SetLocked(true);
  lblAvailablePorts.Move(120, 1080, 4400, 255);
  txtIP.Move(4680, 1080, 2880, 315);
  for (int line = 0; line < 2; ++line) {
    Frame& frame = line == 0 ? framePrimary : frameSecondary;
    frame.SetCaption(line == 0 ? "Primary Port" : "Secondary Port");
    frame.Move(120 + line * 4620, 1440, 4500, 1560);
    txtSettings(line).SetIndex(line);
    txtSettings(line).SetLocked(true);
    txtSettings(line).Move(120, 270, 4260, 315);
    lblCTS(line).SetIndex(line);
    lblCTS(line).Move(120, 660, 600, 255);
    lblDSR(line).SetIndex(line);
    lblDSR(line).Move(840, 660, 600, 255);
    lblCD(line).SetIndex(line);
    lblCD(line).Move(1560, 660, 600, 255);
    cmdPortSettings(line).SetIndex(line);
    // Each line's button has a key of its own, so twin mode's second line
    // is reached as directly as the first.
    cmdPortSettings(line).SetCaption(line == 0 ? "Port &Settings" : "&Port Settings");
    cmdPortSettings(line).Move(120, 1020, 1815, 375);
    cmdPortSettings(line).OnClick = [this, line] {
      if (OpenPortSettings) OpenPortSettings(line);
    };
  }
  WiFiOn.SetCaption("WiFi");
  WiFiOn.Move(120, 1440, 4400, 255);
  WiFiOn.SetVisible(false);
  frameManual.SetCaption("Manual Mode");
  frameManual.Move(120, 3120, 4500, 960);
  cmdMode.SetCaption("&Mode");
  cmdMode.Move(120, 360, 1335, 375);
  cmdSend.SetCaption("S&end");
  cmdSend.Move(1560, 360, 1335, 375);
  cmdReceive.SetCaption(kReceiveCaption);
  cmdReceive.Move(3000, 360, 1335, 375);
  frameMultiUser.SetCaption("Multi User");
  frameMultiUser.Move(4740, 3120, 4500, 960);
  cmdStatus.SetCaption("S&tatus");
  cmdStatus.Move(120, 360, 1335, 375);
  lstDirList.Move(0, 0, 100, 100);
  lstDirList.SetVisible(false);
  cmdOnOffLine.SetCaption(kOnLineCaption);
  cmdOnOffLine.Move(120, 4320, 1335, 375);
  cmdCheck.SetCaption("&Check");
  cmdCheck.Move(1560, 4320, 1335, 375);
  cmdOptions.SetCaption("&Options");
  cmdOptions.Move(3000, 4320, 1335, 375);
  cmdAbout.SetCaption("&About");
  cmdAbout.Move(4440, 4320, 1335, 375);
  cmdClose.SetCaption("C&lose");
  cmdClose.Move(5880, 4320, 1335, 375);
  stPopupSys.SetVisible(false);

  OnLoad = [this] { StartUp(); };
  OnResize = [this] { ShowActivePorts(); };
  OnMouseMove = [this](int, int, double x, double) { TrayEvent(static_cast<int>(x / kTwipsPerPixel + 0.5)); };
  OnQueryUnload = [this](int& cancel, int mode) { QueryUnload(cancel, mode); };
  cmdOnOffLine.OnClick = [this] {
    if (cmdOnOffLine.Caption() != kOnLineCaption) {
      GoOnLine();
    } else {
      GoOffLine();
    }
  };
  cmdStatus.OnClick = [this] {
    CentreForm(status_);
    status_.Show(kModeless);
  };
  cmdClose.OnClick = [this] { CloseClick(); };
  cmdAbout.OnClick = [this] {
    if (OpenAbout) OpenAbout();
  };
  cmdCheck.OnClick = [this] {
    if (OpenCheck) OpenCheck();
  };
  cmdOptions.OnClick = [this] {
    if (OpenOptions) OpenOptions();
  };
  cmdMode.OnClick = [this] {
    if (OpenMode) OpenMode();
  };
  cmdSend.OnClick = [this] {
    if (OpenSend) OpenSend();
  };
  cmdReceive.OnClick = [this] {
    if (OpenReceive) OpenReceive();
  };
  stOpen.OnClick = [this] { RestoreWindow(); };
  stAbout.OnClick = [this] { cmdAbout.Press(); };
}

FrmDnc::~FrmDnc() { tray_.Remove(); }

int FrmDnc::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return MsgBox(text, style, caption);
}

void FrmDnc::Beep() { korv::Beep(); }

void FrmDnc::ShowStatus(const std::string& text) { lblStatus.SetCaption(text); }
// The input being recognised, the machine and its address are reported
// again with every input and every turn of a port, mostly unchanged: only
// a change is written.
void FrmDnc::ShowInput(const std::string& text) {
  if (lblInput.Caption() != text) lblInput.SetCaption(text);
}
void FrmDnc::ShowOutput(const std::string& text) { lastOutput_.Set(text); }
void FrmDnc::ShowMachineName(const std::string& name) { ShowText(txtMachineName, name); }
void FrmDnc::ShowRemoteAddress(const std::string& ip) { ShowText(txtIP, ip); }

void FrmDnc::ShowLineSignal(int line, LineSignal signal, bool up) {
  if (line < 0 || line > 1) return;
  switch (signal) {
    case LineSignal::kCTS: lblCTS(line).SetCaption(up ? "CTS" : ""); break;
    case LineSignal::kDSR: lblDSR(line).SetCaption(up ? "DSR" : ""); break;
    case LineSignal::kCD: lblCD(line).SetCaption(up ? "CD" : ""); break;
  }
}

void FrmDnc::SetTitle(const std::string& title) {
  if (Caption() == title) return;
  SetCaption(title);
  ++titleWrites_;
}

void FrmDnc::ShowActivePorts() {
  const DncHostState& s = server_->state();
  std::string t = s.OperatingMode == kOpSingle ? s.Title : kMultiplexerTitle;
  ShowText(txtActivePorts, kActivePortsText + std::to_string(s.ActiveCount));
  if (WindowState() == kStateMinimized && Visible()) Hide();
  const PortRecord& first = s.Ports[1];
  bool tcp = s.SwitchType[0] == "WIFI";
  if (s.ActiveCount > 0 && s.OperatingMode == kOpSingle && first.MachineType != kMachineDisabled) {
    std::string mode = server_->GetMachineTypeText(0, first.TransferMode);
    SetTitle(t + " - " + mode);
    ShowText(txtCommsMode, mode);
  } else if (s.ActiveCount > 0) {
    SetTitle(t + " - Active: " + std::to_string(s.ActiveCount));
  }
  if (s.ActiveCount > 0) {
    if (tcp) {
      ShowText(txtCommsMode, "WiFi");
    } else if (ValidMachineType(first.MachineType)) {
      ShowText(txtMachineName, s.MachineTypeNames[static_cast<size_t>(first.MachineType)]);
    }
  } else {
    LocalDateTime now = Now();
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d%c%02d", now.hour, now.second % 2 == 0 ? ':' : ' ', now.minute);
    SetTitle(t + " - Inactive - " + clock);
    ShowText(txtCommsMode, "");
    ShowText(txtMachineName, kAutoDetect);
    ShowText(txtIP, "");
  }
  UpdateTrayIcon();
}

void FrmDnc::UpdateTrayIcon() {
  int count = server_->state().ActiveCount;
  if (!tray_.Shown() || count == lastTrayCount_) return;
  lastTrayCount_ = count;
  if (count > 0) {
    tray_.SetIcon(nullptr, "icoActive");
  } else {
    tray_.SetIcon(nullptr, "icoInactive");
  }
}

void FrmDnc::ClearMultiplexerList(int line) {
  if (line >= 0 && line <= 1) status_.lstMultiplexer(line).Clear();
}

void FrmDnc::AddMultiplexerRow(int line, const std::string& row) {
  if (line >= 0 && line <= 1) status_.lstMultiplexer(line).AddItem(row);
}

void FrmDnc::SetMultiplexerRow(int line, int index, const std::string& row) {
  if (line < 0 || line > 1) return;
  ListBox& list = status_.lstMultiplexer(line);
  if (index >= 0 && index < list.ListCount() && list.List(index) != row) list.SetList(index, row);
}

void FrmDnc::ShowLineActivity(int line, const std::string& text) {
  // The twin lines have no mode of their own: the mode label shows what the
  // line's port does.
  if (line >= 0 && line <= 1 && status_.lblStatMode(line).Caption() != text) status_.lblStatMode(line).SetCaption(text);
}

void FrmDnc::ShowLinePanel(int line, bool visible, bool multiplexerVisible) {
  if (line < 0 || line > 1) return;
  status_.framePort(line).SetVisible(visible);
  status_.frameMultiplexer(line).SetVisible(multiplexerVisible);
}

void FrmDnc::SetLineSettingsCaption(int line, const std::string& text) {
  if (line >= 0 && line <= 1) status_.lblStatSettings(line).SetCaption(text);
}
void FrmDnc::SetLineMachineCaption(int line, const std::string& text) {
  if (line >= 0 && line <= 1) status_.lblStatMachine(line).SetCaption(text);
}
void FrmDnc::SetLineModeCaption(int line, const std::string& text) {
  if (line >= 0 && line <= 1) status_.lblStatMode(line).SetCaption(text);
}

void FrmDnc::SetAvailablePorts(int count) {
  std::string text = "Available Ports: " + std::to_string(count);
  lblAvailablePorts.SetCaption(text);
}

bool FrmDnc::ManualAllowed() const {
  const DncHostState& s = server_->state();
  return s.ManualMode != 0 && s.OperatingMode == kOpSingle;
}

void FrmDnc::PortActivated(int16_t port) {
  cmdOnOffLine.SetEnabled(false);
  cmdCheck.SetEnabled(false);
  cmdSend.SetEnabled(false);
  cmdReceive.SetEnabled(ManualAllowed() && server_->port(port).TransferMode == kModeReceiving);
}

void FrmDnc::AllPortsIdle() {
  cmdOnOffLine.SetEnabled(true);
  cmdCheck.SetEnabled(true);
  cmdSend.SetEnabled(ManualAllowed());
  cmdReceive.SetEnabled(ManualAllowed());
  cmdReceive.SetCaption(kReceiveCaption);
}

void FrmDnc::EnableAvlOption(bool enabled) {
  if (EnableAvl) EnableAvl(enabled);
}

void FrmDnc::EndProgram() {
  tray_.Remove();
  End();
}

bool FrmDnc::ConfirmClose() {
  const DncHostState& s = server_->state();
  if (s.ActiveCount == 0) return true;
  std::string caption = std::string("Closing ") + (s.OperatingMode == kOpSingle ? s.Title : kMultiplexerTitle);
  return MsgBox(kActiveQuestion, kMsgYesNo | kMsgCritical, caption) == kAnswerYes;
}

void FrmDnc::GoOnLine() {
  server_->SetOnLine(true);
  cmdOnOffLine.SetCaption(kOnLineCaption);
  cmdCheck.SetEnabled(true);
  cmdPortSettings0.SetEnabled(false);
  cmdPortSettings1.SetEnabled(false);
  cmdMode.SetEnabled(false);
  cmdOptions.SetEnabled(false);
  cmdClose.SetEnabled(false);
  cmdSend.SetEnabled(ManualAllowed());
  cmdReceive.SetEnabled(ManualAllowed());
  ShowLineState(0);
  ShowLineState(1);
}

void FrmDnc::GoOffLine() {
  if (!server_->SetOnLine(false)) return;
  cmdOnOffLine.SetCaption(kOffLineCaption);
  cmdCheck.SetEnabled(false);
  cmdPortSettings0.SetEnabled(true);
  cmdPortSettings1.SetEnabled(true);
  cmdMode.SetEnabled(true);
  cmdOptions.SetEnabled(true);
  cmdClose.SetEnabled(true);
  cmdSend.SetEnabled(false);
  cmdReceive.SetEnabled(false);
  ShowLineState(0);
  ShowLineState(1);
}

void FrmDnc::ShowLineState(int line) {
  const DncHostState& s = server_->state();
  if (s.SwitchType[0] == "WIFI") return;
  bool twoLines = s.OperatingMode == kOpTwin || s.OperatingMode == kOpDualMulti;
  if (line == 1 && !twoLines) return;
  bool open = server_->SerialLineOpen(line);
  txtSettings(line).SetText(std::string(open ? "Port Opened" : "Port NOT Opened") + " COM" +
                            std::to_string(s.CommPort[static_cast<size_t>(line)]) + ":" +
                            s.CommSettings[static_cast<size_t>(line)]);
}

void FrmDnc::RestoreWindow() {
  SetWindowState(kStateNormal);
  Activate();
  Show(kModeless);
}

void FrmDnc::TrayEvent(int message) {
  tray_.SetTip(Caption());
  if (message == kTrayLeftUp || message == kTrayLeftDoubleClick) {
    RestoreWindow();
  } else if (message == kTrayRightUp) {
    Activate();
    PopupMenu(stPopupSys);
  }
}

void FrmDnc::CloseClick() {
  if (!ConfirmClose()) return;
  EndServer();
}

void FrmDnc::EndServer() {
  server_->FlushPendingStamps();
  server_->LogTransaction(-1, "**** PROGRAM ENDS ****************");
  closing_ = true;
  tray_.Remove();
  End();
}

void FrmDnc::QueryUnload(int& cancel, int mode) {
  (void)mode;
  if (closing_) return;
  if (!ConfirmClose()) {
    cancel = 1;
    return;
  }
  for (int line = 0; line < 2; ++line) {
    if (server_->SerialLineOpen(line)) server_->CloseSerialLine(line);
  }
  tray_.Remove();
  End();
}

}  // namespace korv
