#pragma once
// Message boxes of the tape directory library go through the message sink
// (platform/win/message_sink.h); the forms runtime supplies the real boxes,
// tests the scripted sink.
#include <string>

#include "platform/win/message_sink.h"

namespace korv {

// A box of `style` (MB_OK or MB_ABORTRETRYIGNORE); the answer is the
// button's (IDOK, IDABORT, IDRETRY, IDIGNORE). Without a sink a box is not
// shown: OK boxes count as answered with OK and Abort/Retry/Ignore boxes as
// Abort, so no loop waits on a user who is not there.
int ShowAvlMessage(MessageSink* sink, const std::string& text, const std::string& caption, unsigned style);

}  // namespace korv
