/*
 * Shows a message box when neither name of the configuration file is found, and tells the caller
 * whether it did.
 */
#include "formshared/installation_notice.h"

#include "formshared/config_ini.h"
#include "platform/fs/installation_check.h"
#include "platform/forms/app.h"

namespace korv {

bool ReportMissingFormInstallation(const char* caption) {
  auto text = MissingInstallationText({kConfigIniName, kOldConfigIniName});
  if (!text) return false;
  MsgBox(*text, kMsgOkOnly | kMsgExclamation, caption);
  return true;
}

}  // namespace korv
