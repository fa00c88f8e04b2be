#include "dnc/program/frm_options.h"

#include <filesystem>

#include "dnc/program/frm_dnc.h"
#include "jobqueue/store/program_path.h"
#include "platform/forms/app.h"
#include "platform/process/process.h"

namespace korv {

namespace {

constexpr const char kCannotViewLog[] = "Unable to open the transaction log ";
constexpr const char kLogNotOnADrive[] = "Its drive is not mapped to a folder of this computer.";

}  // namespace

FrmOptions::FrmOptions(FrmDnc& main) : Form("frmOptions"), main_(main) {
  SetCaption("DNC Server Options");
  SetFixedBorder(true);
  Move(0, 0, 5400, 3300);
  lblExplain.SetCaption(
      "Transaction/Error Logging, when enabled, keeps a record of all DNC request activity in a text file named "
      "YARLOW.LOG. As this file is cumulative, it may become necessary to Clear the log on occasion.");
  lblExplain.Move(120, 120, 5040, 1080);
  chkEnableLogging.SetCaption("Enable Transaction/Error Logging");
  chkEnableLogging.Move(120, 1320, 5040, 315);
  cmdViewLog.SetCaption("View Log");
  cmdViewLog.Move(120, 1920, 1215, 375);
  cmdClear.SetCaption("Clear Log");
  cmdClear.Move(1440, 1920, 1215, 375);
  cmdOK.SetCaption("OK");
  cmdOK.SetDefault(true);
  cmdOK.Move(2760, 1920, 1095, 375);
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Cancel = true;
  cmdCancel.Move(3960, 1920, 1095, 375);
  OnLoad = [this] { FillFromSettings(); };
  cmdOK.OnClick = [this] {
    main_.server().state().TransactionLogging = chkEnableLogging.Value() == 1 ? kTrue : kFalse;
    Unload();
  };
  cmdCancel.OnClick = [this] { Unload(); };
  cmdViewLog.OnClick = [this] { ViewLog(); };
  cmdClear.OnClick = [this] { ClearLog(); };
}

void FrmOptions::FillFromSettings() {
  std::optional<std::filesystem::path> log = ResolveProgramPath(main_.server().LogFilePath());
  std::error_code ec;
  // The buttons need the file under its own name, in this exact spelling.
  bool present = log && std::filesystem::is_regular_file(*log, ec) && log->filename() == "YARLOW.LOG";
  cmdViewLog.SetEnabled(present);
  cmdClear.SetEnabled(present);
  chkEnableLogging.SetValue(main_.server().state().TransactionLogging == kTrue ? 1 : 0);
}

void FrmOptions::ViewLog() {
  // The editor gets the log's host path as one argument. When nothing on
  // the desktop can show the log, the user is told where the file is and
  // what went wrong, so it can be read some other way (the dialog may be
  // gone by then).
  std::string logPath = main_.server().LogFilePath();
  std::optional<std::filesystem::path> log = ResolveProgramPath(logPath);
  if (!log) {
    MsgBox(kCannotViewLog + logPath + "\r\n\r\n" + kLogNotOnADrive, kMsgExclamation);
    return;
  }
  OpenInTextEditor(*log, FormsEventLoop(), [logPath, host = log->string()](const std::string& why) {
    MsgBox(kCannotViewLog + logPath + "\r\n\r\n" + host + "\r\n" + why, kMsgExclamation);
  });
}

void FrmOptions::ClearLog() {
  if (MsgBox("Clear Transaction Log - Are You Sure?", kMsgYesNo | kMsgCritical, "Clear Transaction Log") !=
      kAnswerYes) {
    return;
  }
  main_.server().ClearTransactionLog();
  Unload();
}

}  // namespace korv
