/*
 * Builds the dialog for one serial line's settings, loads it from the server's state and applies
 * the choices to the line's comm element. An option button's click handler stores its value in a
 * selection field, and Apply reads those fields, not the buttons. Loading and the Default button
 * run the same fill from the stored configuration. Apply opens the port where needed, then sets
 * the line settings and the handshaking, and writes the server's state only after these steps
 * succeed. ConfigLine must be set before the dialog loads, since both the fill and Apply pick the
 * line by it.
 */
#include "dnc/program/config_scrn.h"

#include "dnc/core/dnc_server.h"
#include "dnc/program/frm_dnc.h"
#include "platform/comm/comm_control.h"
#include "platform/forms/app.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

ConfigScrn::ConfigScrn(FrmDnc& main) : Form("ConfigScrn"), main_(main) {
  SetFixedBorder(true);
  Move(0, 0, 7200, 4200);
  auto option = [](OptionButton& o, const char* caption, double left, double top, std::function<void()> click) {
    o.SetCaption(caption);
    o.Move(left, top, 1200, 255);
    o.OnClick = std::move(click);
  };
  // The handler keeps the pointer `value`, not a copy of its text, so pass only strings that
  // outlive the dialog, as the literals below do.
  auto baud = [this](const char* value) { return [this, value] { BaudSelection = value; }; };
  fraBaud.SetCaption("&Baudrate");
  fraBaud.Move(120, 120, 1500, 2160);
  option(Baud3, "300", 120, 270, baud("300"));
  option(Baud6, "600", 120, 570, baud("600"));
  option(Baud12, "1200", 120, 870, baud("1200"));
  option(Baud24, "2400", 120, 1170, baud("2400"));
  option(Baud48, "4800", 120, 1470, baud("4800"));
  option(Baud96, "9600", 120, 1770, baud("9600"));
  fraData.SetCaption("&Data Bits");
  fraData.Move(1740, 120, 1500, 900);
  option(Data7, "7", 120, 270, [this] { DataBitsSelection = "7"; });
  option(Data8, "8", 120, 570, [this] { DataBitsSelection = "8"; });
  fraStop.SetCaption("&Stop Bits");
  fraStop.Move(1740, 1140, 1500, 900);
  option(Stop1, "1", 120, 270, [this] { StopBitsSelection = "1"; });
  option(Stop2, "2", 120, 570, [this] { StopBitsSelection = "2"; });
  fraParity.SetCaption("&Parity");
  fraParity.Move(3360, 120, 1500, 1200);
  option(NoParity, "None", 120, 270, [this] { ParitySelection = "N"; });
  option(OddParity, "Odd", 120, 570, [this] { ParitySelection = "O"; });
  option(EvenParity, "Even", 120, 870, [this] { ParitySelection = "E"; });
  fraComPort.SetCaption("&Com Port");
  fraComPort.Move(4980, 120, 1500, 1500);
  for (int n = 1; n <= 4; ++n) {
    ComPort(n).SetIndex(n);
    // Buttons stand 300 apart from 270 down, so COM3 lands at 870. Its handler captures `n` by
    // value because the loop variable is gone when a click comes.
    option(ComPort(n), ("COM" + std::to_string(n)).c_str(), 120, 270 + (n - 1) * 300,
           [this, n] { CommPortSelection = static_cast<int16_t>(n); });
  }
  fraFlow.SetCaption("&Flow Control");
  fraFlow.Move(3360, 1440, 1500, 1500);
  option(NoFlow, "None", 120, 270, [this] { FlowSelection = 0; });
  option(XonFlow, "Xon/Xoff", 120, 570, [this] { FlowSelection = 1; });
  option(RTSFlow, "RTS", 120, 870, [this] { FlowSelection = 2; });
  option(BothFlow, "Xon/RTS", 120, 1170, [this] { FlowSelection = 3; });
  OKButton.SetCaption("OK");
  OKButton.SetDefault(true);
  OKButton.Move(1200, 3240, 1215, 375);
  CancelButton.SetCaption("Cancel");
  CancelButton.Cancel = true;
  CancelButton.Move(2640, 3240, 1215, 375);
  DefaultButton.SetCaption("Default");
  DefaultButton.Move(4080, 3240, 1215, 375);

  // ConfigLine still has its default 0 while the constructor runs, so the fill waits until the
  // form loads.
  OnLoad = [this] { FillFromConfiguration(); };
  OKButton.OnClick = [this] { Apply(); };
  CancelButton.OnClick = [this] { Unload(); };
  DefaultButton.OnClick = [this] { FillFromConfiguration(); };
}

// Any number other than 1 to 3 gives the fourth button, so callers check the range first.
OptionButton& ConfigScrn::ComPort(int n) {
  switch (n) {
    case 1: return ComPort1;
    case 2: return ComPort2;
    case 3: return ComPort3;
    default: return ComPort4;
  }
}

void ConfigScrn::FillFromConfiguration() {
  const DncHostState& s = main_.server().state();
  size_t line = ConfigLine == 1 ? 1 : 0;
  SetCaption(line == 1 ? "Secondary Communication Settings" : "Primary Communication Settings");
  // Nothing is chosen but what the configuration names: a value the
  // dialog has no option for leaves its group empty.
  CommPortSelection = 0;
  BaudSelection.clear(), ParitySelection.clear(), DataBitsSelection.clear(), StopBitsSelection.clear();
  for (OptionButton* o : {&Baud3, &Baud6, &Baud12, &Baud24, &Baud48, &Baud96, &Data7, &Data8, &Stop1, &Stop2,
                          &NoParity, &OddParity, &EvenParity, &ComPort1, &ComPort2, &ComPort3, &ComPort4, &NoFlow,
                          &XonFlow, &RTSFlow, &BothFlow}) {
    o->SetValue(false);
  }
  int16_t port = s.CommPort[line];
  // Without the range check a stored port 7 would mark COM4.
  if (port >= 1 && port <= 4) ComPort(port).SetValue(true);

  const std::string& settings = s.CommSettings[line];
  // The fields after the baud rate are found by their distance from the first comma, which assumes
  // one character each. In "9600,N,8,1" the comma is at 4, so parity is read at 5, data bits at 7
  // and stop bits at 9. Text without a comma marks nothing in these four groups, and text that
  // ends early yields 0 for the missing fields, which matches no option.
  size_t c = settings.find(',');
  if (c != std::string::npos) {
    long baud = AtoiC(settings.substr(0, c));
    struct { long value; OptionButton* option; } bauds[] = {
        {300, &Baud3}, {600, &Baud6}, {1200, &Baud12}, {2400, &Baud24}, {4800, &Baud48}, {9600, &Baud96}};
    for (auto& b : bauds) {
      if (b.value == baud) b.option->SetValue(true);
    }
    char parity = c + 1 < settings.size() ? UpperAnsiChar(settings[c + 1]) : 0;
    if (parity == 'N') NoParity.SetValue(true);
    if (parity == 'E') EvenParity.SetValue(true);
    if (parity == 'O') OddParity.SetValue(true);
    char data = c + 3 < settings.size() ? settings[c + 3] : 0;
    if (data == '7') Data7.SetValue(true);
    if (data == '8') Data8.SetValue(true);
    char stop = c + 5 < settings.size() ? settings[c + 5] : 0;
    if (stop == '1') Stop1.SetValue(true);
    if (stop == '2') Stop2.SetValue(true);
  }
  switch (s.Handshaking[line]) {
    case 0: NoFlow.SetValue(true); break;
    case 1: XonFlow.SetValue(true); break;
    case 2: RTSFlow.SetValue(true); break;
    case 3: BothFlow.SetValue(true); break;
    default: break;
  }
}

void ConfigScrn::Apply() {
  DncServer& server = main_.server();
  int line = ConfigLine == 1 ? 1 : 0;
  if (!server.serialLine(line)) {
    // The line never had an element: make one from the configuration
    // (closed when its port cannot open).
    server.OpenSerialLine(line);
  }
  CommControl* element = server.serialLine(line);
  // Without an element there is nothing to apply to, and the dialog stays open.
  if (!element) return;
  auto fail = [](const CommError& e) { MsgBox(e.description, kMsgExclamation); };
  int old = element->CommPort();
  // A closed port is opened even when its number is unchanged. An open one is closed before its
  // number changes, and each step runs only if the one before it succeeded.
  if (!element->PortOpen() || CommPortSelection != old) {
    CommError e;
    if (element->PortOpen()) e = element->SetPortOpen(false);
    if (e.ok()) e = element->SetCommPort(CommPortSelection);
    if (e.ok()) e = element->SetPortOpen(true);
    if (!e.ok()) {
      fail(e);
      // The element gets its former number back, and the return skips the state update and Unload,
      // so the user can choose again.
      element->SetCommPort(old);
      main_.ShowLineState(line);
      return;
    }
  }
  // Only what changed is applied to the open port.
  std::string settings = BaudSelection + "," + ParitySelection + "," + DataBitsSelection + "," + StopBitsSelection;
  CommError e;
  if (settings != element->Settings()) e = element->SetSettings(settings);
  // A failure here or below keeps the dialog open and the stored configuration unchanged, but
  // steps already applied to the element stay.
  if (!e.ok()) return fail(e);
  if (FlowSelection != element->Handshaking()) e = element->SetHandshaking(FlowSelection);
  if (!e.ok()) return fail(e);
  std::string shown = "COM" + std::to_string(element->CommPort()) + ":" + element->Settings();
  main_.lblStatus.SetCaption("Port Opened");
  main_.txtSettings(line).SetText(shown);
  main_.SetLineSettingsCaption(line, shown);
  DncHostState& s = server.state();
  // The values are read back from the element, so the next fill starts from what it reports rather
  // than from the choices.
  s.CommSettings[static_cast<size_t>(line)] = element->Settings();
  s.Handshaking[static_cast<size_t>(line)] = static_cast<int16_t>(element->Handshaking());
  s.CommPort[static_cast<size_t>(line)] = static_cast<int16_t>(element->CommPort());
  Unload();
}

}  // namespace korv
