#pragma once
// Message boxes of the tape directory library go through the message sink
// (platform/win/message_sink.h); the forms runtime supplies the real boxes,
// tests the scripted sink.
#include <string>

#include "platform/win/message_sink.h"

namespace korv {

// Box styles and answers, with the values the message box API uses.
enum AvlBoxStyle : int { kAvlBoxOk = 0, kAvlBoxAbortRetryIgnore = 2 };
enum AvlBoxAnswer : int { kAvlAnswerOk = 1, kAvlAnswerAbort = 3, kAvlAnswerRetry = 4, kAvlAnswerIgnore = 5 };

// Without a sink a box is not shown: OK boxes count as answered with OK and
// Abort/Retry/Ignore boxes as Abort, so no loop waits on a user who is not
// there.
int ShowAvlMessage(MessageSink* sink, const std::string& text, const std::string& caption, int style);

}  // namespace korv
