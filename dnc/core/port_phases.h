#pragma once
// Every phase a port can be in, one row each and nowhere else: the core's
// phases and every dialogue's, by the number the dialogues, the log and the
// trace know, with the machine types whose port may be in it, the phases it
// may go to and what holds of a port there. The phase enums, the table of
// transitions and the check of a port against its phase are made from these
// rows.
//
//   X(id, number, owners, to, holds)
//
// - owners: the machine types whose port may be in the phase (kAnyType for
//   the core's own phases, kDialogueTypes for a phase every dialogue has,
//   a narrower set for a phase the core sets that only some dialogues
//   serve: a port of any other type there is broken).
//   One number may have a row for each dialogue that gives it a meaning of
//   its own.
// - to: the phases it may go to besides staying and besides the endings
//   every phase may take (12 finish, 19 send then the phase named, 20
//   refuse or abandon, 21 release), which failures and the time-out steps
//   take; kEndingsOnly for a phase that goes nowhere else. Each set is what
//   the steps serving the phase do, in every dialogue that has it (a port
//   is idle again only through its release).
// - holds: what must hold of a port in the phase (PortHolds), checked after
//   every step besides what holds of every port.
//
// A transition no row allows is refused, and a phase no row names for the
// port's machine type is broken: either is a fault of the server, in every
// build, which ends the port's transfer while every other port goes on.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "dnc/core/machine_type_ids.h"

namespace korv {

// Sets of phases 1 to 63, and of machine types, as bits.
constexpr std::uint64_t Bits(std::initializer_list<int> members) {
  std::uint64_t bits = 0;
  for (int member : members) bits |= std::uint64_t{1} << member;
  return bits;
}

// What must hold of a port in a phase, besides what holds of every port.
enum PortHolds : unsigned {
  kHoldsNothing = 0,
  // No transfer has been recognised: TransferMode is -1 or 0.
  kNoTransferYet = 1u << 0,
  // The port's tape or upload file is open.
  kFileOpen = 1u << 1,
  // An upload's file is open while the port receives one.
  kUploadOpenWhileReceiving = 1u << 2,
  // A download's tape is open while the port sends one.
  kTapeOpenWhileSending = 1u << 3,
};

inline constexpr std::uint64_t kAnyType = (std::uint64_t{1} << kMachineTypeCount) - 1;
inline constexpr std::uint64_t kDialogueTypes = kAnyType & ~Bits({kMachineDisabled});
inline constexpr std::uint64_t kEsabTypes = Bits({kMachineEsab500, kMachineEsab520, kMachineEsab280, kMachineEsab290});
inline constexpr std::uint64_t kTncTypes = Bits({kMachineTnc246, kMachineTnc410});
// The dialogues that serve transfers: every one but the system check's
// loop-back test.
inline constexpr std::uint64_t kServingTypes = kDialogueTypes & ~Bits({kMachineLoopback});
// The dialogues that take uploads.
inline constexpr std::uint64_t kUploadTypes =
    kEsabTypes | kTncTypes |
    Bits({kMachineManual, kMachineBurny, kMachineBurny4, kMachineFarley, kMachineLynx, kMachineMesser});
// The dialogues whose controls answer a line with a negative reply that the
// core's wait for the reply takes.
inline constexpr std::uint64_t kRefusingTypes =
    kEsabTypes | kTncTypes | Bits({kMachineFarley, kMachineLynx, kMachineTerminal});
// A phase that goes to nothing but the endings every phase may take.
inline constexpr std::uint64_t kEndingsOnly = 0;
// The dialogues that ask the control for a program's name.
inline constexpr std::uint64_t kNamingTypes =
    kEsabTypes | kTncTypes |
    Bits({kMachineBurny, kMachineBurny4, kMachineFarley, kMachineLynx, kMachineMesser, kMachineTerminal});

#define KORV_PORT_PHASES(X)                                                                                        \
  /* The core's phases. */                                                                                         \
  /* A request is recognised (or the system check tests the port), the */                                         \
  /* operator starts a manual transfer, or the recognition times out. */                                          \
  X(kPhaseIdle, 1, kAnyType, Bits({kPhaseRecognised, kPhaseStartTransfer}), kNoTransferYet)                        \
  /* The transfer starts: a download's tape is open or not found, an */                                           \
  /* upload's file is open, its destination exists, or it is refused. A */                                        \
  /* download waiting for its output filter stays, its time-out held. */                                          \
  X(kPhaseStartTransfer, 4, kAnyType,                                                                              \
    Bits({kPhaseNotServed, kPhaseUploadExists, kPhaseTapeOpen, kPhaseUploadOpen}), kHoldsNothing)                   \
  /* The upload is stored (an RTU/BTR port goes back to its link). */                                             \
  X(kPhaseFinishUpload, 12, kAnyType, Bits({kPhaseRtuLineSent}), kHoldsNothing)                                    \
  /* A line is sent and waits for its reply (an RTU/BTR port for its */                                           \
  /* control's packet), goes at once (Kalt), waits for room, or the tape */                                       \
  /* has ended; the dialogue framing the line may end the transfer, or */                                         \
  /* keep it back for its control's close (a Messer control asked to */                                           \
  /* stop). */                                                                                                     \
  X(kPhaseSendLine, 13, kAnyType,                                                                                  \
    Bits({kPhaseTransferEnd, kPhaseSendAgain, kPhaseAwaitReply, kPhaseRtuLineSent, kPhaseAwaitClose}), kFileOpen)   \
  /* The line goes once there is room, as from 13. A line held back past */                                       \
  /* the time-out (the control's XOFF) ends by the dialogue's time-out */                                         \
  /* step, which for a Messer goes on as if its control asked to stop. */                                         \
  X(kPhaseSendAgain, 14, kAnyType, Bits({kPhaseSendLine, kPhaseAwaitReply, kPhaseRtuLineSent, kPhaseAwaitClose}),  \
    kTapeOpenWhileSending)                                                                                         \
  /* The reply to a line: the next line, a negative reply, the control's */                                       \
  /* EOT. */                                                                                                       \
  X(kPhaseAwaitReply, 15, kAnyType, Bits({kPhaseSendLine, kPhaseNegativeReply}), kTapeOpenWhileSending)            \
  /* Received lines are taken, a line is refused, the upload has ended. */                                        \
  X(kPhaseReceiveLines, 16, kAnyType, Bits({kPhaseLinesAdded, kPhaseTransferEnd, kPhaseRejectLine}),            \
    kUploadOpenWhileReceiving)                                                                                     \
  /* Sends, then goes on with the phase a dialogue named. */                                                      \
  X(kPhaseSendThenNext, 19, kAnyType, Bits({kPhaseTakeName, kPhaseStartTransfer, kKaltLeadLine, kPhaseAwaitUploadEnd, kPhaseAwaitClose,    \
         kPhaseSendLine, kPhaseAwaitReply, kPhaseReceiveLines, kPhaseAwaitAnswer, kEsabSignDialogue, kPhaseSettle, \
         kEsabDirectoryChoice, kPhaseRtuLineSent, kPhaseQuietEnd}), kHoldsNothing)                                                  \
  /* The port is let go; a dialogue's step in the same turn may start it */                                       \
  /* again on a new request of its machine. */                                                                     \
  X(kPhaseRelease, 21, kAnyType, Bits({kPhaseIdle, kPhaseRecognised}), kHoldsNothing)                              \
  X(kPhaseOpenUpload, 22, kAnyType, Bits({kPhaseUploadOpen}), kHoldsNothing)                                       \
  /* Sends once, then goes on with the phase a dialogue named for the */                                          \
  /* control's positive or negative reply. */                                                                      \
  X(kPhaseSendAwaitReply, 27, kAnyType, Bits({kPhaseStartTransfer, kKaltLeadLine, kPhaseTransferEnd, kPhaseAwaitUploadEnd, kPhaseAwaitClose, \
         kPhaseSendLine, kEsabLoadCommand, kPhaseNegativeReply, kEsabDirectoryPage, kEsabDirectoryPrompt}), kHoldsNothing)                                                \
  /* The phases the core sets and every dialogue serves. */                                                       \
  X(kPhaseRecognised, 2, kDialogueTypes, Bits({kPhaseTakeName, kPhaseStartTransfer, kPhaseSendAwaitReply, kPhaseSignOnLine}), kHoldsNothing)                                               \
  X(kPhaseNotServed, 5, kServingTypes, Bits({kPhaseUploadExists, kPhaseSendAwaitReply}), kHoldsNothing)                                                \
  X(kPhaseUploadExists, 6, kUploadTypes, Bits({kPhaseOpenUpload}), kHoldsNothing)                                             \
  X(kPhaseTapeOpen, 7, kServingTypes & ~Bits({kMachineKalt}), Bits({kPhaseSendLine, kPhaseSendAwaitReply}), kFileOpen)                                                     \
  X(kPhaseUploadOpen, 8, kUploadTypes, Bits({kPhaseReceiveLines}), kUploadOpenWhileReceiving)                                   \
  /* End of tape sent, or end of upload written. */                                                               \
  X(kPhaseTransferEnd, 9, kServingTypes, Bits({kPhaseAwaitClose, kPhaseSendAwaitReply}), kUploadOpenWhileReceiving)                                  \
  X(kPhaseLinesAdded, 17, kUploadTypes, Bits({kPhaseTransferEnd, kPhaseReceiveLines, kPhaseRejectLine}), kUploadOpenWhileReceiving)                                  \
  X(kPhaseRefused, 20, kServingTypes, kEndingsOnly, kHoldsNothing)                                                 \
  X(kPhaseNegativeReply, 26, kRefusingTypes, Bits({kPhaseSendAgain}), kHoldsNothing)                                           \
  /* The dialogues' own phases. */                                                                                 \
  X(kPhaseTakeName, 3, kNamingTypes, Bits({kPhaseStartTransfer, kPhaseNotServed, kPhaseAwaitClose, kPhaseSettle, kPhaseBatchPoll}), kHoldsNothing)                                                   \
  X(kKaltRequest, 3, Bits({kMachineKalt}), Bits({kPhaseNotServed, kPhaseSendAwaitReply, kPhaseBatchPoll}), kHoldsNothing)                                             \
  /* A Kalt control's lead line goes out with the tape open. */                                                   \
  X(kKaltLeadLine, 7, Bits({kMachineKalt}), Bits({kPhaseTransferEnd, kPhaseSendAwaitReply}), kFileOpen)                                                \
  X(kPhaseAwaitUploadEnd, 10, Bits({kMachineMesser}), kEndingsOnly, kHoldsNothing)                                  \
  X(kEsabUploadEnd, 10, kEsabTypes, kEndingsOnly, kHoldsNothing)                                                    \
  /* The control closes the transfer (a Messer control asked to stop */                                           \
  /* while a line was framed). */                                                                                  \
  X(kPhaseAwaitClose, 11, Bits({kMachineBurny, kMachineBurny4, kMachineMesser}), kEndingsOnly, kHoldsNothing)       \
  X(kKaltAwaitEnd, 11, Bits({kMachineKalt}), kEndingsOnly, kHoldsNothing)                                           \
  X(kTncAwaitEot, 11, kTncTypes, kEndingsOnly, kHoldsNothing)                                                       \
  X(kEsabLinkEnd, 11, kEsabTypes, kEndingsOnly, kHoldsNothing)                                                      \
  /* The loop-back pattern came back. */                                                                           \
  X(kPhasePatternBack, 11, Bits({kMachineLoopback}), kEndingsOnly, kHoldsNothing)                                   \
  /* A received line is refused. */                                                                                \
  X(kPhaseRejectLine, 18, Bits({kMachineFarley, kMachineLynx, kMachineMesser}), Bits({kPhaseLinesAdded}), kHoldsNothing)        \
  X(kEsabPacketRefused, 18, kEsabTypes, Bits({kPhaseLinesAdded}), kHoldsNothing)                                                \
  X(kPhaseAwaitAnswer, 23, Bits({kMachineLynx, kMachineMesser, kMachineTerminal}), Bits({kPhaseRecognised, kPhaseSendLine, kPhaseOpenUpload, kPhaseNegativeReply}), kHoldsNothing)     \
  X(kEsabSignDialogue, 24, kEsabTypes, kEndingsOnly, kHoldsNothing)                                                 \
  X(kEsabLoadCommand, 25, kEsabTypes, Bits({kPhaseSendAwaitReply}), kHoldsNothing)                                                  \
  /* The loop-back's negative reply came instead of the pattern: the test */                                      \
  /* fails when its time-out passes, as when nothing comes back. */                                               \
  X(kPhasePatternRefused, 26, Bits({kMachineLoopback}), kEndingsOnly, kHoldsNothing)                                \
  X(kPhaseSettle, 28, Bits({kMachineBurny4, kMachineFarley}), Bits({kPhaseSendLine}), kHoldsNothing)                          \
  X(kEsabDirectoryPage, 30, kEsabTypes, Bits({kEsabLinkEnd, kPhaseSendAwaitReply}), kHoldsNothing)                                                \
  X(kEsabDirectoryPrompt, 31, kEsabTypes, kEndingsOnly, kHoldsNothing)                                              \
  X(kEsabDirectoryChoice, 32, kEsabTypes, Bits({kPhaseTransferEnd, kPhaseSendAwaitReply, kEsabDirectoryPage}), kHoldsNothing)                                              \
  X(kPhaseSignOnLine, 33, Bits({kMachineTerminal}), kEndingsOnly, kHoldsNothing)                                    \
  /* RTU/BTR: a line was sent or an upload finished; the link waits for */                                        \
  /* the control's packet. */                                                                                      \
  X(kPhaseRtuLineSent, 35, Bits({kMachineRtuBtr}), Bits({kPhaseStartTransfer, kPhaseNotServed, kPhaseSendLine, kPhaseSendAgain, kPhaseBatchPoll}), kHoldsNothing)                                     \
  /* The port waits for its batch post box request. */                                                            \
  X(kPhaseBatchPoll, 36, kTncTypes | Bits({kMachineKalt, kMachineRtuBtr}), Bits({kPhaseNotServed, kPhaseTapeOpen, kPhaseSendAwaitReply}), kHoldsNothing)             \
  X(kPhaseQuietEnd, 36, Bits({kMachineMesser}), kEndingsOnly, kHoldsNothing)

#define KORV_PORT_PHASE_ENUM(id, number, ...) id = number,
enum PortPhase : int16_t { KORV_PORT_PHASES(KORV_PORT_PHASE_ENUM) };
#undef KORV_PORT_PHASE_ENUM

// True when a port in phase `from` may go to phase `to`, for some machine
// type whose port may be in `from`.
bool PhaseTransitionAllowed(int16_t from, int16_t to);

// True when a port of `machineType` may be in `phase`.
bool PhaseNamedFor(int16_t machineType, int16_t phase);

// What must hold of a port of `machineType` in `phase` (PortHolds).
unsigned PhaseHolds(int16_t machineType, int16_t phase);

// A transition the table refused.
struct PhaseFault {
  int16_t from = 0;
  int16_t to = 0;
};

// The log's line for a refused transition of a port of machine type
// `typeName`, which begins with kPhaseFaultMark.
std::string PhaseFaultText(const PhaseFault& fault, const std::string& typeName);
inline constexpr char kPhaseFaultMark[] = "**** Unexpected Phase Change: ";
// The log's line for a port found in a state its phase does not allow,
// which begins with kBrokenPortMark: what `broken` says is wrong.
std::string BrokenPortText(int16_t phase, const std::string& typeName, const std::string& broken);
inline constexpr char kBrokenPortMark[] = "**** Broken Port State: ";

class PortPhaseField {
 public:
  PortPhaseField() = default;
  // Copying a record is no transition.
  PortPhaseField(const PortPhaseField&) = default;
  PortPhaseField& operator=(const PortPhaseField&) = default;

  // A transition to `next`; one the table refuses leaves the phase as it
  // was and is kept (the first since it was last taken) for the scheduler.
  PortPhaseField& operator=(int16_t next) {
    if (PhaseTransitionAllowed(value_, next)) {
      value_ = next;
    } else if (!fault_) {
      fault_ = PhaseFault{value_, next};
    }
    return *this;
  }
  operator int16_t() const { return value_; }

  // The transition refused since the last call, taken.
  std::optional<PhaseFault> TakeFault() {
    std::optional<PhaseFault> fault = fault_;
    fault_.reset();
    return fault;
  }

  // Puts the port in `phase` without a transition: a record set up at
  // start-up or by the configuration, or placed in a phase by a test.
  void Reset(int16_t phase) {
    value_ = phase;
    fault_.reset();
  }

 private:
  int16_t value_ = 1;  // idle
  std::optional<PhaseFault> fault_;
};

}  // namespace korv
