#pragma once
// The message boxes of the form programs' shared procedures go through this
// interface: the forms runtime supplies real boxes, tests a recorder.
#include <string>

#include "platform/win/win_types.h"

namespace korv {

// Box styles and answers: the windowing layer's message box values.
enum FormBoxStyle : unsigned {
  kFormBoxOk = MB_OK,
  kFormBoxAbortRetryIgnore = MB_ABORTRETRYIGNORE,
  kFormBoxYesNo = MB_YESNO,
  kFormBoxIconExclamation = MB_ICONEXCLAMATION,
};
enum FormBoxAnswer : int {
  kFormAnswerOk = IDOK,
  kFormAnswerAbort = IDABORT,
  kFormAnswerRetry = IDRETRY,
  kFormAnswerYes = IDYES,
  kFormAnswerNo = IDNO,
};

class FormMessageSink {
 public:
  virtual ~FormMessageSink() = default;
  // Shows `text` in a box captioned `caption`; returns the button pressed.
  virtual int ShowMessage(const std::string& text, const std::string& caption, unsigned style) = 0;
  // A short sound, as the forms runtime's Beep.
  virtual void Beep() {}
};

}  // namespace korv
