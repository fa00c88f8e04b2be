#pragma once
// What each cause of a transfer's end before its dialogue brings it to its
// end does, beside logging its text and closing what the port holds open:
// one rule each, which DncServer::EndTransfer follows.
#include "dnc/core/dnc_server.h"

namespace korv {

// What a cause does beside logging its text and closing what is open.
struct EndingRule {
  // The status line shows the text.
  bool shown;
  // What the machine still sends of its upload goes with the transfer.
  bool dropRestOfUpload;
  // The port's input and the lines the dialogue took go too.
  bool dropInput;
  // Nothing more goes to the machine.
  bool dropOutput;
  enum Then {
    // The port is let go at its next turn.
    kRelease,
    // The port is let go now: its machine's channel has gone.
    kReleaseNow,
    // The dialogue refuses the transfer to its control (phase 20).
    kDialogueRefuses,
    // The dialogue's time-out step ends it, keeping what it keeps of an
    // upload and answering the control; a second fault lets it go at once.
    kTimeOutStep,
  } then;
};

// The rule of `cause`. A port let go at once (its channel gone) holds
// nothing more: its rule drops its input and its output, as its release
// does.
EndingRule EndingRuleOf(DncServer::TransferEnd cause);

}  // namespace korv
