#pragma once
// The DNC server's main window: the state of the lines and ports, the
// buttons of the server's dialogs, the notification icon and its menu. It
// hosts the server core and shows what the core reports.
#include <functional>
#include <memory>
#include <string>

#include "dnc/core/dnc_host.h"
#include "dnc/core/dnc_server.h"
#include "dnc/program/paced_text.h"
#include "platform/forms/form.h"
#include "platform/forms/form_menu.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"
#include "platform/forms/tray_icon.h"
#include "platform/process/termination_signals.h"

namespace korv {

class FrmDncStatus;

inline constexpr const char* kDncAppTitle = "Orvane DNC Server";
inline constexpr const char* kDncVersion = "3.07";

// The captions of the buttons whose caption is their state, each with its
// access key: the ON/OFF-line button answers the same key in both states.
inline constexpr const char* kOnLineCaption = "ON Li&ne";
inline constexpr const char* kOffLineCaption = "OFF Li&ne";
inline constexpr const char* kReceiveCaption = "&Receive";
inline constexpr const char* kEofCaption = "EO&F";

class FrmDnc : public Form, public DncServerHost {
 public:
  explicit FrmDnc(FrmDncStatus& status);
  ~FrmDnc() override;

  DncServer& server() { return *server_; }
  TrayIcon& tray() { return tray_; }

  Label lblStatus{*this, "lblStatus"};
  Label lblInput{*this, "lblInput"};
  Label lblOutput{*this, "lblOutput"};
  TextBox txtMachineName{*this, "txtMachineName"};
  TextBox txtCommsMode{*this, "txtCommsMode"};
  TextBox txtActivePorts{*this, "txtActivePorts"};
  Label lblAvailablePorts{*this, "lblAvailablePorts"};
  TextBox txtIP{*this, "txtIP"};
  Frame framePrimary{*this, "framePrimary"};
  TextBox txtSettings0{*this, "txtSettings", &framePrimary};
  Label lblCTS0{*this, "lblCTS", &framePrimary};
  Label lblDSR0{*this, "lblDSR", &framePrimary};
  Label lblCD0{*this, "lblCD", &framePrimary};
  CommandButton cmdPortSettings0{*this, "cmdPortSettings", &framePrimary};
  Frame frameSecondary{*this, "frameSecondary"};
  TextBox txtSettings1{*this, "txtSettings", &frameSecondary};
  Label lblCTS1{*this, "lblCTS", &frameSecondary};
  Label lblDSR1{*this, "lblDSR", &frameSecondary};
  Label lblCD1{*this, "lblCD", &frameSecondary};
  CommandButton cmdPortSettings1{*this, "cmdPortSettings", &frameSecondary};
  Frame frameManual{*this, "frameManual"};
  CommandButton cmdMode{*this, "cmdMode", &frameManual};
  CommandButton cmdSend{*this, "cmdSend", &frameManual};
  CommandButton cmdReceive{*this, "cmdReceive", &frameManual};
  Frame frameMultiUser{*this, "frameMultiUser"};
  CommandButton cmdStatus{*this, "cmdStatus", &frameMultiUser};
  Label WiFiOn{*this, "WiFiOn"};
  ListBox lstDirList{*this, "lstDirList"};
  CommandButton cmdOnOffLine{*this, "cmdOnOffLine"};
  CommandButton cmdCheck{*this, "cmdCheck"};
  CommandButton cmdOptions{*this, "cmdOptions"};
  CommandButton cmdAbout{*this, "cmdAbout"};
  CommandButton cmdClose{*this, "cmdClose"};
  MenuItem stPopupSys{*this, "stPopupSys", "stPopupSys"};
  MenuItem stOpen{*this, "stOpen", "&DNC Properties...", &stPopupSys};
  MenuItem stBar1{*this, "stBar1", "-", &stPopupSys};
  MenuItem stAbout{*this, "stAbout", "&About DNC Server", &stPopupSys};

  TextBox& txtSettings(int line) { return line == 0 ? txtSettings0 : txtSettings1; }
  Label& lblCTS(int line) { return line == 0 ? lblCTS0 : lblCTS1; }
  Label& lblDSR(int line) { return line == 0 ? lblDSR0 : lblDSR1; }
  Label& lblCD(int line) { return line == 0 ? lblCD0 : lblCD1; }
  CommandButton& cmdPortSettings(int line) { return line == 0 ? cmdPortSettings0 : cmdPortSettings1; }

  // The dialogs behind the buttons, supplied by the program.
  std::function<void()> OpenAbout, OpenCheck, OpenOptions, OpenMode, OpenSend, OpenReceive;
  std::function<void(int line)> OpenPortSettings;
  // The AVL directory type of the job entry editor, as configured.
  std::function<void(bool enabled)> EnableAvl;

  // DncServerHost.
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void Beep() override;
  void ShowStatus(const std::string& text) override;
  void ShowInput(const std::string& text) override;
  void ShowOutput(const std::string& text) override;
  void ShowMachineName(const std::string& name) override;
  void ShowRemoteAddress(const std::string& ip) override;
  void ShowLineSignal(int line, LineSignal signal, bool up) override;
  void ShowActivePorts() override;
  void ClearMultiplexerList(int line) override;
  void AddMultiplexerRow(int line, const std::string& row) override;
  void SetMultiplexerRow(int line, int index, const std::string& row) override;
  void ShowLineActivity(int line, const std::string& text) override;
  void ShowLinePanel(int line, bool visible, bool multiplexerVisible) override;
  void SetLineSettingsCaption(int line, const std::string& text) override;
  void SetLineMachineCaption(int line, const std::string& text) override;
  void SetLineModeCaption(int line, const std::string& text) override;
  void SetAvailablePorts(int count) override;
  void PortActivated(int16_t port) override;
  void AllPortsIdle() override;
  void EnableAvlOption(bool enabled) override;
  void EndProgram() override;

  // True when no port is active, or the operator confirms closing.
  bool ConfirmClose();
  // The ON/OFF-line button's states.
  void GoOnLine();
  void GoOffLine();
  // Shows a line's settings and signals after it was opened or closed.
  void ShowLineState(int line);
  // How often the title was written (the blinking clock writes it only
  // when it changes).
  int titleWrites() const { return titleWrites_; }

 private:
  void StartUp();
  bool OpenSerialLines();
  bool ChoosePort(int line, int16_t otherPort);
  void ArrangeFrames();
  void UpdateTrayIcon();
  void TrayEvent(int message);
  void RestoreWindow();
  void CloseClick();
  // The end Close and the termination signals share: the job stamps still
  // waiting are written, "PROGRAM ENDS" logged, the icon removed.
  void EndServer();
  void QueryUnload(int& cancel, int mode);
  void SetTitle(const std::string& title);
  // Send and Receive work in single mode with manual mode on.
  bool ManualAllowed() const;

  FrmDncStatus& status_;
  // The line last sent changes with every tape line; the label shows it
  // at most twenty times a second. Made before the server, which reports
  // to it, and ended after it.
  PacedText lastOutput_;
  std::unique_ptr<DncServer> server_;
  TrayIcon tray_{*this};
  // From the start-up's first log line on: SIGTERM, SIGINT and SIGHUP end
  // the server as Close does.
  std::unique_ptr<TerminationSignals> signals_;
  int lastTrayCount_ = -1;
  int titleWrites_ = 0;
  bool closing_ = false;
};

}  // namespace korv
