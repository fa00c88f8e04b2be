#pragma once
// The message boxes of the form programs' shared procedures go through this
// interface: the forms runtime supplies real boxes, tests a recorder.
#include <string>

namespace korv {

// Box styles and answers with the values of the message box API.
enum FormBoxStyle : unsigned {
  kFormBoxOk = 0x0,
  kFormBoxAbortRetryIgnore = 0x2,
  kFormBoxYesNo = 0x4,
  kFormBoxIconExclamation = 0x30,
};
enum FormBoxAnswer : int { kFormAnswerOk = 1, kFormAnswerAbort = 3, kFormAnswerRetry = 4, kFormAnswerYes = 6, kFormAnswerNo = 7 };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows `text` in a box captioned `caption`; returns the button pressed.
  virtual int ShowMessage(const std::string& text, const std::string& caption, unsigned style) = 0;
  // A short sound, as the forms runtime's Beep.
  virtual void Beep() {}
};

}  // namespace korv
