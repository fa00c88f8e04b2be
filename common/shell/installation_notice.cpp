#include "common/shell/installation_notice.h"

#include "common/settings/settings.h"
#include "platform/fs/installation_check.h"
#include "platform/win/dialog.h"

namespace korv {

bool ReportMissingInstallation(const char* programTitle) {
  auto text = MissingInstallationText({kConfigurationFileName, kOldConfigurationFileName});
  if (!text) return false;
  MessageBox(nullptr, text->c_str(), programTitle, MB_ICONEXCLAMATION | MB_TASKMODAL);
  return true;
}

}  // namespace korv
