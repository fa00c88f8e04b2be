/*
 * Answers a message box at once, showing nothing, for hosts without their own.
 */
#include "dnc/core/dnc_host.h"

namespace korv {

int DncServerHost::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  (void)text, (void)caption;
  // The mask drops the icon bits: 0x25 leaves 0x5, answered Retry.
  switch (style & 0xF) {
    case kDncBoxRetryCancel: return kFormAnswerRetry;
    case kFormBoxYesNo: return kFormAnswerYes;
    default: return kFormAnswerOk;
  }
}

}  // namespace korv
