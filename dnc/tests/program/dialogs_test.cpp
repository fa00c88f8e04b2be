// The settings dialogs of the main window: communication settings on a
// pseudo-terminal, options with the log, manual mode and the about box.
#include <cstdlib>
#include <map>

#include "dnc/tests/program/yarlow_fixture.h"
#include "jobqueue/store/program_path.h"
#include "platform/comm/comm_control.h"
#include "platform/forms/app.h"
#include "platform/forms/tray_icon.h"
#include "platform/text/ansi_case.h"
#include "platform/text/mnemonic.h"
#include "platform/win/test_hooks.h"

namespace korv::yarlowtest {
namespace {

class DialogsTest : public YarlowFixture {
 protected:
  void StartWith(const std::string& file, const std::string& extra = "") {
    MakePty(1);
    MakePty(2);
    WriteSettings(testing::ReadFileBytes(testing::TestDataPath("dnc/" + file)) + extra);
    ASSERT_TRUE(StartProgram());
  }
  template <typename Dialog>
  void Drive(const std::string& name, CommandButton& opener, std::function<void(Dialog&)> driver) {
    driver_->ScriptForm(name, [driver](Form& f) { driver(static_cast<Dialog&>(f)); });
    driver_->Press(opener);
  }
  void ExpectNoFailures() {
    for (const std::string& f : driver_->Failures()) ADD_FAILURE() << f;
  }
};

TEST_F(DialogsTest, CommunicationSettingsApplyToTheLine) {
  StartWith("single.ini");
  driver_->Press(main().cmdOnOffLine);  // OFF Line: the settings buttons are offered, the port closed
  ASSERT_FALSE(server().SerialLineOpen(0));

  // Cancel after changes: the port stays closed, the file keeps its bytes.
  std::string before = SettingsBytes();
  Drive<ConfigScrn>("ConfigScrn", main().cmdPortSettings0, [this](ConfigScrn& d) {
    EXPECT_EQ(d.Caption(), "Primary Communication Settings");
    EXPECT_TRUE(d.Baud96.Value() && d.NoParity.Value() && d.Data8.Value() && d.Stop1.Value());
    EXPECT_TRUE(d.XonFlow.Value() && d.ComPort1.Value());
    driver_->Choose(d.Baud48);
    driver_->Choose(d.EvenParity);
    driver_->Press(d.DefaultButton);  // back to the configuration, still open
    EXPECT_TRUE(d.Baud96.Value() && d.NoParity.Value());
    EXPECT_EQ(d.BaudSelection, "9600");
    driver_->Choose(d.Baud48);
    driver_->Press(d.CancelButton);
  });
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_FALSE(server().SerialLineOpen(0));

  // OK on the closed line opens it with the choices.
  Drive<ConfigScrn>("ConfigScrn", main().cmdPortSettings0, [this](ConfigScrn& d) {
    driver_->Choose(d.Baud48);
    driver_->Choose(d.Data7);
    driver_->Choose(d.EvenParity);
    driver_->Choose(d.NoFlow);
    driver_->Press(d.OKButton);
  });
  ASSERT_TRUE(server().SerialLineOpen(0));
  EXPECT_EQ(server().state().CommSettings[0], "4800,E,7,1");
  EXPECT_EQ(server().state().Handshaking[0], 0);
  EXPECT_EQ(main().txtSettings0.Text(), "COM1:4800,E,7,1");
  EXPECT_EQ(main().lblStatus.Caption(), "Port Opened");
  EXPECT_NE(SettingsBytes().find("Settings=4800,E,7,1"), std::string::npos);
  EXPECT_NE(SettingsBytes().find("Handshaking=0"), std::string::npos);

  // A baud change on the open port keeps the same open element.
  CommControl* element = server().serialLine(0);
  Drive<ConfigScrn>("ConfigScrn", main().cmdPortSettings0, [this](ConfigScrn& d) {
    EXPECT_TRUE(d.Baud48.Value() && d.Data7.Value() && d.EvenParity.Value() && d.NoFlow.Value());
    driver_->Choose(d.Baud96);
    driver_->Press(d.OKButton);
  });
  EXPECT_EQ(server().serialLine(0), element);
  EXPECT_TRUE(element->PortOpen());
  EXPECT_EQ(element->Settings(), "9600,E,7,1");

  // An unmapped COM shows the control's error and keeps the dialog; the
  // line is left closed on its old port.
  Drive<ConfigScrn>("ConfigScrn", main().cmdPortSettings0, [this](ConfigScrn& d) {
    driver_->Choose(d.ComPort3);
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_->Press(d.OKButton);
    EXPECT_TRUE(d.Visible());
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_FALSE(ShownMessageBoxes()[0].text.empty());
    EXPECT_EQ(ShownMessageBoxes()[0].caption, "Orvane DNC Server");
    driver_->Press(d.CancelButton);
  });
  EXPECT_FALSE(element->PortOpen());
  EXPECT_EQ(element->CommPort(), 1);
  EXPECT_EQ(server().state().CommPort[0], 1);
  ExpectNoFailures();
}

TEST_F(DialogsTest, OptionsSwitchLoggingViewAndClearTheLog) {
  StartWith("single.ini");
  driver_->Press(main().cmdOnOffLine);
  // The log exists (start-up wrote to it): both log buttons work.
  Drive<FrmOptions>("frmOptions", main().cmdOptions, [this](FrmOptions& d) {
    EXPECT_EQ(d.chkEnableLogging.Value(), 1);
    EXPECT_TRUE(d.cmdViewLog.Enabled() && d.cmdClear.Enabled());
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_->Press(d.cmdClear);
    EXPECT_TRUE(d.Visible());
    driver_->Tick(d.chkEnableLogging);
    driver_->Press(d.cmdOK);
  });
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().back().text, "Clear Transaction Log - Are You Sure?");
  EXPECT_EQ(ShownMessageBoxes().back().caption, "Clear Transaction Log");
  EXPECT_NE(LogBytes().find("PROGRAM STARTS"), std::string::npos);
  EXPECT_EQ(server().state().TransactionLogging, kFalse);
  EXPECT_NE(SettingsBytes().find("TransactionLogging=0"), std::string::npos);

  // View Log starts the text editor on the log's path; Clear with Yes
  // deletes the log and closes the dialog.
  std::filesystem::path record = dir_ / "editor-args.txt";
  std::filesystem::path editor = dir_ / "editor.sh";
  testing::WriteFileBytes(editor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + "'\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  setenv("VISUAL", editor.c_str(), 1);
  Drive<FrmOptions>("frmOptions", main().cmdOptions, [this](FrmOptions& d) {
    EXPECT_EQ(d.chkEnableLogging.Value(), 0);
    driver_->Press(d.cmdViewLog);
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_->Press(d.cmdClear);
  });
  unsetenv("VISUAL");
  EXPECT_FALSE(program_->options.Loaded());
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "vendrake" / "YARLOW.LOG"));
  // The editor runs apart: its record may exist before it holds the line.
  const std::string expected = (DriveC() / "vendrake" / "YARLOW.LOG").string() + "\n";
  auto recorded = [&] {
    std::error_code ec;
    return std::filesystem::exists(record, ec) ? testing::ReadFileBytes(record) : std::string();
  };
  for (int i = 0; i < 2000 && recorded() != expected; ++i) usleep(10000);
  EXPECT_EQ(recorded(), expected);

  // No log: the buttons that need it are disabled.
  Drive<FrmOptions>("frmOptions", main().cmdOptions, [this](FrmOptions& d) {
    EXPECT_FALSE(d.cmdViewLog.Enabled());
    EXPECT_FALSE(d.cmdClear.Enabled());
    driver_->Press(d.cmdCancel);
  });
  ExpectNoFailures();
}

TEST_F(DialogsTest, ViewLogTellsTheUserWhenNothingCanShowTheLog) {
  StartWith("single.ini");
  driver_->Press(main().cmdOnOffLine);
  // The desktop's opener finds nothing to show the log with and fails.
  std::filesystem::path editor = dir_ / "no-viewer.sh";
  testing::WriteFileBytes(editor, "#!/bin/sh\nexit 3\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  setenv("VISUAL", editor.c_str(), 1);
  Drive<FrmOptions>("frmOptions", main().cmdOptions, [this](FrmOptions& d) {
    driver_->Press(d.cmdViewLog);
    driver_->Press(d.cmdCancel);
  });
  unsetenv("VISUAL");
  ScriptMessageBoxAnswer(kAnswerOk);
  for (int i = 0; i < 50 && ShownMessageBoxes().empty(); ++i) {
    usleep(20000);
    driver_->StepClock(100);
  }
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  // Where the log is, on this computer too, and why it could not be shown.
  std::optional<std::filesystem::path> host = ResolveProgramPath(server().LogFilePath());
  ASSERT_TRUE(host.has_value());
  EXPECT_EQ(ShownMessageBoxes()[0].text, "Unable to open the transaction log " + server().LogFilePath() + "\r\n\r\n" +
                                             host->string() + "\r\nno-viewer.sh ended with exit code 3");
  ExpectNoFailures();
}

TEST_F(DialogsTest, LoggingValueOneByHandShowsAsOff) {
  StartWith("single.ini", "[JobQueue]\r\n");
  // The settings file is read once: rewrite the value and reload the state.
  server().state().TransactionLogging = 1;
  driver_->Press(main().cmdOnOffLine);
  Drive<FrmOptions>("frmOptions", main().cmdOptions, [this](FrmOptions& d) {
    EXPECT_EQ(d.chkEnableLogging.Value(), 0);
    driver_->Press(d.cmdCancel);
  });
  ExpectNoFailures();
}

TEST_F(DialogsTest, ManualModeKeepsTheFileChoiceWhileSwitchedOff) {
  StartWith("single.ini");
  driver_->Press(main().cmdOnOffLine);
  Drive<FrmManualMode>("frmManualMode", main().cmdMode, [this](FrmManualMode& d) {
    EXPECT_EQ(d.chkManualModeOperation.Value(), 1);
    EXPECT_TRUE(d.optFileSelection0.Value());
    driver_->Choose(d.optFileSelection1);
    driver_->Tick(d.chkManualModeOperation);  // off
    EXPECT_FALSE(d.optFileSelection0.Enabled());
    EXPECT_FALSE(d.optFileSelection1.Value());
    EXPECT_EQ(d.FileChoice, 1);
    driver_->Tick(d.chkManualModeOperation);  // on again
    EXPECT_TRUE(d.optFileSelection1.Value());
    driver_->Tick(d.chkManualModeOperation);
    driver_->Press(d.cmdOK);
  });
  EXPECT_EQ(server().state().ManualMode, 0);
  EXPECT_EQ(server().state().FileSelection, 1);
  EXPECT_NE(SettingsBytes().find("ManualMode=0"), std::string::npos);
  EXPECT_NE(SettingsBytes().find("FileSelection=1"), std::string::npos);
  // Back on line, manual mode off: no Send or Receive.
  driver_->Press(main().cmdOnOffLine);
  EXPECT_FALSE(main().cmdSend.Enabled());
  ExpectNoFailures();
}

// Every command button of the main window answers an access key of its
// own, twin mode's two port-settings buttons too, and the buttons whose
// caption is their state keep a key no other button has in each state:
// ON/OFF line the same in both.
TEST_F(DialogsTest, EveryCommandOfTheMainWindowHasAnAccessKeyOfItsOwn) {
  StartWith("twin.ini");
  std::map<char, std::string> keys;
  auto keyOf = [](const std::string& caption) { return UpperAnsiChar(MnemonicOf(caption)); };
  auto take = [&](const std::string& caption) {
    const char key = keyOf(caption);
    EXPECT_NE(key, '\0') << "\"" << caption << "\" has no access key";
    const auto [at, added] = keys.emplace(key, caption);
    EXPECT_TRUE(added) << "\"" << caption << "\" and \"" << at->second << "\" share Alt+" << key;
  };
  int buttons = 0;
  for (Control* control : main().Controls()) {
    if (auto* button = dynamic_cast<CommandButton*>(control)) {
      take(button->Caption());
      ++buttons;
    }
  }
  EXPECT_EQ(buttons, 11);
  const char onLine = keyOf(main().cmdOnOffLine.Caption());
  driver_->Press(main().cmdOnOffLine);
  ASSERT_NE(main().cmdOnOffLine.Caption(), "ON Li&ne");
  EXPECT_EQ(keyOf(main().cmdOnOffLine.Caption()), onLine) << main().cmdOnOffLine.Caption();
  take(kEofCaption);
  ExpectNoFailures();
}

TEST_F(DialogsTest, AboutBoxShowsVersionAndModeFromButtonAndTrayMenu) {
  StartWith("twin.ini");
  driver_->Press(main().cmdAbout);
  EXPECT_TRUE(program_->about.Visible());
  EXPECT_TRUE(program_->about.cmdOK.HasFocus()) << "the box opens on OK";
  EXPECT_EQ(program_->about.txtVersion.Text(), "3.07");
  EXPECT_EQ(program_->about.txtMode.Text(), "Fixed Machine, Twin Port Mode.");
  driver_->Press(program_->about.cmdOK);
  EXPECT_FALSE(program_->about.Loaded());
  driver_->ScriptPopupChoice(main().stAbout);
  driver_->ClickTray(main().tray(), kTrayRightUp);
  EXPECT_TRUE(program_->about.Visible());
  ExpectNoFailures();
}

}  // namespace
}  // namespace korv::yarlowtest
