/*
 * Tests the serial line dialog, the device options dialog, the choice of a networked punch, the
 * device button's text and the printer font. The fixture fills the site settings with two known
 * serial lines, and each dialog test registers a script before opening the dialog. The script
 * presses buttons and checks controls while the dialog is open; the stored settings are checked
 * once it has closed. Both the UI resources and the settings are program-wide, so the fixture
 * resets them before each test.
 */
#include "common/device/device_dialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/device/printout.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

// Builds the text and the dcb from one string so that the two agree. EXPECT is used because ASSERT
// cannot return from a function that yields a value.
SerialLineSettings Line(const std::string& text) {
  SerialLineSettings line;
  line.Settings = text;
  EXPECT_TRUE(BuildCommDCB(text, &line.dcb));
  return line;
}

// The common resource library loaded as the programs load it; message
// boxes scripted.
class DeviceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiResources() = UiResourceSet{};
    BeginUiScript();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    SiteSettings& site = ProgramConfiguration().site;
    site = SiteSettings{};
    site.CommLines[0] = Line("COM1:1200,n,8,1");
    site.CommLines[1] = Line("COM3:4800,e,7,1");
  }
  void TearDown() override {
    // Failures met while a script ran are reported here. A scripted entry that was never used also
    // fails the test, so each expected dialog or message box must really appear.
    for (const std::string& failure : UiScriptFailures()) ADD_FAILURE() << failure;
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EndUiScript();
    FreeUiResources();
  }
  // The script is matched by the template name, and the device number travels as the dialog's
  // start parameter. The result is 1 after OK and 0 after Cancel.
  std::intptr_t Comms(int device, const std::function<void(HWND)>& driver) {
    ScriptDialog("COMMS", driver);
    return DialogBoxFromLibrary("COMMS", nullptr, CommsDialog, device);
  }
  std::intptr_t Devices(const std::function<void(HWND)>& driver) {
    ScriptDialog("DEVOPTIONS", driver);
    return DialogBoxFromLibrary("DEVOPTIONS", nullptr, DeviceOptionsDialog, 0);
  }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)); }
};

TEST_F(DeviceDialogTest, CommsBuildsTheSettingsTextFromTheButtons) {
  SiteSettings& site = ProgramConfiguration().site;
  EXPECT_EQ(Comms(1,
                  [](HWND d) {
                    EXPECT_EQ(GetWindowTextBytes(d), "Communications Options - GNT Tape Punch");
                    EXPECT_TRUE(IsChecked(d, 205));  // 4800
                    EXPECT_TRUE(IsChecked(d, 212));  // 7 data bits
                    EXPECT_TRUE(IsChecked(d, 214));  // 1 stop bit
                    EXPECT_TRUE(IsChecked(d, 219));  // even
                    EXPECT_TRUE(IsChecked(d, kNoFlowButton));
                    EXPECT_FALSE(Enabled(d, kHardwareFlowButton));
                    // The list starts with COM1 at index 0, so COM3 is entry 2.
                    EXPECT_EQ(SendDlgItemMessage(d, kConnectorList, LB_GETCURSEL, 0, 0), 2);
                    // In order: 9600 baud, 7 data bits (already set), 2 stop bits, odd parity and
                    // Xon/Xoff flow control.
                    for (int id : {206, 212, 216, 218, kXonXoffButton}) PressDialogButton(d, id);
                    SendDlgItemMessage(d, kConnectorList, LB_SETCURSEL, 1, 0);
                    PressDialogButton(d, IDOK);
                  }),
            1);
  // List entry 1 gives COM2. The flow control chosen has no place in this text and shows only in
  // the dcb's fInX and fOutX.
  EXPECT_EQ(site.CommLines[1].Settings, "COM2:9600,o,7,2");
  EXPECT_EQ(site.CommLines[1].dcb.BaudRate, 9600);
  EXPECT_EQ(site.CommLines[1].dcb.Parity, kOddParity);
  EXPECT_EQ(site.CommLines[1].dcb.ByteSize, 7);
  EXPECT_EQ(site.CommLines[1].dcb.StopBits, kTwoStopBits);
  EXPECT_TRUE(site.CommLines[1].dcb.fInX);
  EXPECT_TRUE(site.CommLines[1].dcb.fOutX);
  EXPECT_EQ(site.CommLines[0].Settings, "COM1:1200,n,8,1") << "the other device is untouched";
}

TEST_F(DeviceDialogTest, CommsRefusesWhatTheSystemRefusesAndCancelChangesNothing) {
  SiteSettings& site = ProgramConfiguration().site;
  ScriptMessageBoxAnswer(IDOK);
  EXPECT_EQ(Comms(0,
                  [](HWND d) {
                    EXPECT_EQ(GetWindowTextBytes(d), "Communications Options - Psion");
                    PressDialogButton(d, 215);  // 1.5 stop bits with 8 data bits
                    PressDialogButton(d, IDOK);
                    // A refused OK shows the message and leaves the dialog open, so the script
                    // still has to press Cancel to end it.
                    EXPECT_TRUE(IsWindow(d));
                    PressDialogButton(d, IDCANCEL);
                  }),
            0);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, "Error in BuildCommDCB");
  EXPECT_EQ(site.CommLines[0].Settings, "COM1:1200,n,8,1");
}

TEST_F(DeviceDialogTest, APortTheListDoesNotOfferIsKept) {
  SiteSettings& site = ProgramConfiguration().site;
  site.CommLines[0] = Line("COM7:19200,n,8,1");
  Comms(0, [](HWND d) {
    // COM7 has no entry, so nothing is selected. OK must then keep the stored port instead of
    // building the text from a missing selection.
    EXPECT_EQ(SendDlgItemMessage(d, kConnectorList, LB_GETCURSEL, 0, 0), LB_ERR);
    PressDialogButton(d, IDOK);
  });
  EXPECT_EQ(site.CommLines[0].Settings, "COM7:19200,n,8,1");
}

TEST_F(DeviceDialogTest, DeviceOptionsEnableByDeviceAndNetworkedPunchAndStoreOnOk) {
  SiteSettings& site = ProgramConfiguration().site;
  site.GntLeaderLen = 2;
  site.GntExtraLen = 1;
  // The serial line dialog and the print dialog open from inside the options dialog, so their
  // scripts are registered before it is run.
  ScriptDialog("COMMS", [](HWND d) {
    EXPECT_EQ(GetWindowTextBytes(d), "Communications Options - GNT Tape Punch");
    PressDialogButton(d, IDCANCEL);
  });
  ScriptPrintDialog(true, 0, "/tmp/punch.pdf");
  EXPECT_EQ(Devices([](HWND d) {
              EXPECT_TRUE(IsChecked(d, kPsionRadio));
              EXPECT_EQ(GetDlgItemTextBytes(d, kLeaderField), "2");
              // The leader, trailer and punch controls apply to the GNT only, so they are disabled
              // while the Psion is chosen.
              for (int id : {kManReadablesCheck, kLeaderField, kExtraLeaderField, kTrailerField, kNetworkedPunchCheck}) {
                EXPECT_FALSE(Enabled(d, id)) << id;
              }
              EXPECT_TRUE(Enabled(d, kCommsButton));
              EXPECT_FALSE(Enabled(d, kPunchSetupButton));
              PressDialogButton(d, kGntRadio);
              EXPECT_TRUE(Enabled(d, kLeaderField));
              PressDialogButton(d, kCommsButton);  // for the working device, the punch
              // A networked punch has no serial line to set up, so ticking this swaps which of the
              // two setup buttons is enabled.
              PressDialogButton(d, kNetworkedPunchCheck);
              EXPECT_FALSE(Enabled(d, kCommsButton));
              EXPECT_TRUE(Enabled(d, kPunchSetupButton));
              PressDialogButton(d, kPunchSetupButton);
              PressDialogButton(d, kManReadablesCheck);
              SetDialogItemText(d, kLeaderField, "12");
              SetDialogItemText(d, kTrailerField, "3");
              PressDialogButton(d, IDOK);
            }),
            1);
  EXPECT_EQ(site.CurrentDevice, 1);
  EXPECT_EQ(site.NetworkTapePunch, 1);
  EXPECT_EQ(site.GntManReadables, 1);
  EXPECT_EQ(site.GntLeaderLen, 12);
  // The extra leader field was not edited, so OK writes back the 1 it was opened with.
  EXPECT_EQ(site.GntExtraLen, 1);
  EXPECT_EQ(site.GntTrailerLen, 3);
  EXPECT_EQ(site.NetworkedPunchDeviceName, "PDF");
  // The output path given to the scripted print dialog is stored as the punch's port.
  EXPECT_EQ(site.NetworkedPunchPort, "/tmp/punch.pdf");
  EXPECT_EQ(DeviceButtonText(site, 1), "&To PDF on /tmp/punch.pdf");

  EXPECT_EQ(Devices([](HWND d) {
              EXPECT_TRUE(IsChecked(d, kGntRadio));
              // The reopened dialog takes its state from the stored settings: the GNT, with the
              // networked punch ticked.
              EXPECT_TRUE(Enabled(d, kPunchSetupButton));
              PressDialogButton(d, kPsionRadio);
              PressDialogButton(d, IDCANCEL);
            }),
            0);
  EXPECT_EQ(site.CurrentDevice, 1) << "Cancel drops the working copies";
}

TEST_F(DeviceDialogTest, PunchSetupKeepsTheNamesItOffersOrTakesTheChosenOnes) {
  SiteSettings& site = ProgramConfiguration().site;
  site.NetworkedPunchDriver = "winspool";
  site.NetworkedPunchDeviceName = "Punch";
  site.NetworkedPunchPort = "LPT2:";
  // The user leaves the printer the setup offers.
  ScriptPrintDialog(true, 0, "");
  ChooseNetworkedPunch(nullptr);
  EXPECT_EQ(site.NetworkedPunchDriver, "winspool");
  EXPECT_EQ(site.NetworkedPunchDeviceName, "Punch");
  EXPECT_EQ(site.NetworkedPunchPort, "LPT2:");

  // Names too long for the block's 16-bit offsets are not offered: the
  // dialog's own choice is taken whole, never names read at wrapped offsets.
  site.NetworkedPunchDriver = std::string(70000, 'd');
  ScriptPrintDialog(true, 0, "/tmp/punch.pdf");
  ChooseNetworkedPunch(nullptr);
  EXPECT_EQ(site.NetworkedPunchDriver, "korvaline");
  EXPECT_EQ(site.NetworkedPunchDeviceName, "PDF");
  EXPECT_EQ(site.NetworkedPunchPort, "/tmp/punch.pdf");
}

TEST_F(DeviceDialogTest, TheDeviceButtonNamesTheDeviceAndItsLine) {
  SiteSettings& site = ProgramConfiguration().site;
  EXPECT_EQ(DeviceButtonText(site, 0), "&To Psion on COM1:1200,n,8,1");
  EXPECT_EQ(DeviceButtonText(site, 1), "&To GNT on COM3:4800,e,7,1");
  // For the same device, this flag switches the text from the serial line to the punch's name and
  // port.
  site.NetworkTapePunch = 1;
  site.NetworkedPunchDeviceName = "Punch";
  site.NetworkedPunchPort = "LPT2:";
  EXPECT_EQ(DeviceButtonText(site, 1), "&To Punch on LPT2:");

  HWND parent = CreateWindow("STATIC", "options", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                             nullptr);
  // For a child window the menu argument carries the control's id, by which the button is found
  // below.
  CreateWindow("BUTTON", "device", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent,
               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kDeviceCheckBox)), nullptr, nullptr);
  SetDeviceButtonText(parent, 0);
  EXPECT_EQ(GetDlgItemTextBytes(parent, kDeviceCheckBox), "&To Psion on COM1:1200,n,8,1");
  SetDeviceButtonText(parent, 1);
  EXPECT_EQ(GetDlgItemTextBytes(parent, kDeviceCheckBox), "&To Punch on LPT2:");
  // Device 2 is neither of the two, and the button keeps the text it had.
  SetDeviceButtonText(parent, 2);
  EXPECT_EQ(GetDlgItemTextBytes(parent, kDeviceCheckBox), "&To Punch on LPT2:");
  DestroyWindow(parent);
}

TEST_F(DeviceDialogTest, ThePrinterFontComesFromTheSettingAndFitsEightyCharacters) {
  Configuration& config = ProgramConfiguration();
  HDC dc = CreateRecorderDC(4800, 6000);
  config.system.PrinterFont.clear();
  // An empty font name yields no font, even on a page wide enough for one.
  EXPECT_EQ(CreatePrinterFont(dc), nullptr);
  config.system.PrinterFont = "Courier New";
  config.user.BoldPrinting = 1;
  HFONT font = CreatePrinterFont(dc);
  ASSERT_NE(font, nullptr);
  // Text metrics describe the font selected into the context, so it must be selected before
  // measuring.
  SelectObject(dc, font);
  TEXTMETRIC m;
  ASSERT_TRUE(GetTextMetrics(dc, &m));
  // Eighty characters across 4800 units allow an average width of at most 4800 / 80 = 60.
  EXPECT_GE(4800 / m.tmAveCharWidth, 80);
  EXPECT_EQ(m.tmWeight, FW_BOLD);
  const std::vector<std::string> calls = RecordedCalls(dc);
  EXPECT_NE(calls.back().find("SelectFont"), std::string::npos);
  DeleteObject(font);
  DeleteDC(dc);

  // A page too narrow for any size: none, the device's font is used.
  HDC narrow = CreateRecorderDC(100, 100);
  // Here 100 units shared by eighty characters leave only 1 whole unit for each.
  EXPECT_EQ(CreatePrinterFont(narrow), nullptr);
  DeleteDC(narrow);
}

}  // namespace
}  // namespace korv
