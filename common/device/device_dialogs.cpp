/*
 * Runs the dialogs that choose the output device and set up its serial line, and converts between
 * radio buttons and line values. Each dialog procedure allocates a session at WM_INITDIALOG, keeps
 * its pointer in the window's DWLP_USER slot and deletes it at WM_DESTROY. The device options stay
 * in the session and the controls until OK copies them to the site settings. The communications
 * dialog and the punch printer choice opened from there write to the same settings on their own
 * confirmation, so cancelling the device options afterwards does not undo them.
 */
#include "common/device/device_dialogs.h"

#include <utility>

#include "common/device/printout.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/status_window.h"
#include "common/program/program_state.h"
#include "common/ui/ui_resources.h"
#include "platform/comm/serial_port.h"
#include "platform/text/c_locale.h"
#include "platform/win/center_window.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"
#include "platform/win/print.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// The position in this table is the button's offset from kFirstBaudButton, so the order must match
// the consecutive control ids: 9600 is at index 6 and belongs to button 206.
constexpr int kBauds[] = {110, 300, 600, 1200, 2400, 4800, 9600, 19200};
constexpr int kConnectorCount = 3;
// Longest settings text ConfirmComms accepts; a longer one is refused with the same warning as a
// text that cannot be parsed.
constexpr std::size_t kSettingsChars = 19;

// Where the user last moved each dialog during this run of the program.
struct DevicePlaces {
  // Each rectangle means something only once its flag is true; until then the dialog opens
  // centred.
  bool devicesMoved = false;
  RECT devices{};
  bool commsMoved = false;
  RECT comms{};
};

// An open dialog's Placement points into this object, so it has to outlive the dialogs.
DevicePlaces& Places() { return ProgramMember<DevicePlaces>(); }

// Ties an open dialog to its remembered flag and rectangle. `opened` is where the window stood
// right after placing, the baseline that tells a move by the user from no move.
struct Placement {
  bool* moved;
  RECT* rect;
  RECT opened{};
};

void Place(HWND dialog, Placement& p) {
  if (*p.moved) {
    MoveWindow(dialog, p.rect->left, p.rect->top, p.rect->right - p.rect->left, p.rect->bottom - p.rect->top, true);
  } else {
    CenterWindow(dialog, 0);
  }
  // Read back from the window instead of copied from p.rect, so that RememberPlace compares two
  // positions reported by the same call.
  GetWindowRect(dialog, &p.opened);
}

void RememberPlace(HWND dialog, Placement& p) {
  RECT now{};
  if (!GetWindowRect(dialog, &now)) return;
  // Only the upper-left corner counts. A dialog opened at (100, 80) and closed there stores
  // nothing, so one that was never moved is centred again next time.
  if (now.left != p.opened.left || now.top != p.opened.top) {
    *p.rect = now;
    *p.moved = true;
  }
}

// The working copies of the device options dialog.
struct DeviceSession {
  // The radio choice, written to the settings only by OK. `networked` just drives which controls
  // are enabled; OK reads the check box itself.
  int device = 0;
  int networked = 0;
  Placement place;
};

// Must run after each change of device or networked. Tape punch with networked 1 enables the punch
// fields and the setup button but disables the communications button. Psion with networked still 1
// does the reverse, because the networked choice counts only for the punch.
void EnableDeviceControls(HWND dialog, const DeviceSession& s) {
  const bool punch = s.device == 1;
  for (int id : {kManReadablesCheck, kLeaderField, kExtraLeaderField, kTrailerField, kNetworkedPunchCheck}) {
    EnableWindow(GetDlgItem(dialog, id), punch);
  }
  const bool networkedPunch = punch && s.networked != 0;
  EnableWindow(GetDlgItem(dialog, kCommsButton), !networkedPunch);
  EnableWindow(GetDlgItem(dialog, kPunchSetupButton), networkedPunch);
}

// `device` is the index into the site's CommLines and is kept to 0 or 1 by CommsDialog.
struct CommsSession {
  int device = 0;
  Placement place;
};

// The part before the first colon: "COM2:9600" gives "COM2", and a text without a colon gives an
// empty name.
std::string PortOf(const std::string& settings) {
  const std::size_t colon = settings.find(':');
  return colon == std::string::npos ? std::string() : settings.substr(0, colon);
}

}  // namespace

// A result of 0 means that no button stands for the rate; OpenComms then leaves the whole group
// unchecked.
int BaudButton(int baud) {
  for (int i = 0; i < 8; ++i) {
    if (kBauds[i] == baud) return kFirstBaudButton + i;
  }
  return 0;
}
// The inverse of BaudButton: 206 gives 9600, and an id outside the eight buttons gives 0.
int BaudOfButton(int button) {
  return button >= kFirstBaudButton && button < kFirstBaudButton + 8 ? kBauds[button - kFirstBaudButton] : 0;
}
// 7 bits give 210 + 7 - 5 = 212; sizes outside 5 to 8 have no button and give 0.
int DataBitsButton(int bits) { return bits >= 5 && bits <= 8 ? kFirstDataBitsButton + bits - 5 : 0; }
// Does no range check, so pass only ids of the data bits group, as ConfirmComms does after testing
// for 0.
int DataBitsOfButton(int button) { return button - kFirstDataBitsButton + 5; }
// Takes the DCB's code, not the number of bits: code 2 stands for two stop bits and gives button
// 216.
int StopBitsButton(int stopBits) {
  return stopBits >= kOneStopBit && stopBits <= kTwoStopBits ? kFirstStopBitsButton + stopBits : 0;
}
// Gives the real number of stop bits for the settings text; 0 or an unknown id falls back to 1.
float StopBitsOfButton(int button) {
  return button == kFirstStopBitsButton + 1 ? 1.5f : button == kFirstStopBitsButton + 2 ? 2.0f : 1.0f;
}
int ParityButton(int parity) {
  return parity >= kNoParity && parity <= kEvenParity ? kFirstParityButton + parity : 0;
}
// Any other id, including the 0 of a group with nothing checked, gives 'n'.
char ParityLetterOfButton(int button) {
  return button == kFirstParityButton + 1 ? 'o' : button == kFirstParityButton + 2 ? 'e' : 'n';
}

// The ampersand marks T as the caption's access key. A networked punch is shown by its printer
// name and port, otherwise the device's serial settings are shown.
std::string DeviceButtonText(const SiteSettings& site, int device) {
  if (device == 0) return FormatC("&To Psion on %s", site.CommLines[0].Settings.c_str());
  if (device != 1) return std::string();
  if (site.NetworkTapePunch != 0) {
    return FormatC("&To %s on %s", site.NetworkedPunchDeviceName.c_str(), site.NetworkedPunchPort.c_str());
  }
  return FormatC("&To GNT on %s", site.CommLines[1].Settings.c_str());
}

void SetDeviceButtonText(HWND dialog, int device) {
  // Returning here keeps the present caption; going on would replace it with the empty text.
  if (device != 0 && device != 1) return;
  SetDlgItemText(dialog, kDeviceCheckBox, DeviceButtonText(ProgramConfiguration().site, device).c_str());
}

// The session pointer is null before WM_INITDIALOG and after WM_DESTROY, and Windows sends
// messages at both ends, hence the null tests.
LRESULT DeviceOptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  auto* s = reinterpret_cast<DeviceSession*>(GetWindowLongPtr(dialog, DWLP_USER));
  SiteSettings& site = ProgramConfiguration().site;
  switch (message) {
    case WM_INITDIALOG: {
      s = new DeviceSession;
      s->place = {&Places().devicesMoved, &Places().devices};
      SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<std::intptr_t>(s));
      Place(dialog, s->place);
      s->device = site.CurrentDevice;
      s->networked = site.NetworkTapePunch;
      // Any other stored device checks neither button, and OK writes that number back unless the
      // user picks one.
      if (s->device == 0 || s->device == 1) {
        CheckRadioButton(dialog, kPsionRadio, kGntRadio, s->device == 0 ? kPsionRadio : kGntRadio);
      }
      SetChecked(dialog, kManReadablesCheck, site.GntManReadables != 0);
      SetChecked(dialog, kNetworkedPunchCheck, site.NetworkTapePunch != 0);
      SetDlgItemText(dialog, kLeaderField, FormatC("%d", site.GntLeaderLen).c_str());
      SetDlgItemText(dialog, kExtraLeaderField, FormatC("%d", site.GntExtraLen).c_str());
      SetDlgItemText(dialog, kTrailerField, FormatC("%d", site.GntTrailerLen).c_str());
      EnableDeviceControls(dialog, *s);
      return 1;
    }
    // The low word is zero on deactivation. WM_DESTROY also clears the pointer, but only if it
    // still names this dialog, so another dialog's entry survives.
    case WM_ACTIVATE:
      Interaction().activeModelessDialog = LOWORD(wParam) != 0 ? dialog : nullptr;
      return 0;
    case WM_COMMAND: {
      if (s == nullptr) return 0;
      switch (LOWORD(wParam)) {
        case kPsionRadio:
          s->device = 0;
          EnableDeviceControls(dialog, *s);
          return 1;
        case kGntRadio:
          s->device = 1;
          EnableDeviceControls(dialog, *s);
          return 1;
        case kNetworkedPunchCheck:
          // Follows the check box click by click, starting from the same setting that checked it.
          s->networked = s->networked != 0 ? 0 : 1;
          EnableDeviceControls(dialog, *s);
          return 1;
        case kCommsButton:
          // Passes the device chosen now, not the saved one, so the line of a newly picked device
          // can be edited before OK.
          DialogBoxFromLibrary("COMMS", dialog, CommsDialog, static_cast<LPARAM>(s->device));
          return 1;
        case kPunchSetupButton:
          ChooseNetworkedPunch(dialog);
          return 1;
        case IDOK:
          site.CurrentDevice = s->device;
          site.GntManReadables = IsChecked(dialog, kManReadablesCheck) ? 1 : 0;
          site.NetworkTapePunch = IsChecked(dialog, kNetworkedPunchCheck) ? 1 : 0;
          site.GntLeaderLen = AtoiIntC(GetDlgItemTextBytes(dialog, kLeaderField));
          site.GntExtraLen = AtoiIntC(GetDlgItemTextBytes(dialog, kExtraLeaderField));
          site.GntTrailerLen = AtoiIntC(GetDlgItemTextBytes(dialog, kTrailerField));
          EndDialog(dialog, 1);
          return 1;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    case WM_DESTROY:
      // The place is taken first, while the window still exists and the session holding the
      // placement is alive. The slot is then cleared so that later messages do not reach the
      // deleted session.
      if (s != nullptr) {
        RememberPlace(dialog, s->place);
        delete s;
        SetWindowLongPtr(dialog, DWLP_USER, 0);
      }
      if (Interaction().activeModelessDialog == dialog) Interaction().activeModelessDialog = nullptr;
      return 0;
    default:
      return 0;
  }
}

namespace {

// Returns the first checked id of `count` consecutive controls, or 0 when none is checked.
int CheckedIn(HWND dialog, int first, int count) {
  for (int id = first; id < first + count; ++id) {
    if (IsChecked(dialog, id)) return id;
  }
  return 0;
}

void OpenComms(HWND dialog, CommsSession& s) {
  const SerialLineSettings& line = ProgramConfiguration().site.CommLines[static_cast<std::size_t>(s.device)];
  SetWindowText(dialog, s.device == 0 ? "Communications Options - Psion" : "Communications Options - GNT Tape Punch");
  const DCB& dcb = line.dcb;
  // A value without a button leaves its group blank; for the rate, data bits and stop bits,
  // ConfirmComms then takes the value from the stored DCB.
  if (int b = BaudButton(dcb.BaudRate)) CheckRadioButton(dialog, kFirstBaudButton, kFirstBaudButton + 7, b);
  if (int b = DataBitsButton(dcb.ByteSize)) CheckRadioButton(dialog, kFirstDataBitsButton, kFirstDataBitsButton + 3, b);
  if (int b = StopBitsButton(dcb.StopBits)) CheckRadioButton(dialog, kFirstStopBitsButton, kFirstStopBitsButton + 2, b);
  if (int b = ParityButton(dcb.Parity)) CheckRadioButton(dialog, kFirstParityButton, kFirstParityButton + 2, b);
  CheckRadioButton(dialog, kXonXoffButton, kNoFlowButton, dcb.fInX ? kXonXoffButton : kNoFlowButton);
  // Only Xon/Xoff or none are kept in the settings, and nothing applies
  // hardware handshaking to the device.
  EnableWindow(GetDlgItem(dialog, kHardwareFlowButton), false);
  for (int n = 1; n <= kConnectorCount; ++n) {
    SendDlgItemMessage(dialog, kConnectorList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatC("COM%d", n).c_str()));
  }
  // List rows count from 0, so COM2 selects row 1. A port outside the list leaves no selection,
  // which ConfirmComms reads as keeping the configured one.
  const int port = ParseSerialPortName(PortOf(line.Settings));
  if (port >= 1 && port <= kConnectorCount) {
    SendDlgItemMessage(dialog, kConnectorList, LB_SETCURSEL, static_cast<WPARAM>(port - 1), 0);
  }
  Place(dialog, s.place);
}

// Builds the text and the DCB in local copies and stores both only after the text was accepted, so
// the two stay in step and a failure changes nothing. False tells the dialog to stay open.
bool ConfirmComms(HWND dialog, CommsSession& s) {
  SerialLineSettings& line = ProgramConfiguration().site.CommLines[static_cast<std::size_t>(s.device)];
  const LRESULT connector = SendDlgItemMessage(dialog, kConnectorList, LB_GETCURSEL, 0, 0);
  std::string port;
  if (connector != LB_ERR) {
    port = FormatC("COM%d", static_cast<int>(connector) + 1);
  } else {
    // A port the list does not offer stays as configured.
    const int configured = ParseSerialPortName(PortOf(line.Settings));
    port = configured > 0 ? FormatC("COM%d", configured) : "COM1";
  }
  const int baudButton = CheckedIn(dialog, kFirstBaudButton, 8);
  const int baud = baudButton != 0 ? BaudOfButton(baudButton) : line.dcb.BaudRate;
  const int dataButton = CheckedIn(dialog, kFirstDataBitsButton, 4);
  const int bits = dataButton != 0 ? DataBitsOfButton(dataButton) : line.dcb.ByteSize;
  const int stopButton = CheckedIn(dialog, kFirstStopBitsButton, 3);
  // The stored DCB holds a code, so it goes through its button to become a number: code 1 becomes
  // button 215 and then 1.5.
  const float stop = stopButton != 0 ? StopBitsOfButton(stopButton) : StopBitsOfButton(StopBitsButton(line.dcb.StopBits));
  const char parity = ParityLetterOfButton(CheckedIn(dialog, kFirstParityButton, 3));
  std::string text = FormatCommSettings(port, baud, parity, bits, stop);
  // Starts from the stored DCB so that fields the settings text does not mention keep their
  // values.
  DCB dcb = line.dcb;
  if (text.size() > kSettingsChars || !BuildCommDCB(text, &dcb)) {
    WarningBox(kBuildCommDcbError);
    return false;
  }
  if (IsChecked(dialog, kXonXoffButton)) {
    dcb.fOutX = true;
    dcb.fInX = true;
  }
  line.Settings = text;
  line.dcb = dcb;
  return true;
}

}  // namespace

LRESULT CommsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<CommsSession*>(GetWindowLongPtr(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      s = new CommsSession;
      // Anything but 1 becomes 0, which keeps the index into CommLines within the two devices.
      s->device = lParam == 1 ? 1 : 0;
      s->place = {&Places().commsMoved, &Places().comms};
      SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<std::intptr_t>(s));
      OpenComms(dialog, *s);
      return 1;
    }
    case WM_COMMAND:
      if (s == nullptr) return 0;
      if (LOWORD(wParam) == IDOK) {
        // A refused setting leaves the dialog open with the user's choices, so they can be
        // corrected.
        if (ConfirmComms(dialog, *s)) EndDialog(dialog, 1);
        return 1;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    case WM_DESTROY:
      if (s != nullptr) {
        RememberPlace(dialog, s->place);
        delete s;
        SetWindowLongPtr(dialog, DWLP_USER, 0);
      }
      return 0;
    default:
      return 0;
  }
}

// Shows the printer setup dialog over the active window, with the present punch preselected if any
// of its three names is set. Confirming writes the names straight to the site settings; cancelling
// leaves them alone.
void ChooseNetworkedPunch(HWND) {
  SiteSettings& site = ProgramConfiguration().site;
  PRINTDLG record = PrintDialogRecord(GetActiveWindow(), PD_PRINTSETUP | PD_NOPAGENUMS);
  if (!site.NetworkedPunchDeviceName.empty() || !site.NetworkedPunchDriver.empty() ||
      !site.NetworkedPunchPort.empty()) {
    record.hDevNames = MakeDevNames(site.NetworkedPunchDriver, site.NetworkedPunchDeviceName, site.NetworkedPunchPort);
  }
  if (PrintDlg(&record) && record.hDevNames != nullptr) {
    // The names are copied out of the global block before it is freed below.
    DeviceNames names = ReadDevNames(record.hDevNames);
    site.NetworkedPunchDriver = std::move(names.driver);
    site.NetworkedPunchDeviceName = std::move(names.device);
    site.NetworkedPunchPort = std::move(names.output);
  }
  // The dialog can allocate or replace these handles, so whatever the record holds afterwards is
  // released, whether the user confirmed or cancelled.
  if (record.hDevMode != nullptr) GlobalFree(record.hDevMode);
  if (record.hDevNames != nullptr) GlobalFree(record.hDevNames);
  if (record.hDC != nullptr) DeleteDC(record.hDC);
}

}  // namespace korv
