#include "dnc/core/port_phases.h"

#include <initializer_list>

#include "dnc/core/dnc_state.h"

namespace korv {
namespace {

// Phases 1 to 63 as the bits of a set; a dialogue's phases may go higher.
constexpr std::uint64_t Bits(std::initializer_list<int16_t> phases) {
  std::uint64_t bits = 0;
  for (int16_t phase : phases) bits |= std::uint64_t{1} << phase;
  return bits;
}

// The phases the core serves itself; every other phase from 2 up belongs
// to the dialogue of the port's machine type.
constexpr std::uint64_t kCorePhases =
    Bits({kPhaseIdle, kPhaseStartTransfer, kPhaseFinishUpload, kPhaseSendLine, kPhaseSendAgain, kPhaseAwaitReply,
          kPhaseReceiveLines, kPhaseSendThenNext, kPhaseRelease, kPhaseOpenUpload, kPhaseSendAwaitReply});

// Where a port may go from any phase: a transfer is finished, the machine
// is answered before the next step, a transfer is refused or abandoned, the
// port is let go. Failures and the dialogues' time-out steps take these
// (the scheduler runs a dialogue's time-out step in whatever phase the port
// waits in, also one the core serves).
constexpr std::uint64_t kEndings = Bits({kPhaseFinishUpload, kPhaseSendThenNext, kPhaseRefused, kPhaseRelease});

struct PhaseRow {
  int16_t from;
  // The phases it may go to: those of `to`, and with `dialogue` every
  // phase of a dialogue.
  std::uint64_t to;
  bool dialogue;
};

// The transitions each phase allows, as the core's steps, the dialogues'
// steps and time-out steps, the system check and the operator's manual
// transfers make them. A phase of a dialogue, and the two core phases that
// go on with the phase a dialogue named (19 and 27), may go anywhere but
// idle: a port is idle again only through its release (21), which hands
// what its machine sent meanwhile to its next request.
constexpr PhaseRow kPhaseTable[] = {
    // A request is recognised (or the system check tests the port), the
    // operator starts a manual transfer, or the recognition times out.
    {kPhaseIdle, Bits({kPhaseRecognised, kPhaseStartTransfer}) | kEndings, false},
    // The transfer starts: a download's tape is open or not found, an
    // upload's file is open, its destination exists, or it is refused. A
    // download waiting for its output filter stays, its time-out held.
    {kPhaseStartTransfer,
     Bits({kPhaseNotServed, kPhaseUploadExists, kPhaseTapeOpen, kPhaseUploadOpen}) | kEndings, false},
    // The upload is stored (an RTU/BTR port goes back to its link).
    {kPhaseFinishUpload, Bits({kPhaseRtuLineSent}) | kEndings, false},
    // A line is sent and waits for its reply (an RTU/BTR port for its
    // control's packet), goes at once (Kalt), waits for room, or the tape
    // has ended; the dialogue framing the line may end the transfer, or
    // keep it back for its control's close (a Messer control asked to
    // stop).
    {kPhaseSendLine,
     Bits({kPhaseTransferEnd, kPhaseSendAgain, kPhaseAwaitReply, kPhaseRtuLineSent, kPhaseAwaitClose}) | kEndings,
     false},
    // The line goes once there is room, as from 13. A line held back past
    // the time-out (the control's XOFF) ends by the dialogue's time-out
    // step, which for a Messer goes on as if its control asked to stop.
    {kPhaseSendAgain, Bits({kPhaseSendLine, kPhaseAwaitReply, kPhaseRtuLineSent, kPhaseAwaitClose}) | kEndings,
     false},
    // The reply to a line: the next line, a negative reply, the control's
    // EOT.
    {kPhaseAwaitReply, Bits({kPhaseSendLine, kPhaseNegativeReply}) | kEndings, false},
    // Received lines are taken, a line is refused, the upload has ended.
    {kPhaseReceiveLines, Bits({kPhaseLinesAdded, kPhaseTransferEnd, kPhaseRejectLine}) | kEndings, false},
    {kPhaseSendThenNext, kCorePhases & ~Bits({kPhaseIdle}), true},
    // The port is let go; a dialogue's step in the same turn may start it
    // again on a new request of its machine.
    {kPhaseRelease, Bits({kPhaseIdle, kPhaseRecognised}) | kEndings, false},
    {kPhaseOpenUpload, Bits({kPhaseUploadOpen}) | kEndings, false},
    {kPhaseSendAwaitReply, kCorePhases & ~Bits({kPhaseIdle}), true},
};

// The row of every dialogue phase.
constexpr PhaseRow kDialogueRow{0, kCorePhases & ~Bits({kPhaseIdle}), true};

bool IsCorePhase(int16_t phase) { return phase >= 1 && phase < 64 && (kCorePhases >> phase & 1) != 0; }

}  // namespace

bool PhaseTransitionAllowed(int16_t from, int16_t to) {
  if (from == to) return true;
  // A phase below 1 is none: a NextPhase used twice, or a reply phase a
  // dialogue never set.
  if (to < 1) return false;
  const PhaseRow* row = &kDialogueRow;
  for (const PhaseRow& r : kPhaseTable) {
    if (r.from == from) row = &r;
  }
  if (to < 64 && (row->to >> to & 1) != 0) return true;
  return row->dialogue && to >= kPhaseRecognised && !IsCorePhase(to);
}

std::string PhaseFaultText(const PhaseFault& fault, const std::string& typeName) {
  return kPhaseFaultMark + typeName + " Port from Phase " + std::to_string(fault.from) +
         " to Phase " + std::to_string(fault.to) + ", Transfer Ended as Timed Out";
}

}  // namespace korv
