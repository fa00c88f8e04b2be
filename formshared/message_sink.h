#pragma once
// The box styles and answers the form programs' shared procedures use with
// the message sink (platform/win/message_sink.h): the forms runtime's sink
// shows real boxes, tests the scripted sink.
#include "platform/win/message_sink.h"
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

}  // namespace korv
