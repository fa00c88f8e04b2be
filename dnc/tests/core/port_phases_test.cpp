// A port's phases and the one list of them: a port is idle again only
// through its release, which hands on what its machine sent for its next
// request; the core's own phases and the dialogues' go where their steps
// lead and nowhere else; a machine type's port may be only in the phases
// named for it. A transition the table does not allow is
// kept for the scheduler, which ends the port's transfer on it.
#include <gtest/gtest.h>

#include "dnc/core/dnc_state.h"

namespace korv {
namespace {

TEST(PortPhaseTableTest, TransitionsByTheTable) {
  struct Case {
    int16_t from, to;
    bool allowed;
  } cases[] = {
      // Idle only through the release.
      {kPhaseRelease, kPhaseIdle, true},
      {kPhaseReceiveLines, kPhaseIdle, false},
      {kPhaseSendThenNext, kPhaseIdle, false},
      {kPhaseSendAwaitReply, kPhaseIdle, false},
      {kPhaseTransferEnd, kPhaseIdle, false},
      {40, kPhaseIdle, false},
      // From idle: a request, the operator's transfer, or an ending.
      {kPhaseIdle, kPhaseRecognised, true},
      {kPhaseIdle, kPhaseStartTransfer, true},
      {kPhaseIdle, kPhaseRelease, true},
      {kPhaseIdle, kPhaseSendThenNext, true},
      {kPhaseIdle, kPhaseReceiveLines, false},
      {kPhaseIdle, kPhaseSendLine, false},
      {kPhaseIdle, 30, false},
      // The core's own phases go where their steps lead, and may always end.
      {kPhaseStartTransfer, kPhaseTapeOpen, true},
      {kPhaseStartTransfer, kPhaseSendLine, false},
      {kPhaseOpenUpload, kPhaseUploadOpen, true},
      {kPhaseOpenUpload, kPhaseReceiveLines, false},
      {kPhaseReceiveLines, kPhaseLinesAdded, true},
      {kPhaseReceiveLines, kPhaseSendLine, false},
      {kPhaseSendLine, kPhaseAwaitReply, true},
      {kPhaseSendLine, kPhaseReceiveLines, false},
      {kPhaseAwaitReply, kPhaseNegativeReply, true},
      // A line held back past its time-out ends as a Messer's time-out
      // step ends it, as if its control asked to stop.
      {kPhaseSendAgain, kPhaseAwaitClose, true},
      {kPhaseSendAgain, kPhaseReceiveLines, false},
      {kPhaseSendLine, kPhaseSendAwaitReply, false},
      {kPhaseFinishUpload, kPhaseRelease, true},
      {kPhaseFinishUpload, kPhaseSendLine, false},
      // The release frees the port, or a dialogue starts again on a new
      // request in the same step.
      {kPhaseRelease, kPhaseRecognised, true},
      {kPhaseRelease, kPhaseReceiveLines, false},
      // A dialogue's phases, and the two phases that go on to the one a
      // dialogue named, go where the dialogues' steps take them; no phase
      // goes below 1, nor to a number no row names.
      {kPhaseSendThenNext, kPhaseReceiveLines, true},
      {kPhaseSendThenNext, kPhaseRtuLineSent, true},
      {kPhaseSendThenNext, kPhaseTransferEnd, false},
      {kPhaseSendThenNext, kPhaseNotServed, false},
      {kPhaseSendAwaitReply, kEsabDirectoryPage, true},
      {kPhaseSendAwaitReply, kPhaseNegativeReply, true},
      {kPhaseSendAwaitReply, kPhaseReceiveLines, false},
      {kEsabDirectoryPage, kKaltAwaitEnd, true},
      {kEsabDirectoryPage, kPhaseSendLine, false},
      {kPhaseLinesAdded, kPhaseTransferEnd, true},
      {kPhaseLinesAdded, kPhaseSendLine, false},
      // A request is named, started or answered, and nothing else: no
      // straight jump into a download's lines or an upload's end.
      {kPhaseRecognised, kPhaseTakeName, true},
      {kPhaseRecognised, kPhaseSendLine, false},
      {kPhaseRecognised, kPhaseTransferEnd, false},
      {kPhaseRecognised, kPhaseReceiveLines, false},
      {kPhaseTakeName, kPhaseStartTransfer, true},
      {kPhaseTakeName, kPhaseTapeOpen, false},
      // The core's openings go on to their dialogue's first step only.
      {kPhaseTapeOpen, kPhaseSendLine, true},
      {kPhaseTapeOpen, kPhaseReceiveLines, false},
      {kPhaseUploadOpen, kPhaseReceiveLines, true},
      {kPhaseUploadOpen, kPhaseSendLine, false},
      {kPhaseUploadExists, kPhaseOpenUpload, true},
      {kPhaseUploadExists, kPhaseUploadOpen, false},
      {kPhaseTransferEnd, kPhaseAwaitClose, true},
      {kPhaseTransferEnd, kPhaseSendLine, false},
      {kPhaseNegativeReply, kPhaseSendAgain, true},
      {kPhaseNegativeReply, kPhaseSendLine, false},
      // A phase that only ends.
      {kPhaseAwaitClose, kPhaseSendLine, false},
      {kPhaseRefused, kPhaseRecognised, false},
      {kEsabSignDialogue, kPhaseTakeName, false},
      {kPhaseSendThenNext, 0, false},
      {kPhaseRecognised, 99, false},
      {kPhaseRecognised, 40, false},
      {kPhaseSendThenNext, 29, false},
      // A phase no row names may still end.
      {40, kPhaseRelease, true},
      {40, kPhaseRefused, true},
      {40, kPhaseRecognised, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhaseTransitionAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
  }
}

// Which phases a port of each machine type may be in, and what must hold
// of it there: one number may mean something else to each dialogue.
TEST(PortPhaseTableTest, PhasesByMachineType) {
  struct Case {
    int16_t type, phase;
    bool named;
    unsigned holds;
  } cases[] = {
      {kMachineBurny, kPhaseIdle, true, kNoTransferYet},
      {kMachineDisabled, kPhaseIdle, true, kNoTransferYet},
      {kMachineDisabled, kPhaseRelease, true, kHoldsNothing},
      // A port without a machine never reaches a dialogue.
      {kMachineDisabled, kPhaseRecognised, false, kHoldsNothing},
      {kMachineBurny, kPhaseSendLine, true, kFileOpen},
      {kMachineBurny, kPhaseTransferEnd, true, kUploadOpenWhileReceiving},
      // 11: a Burny's control closing, a Kalt's end, a TNC's EOT, an ESAB's
      // link end, the loop-back's pattern; none of the Farley's.
      {kMachineBurny, kPhaseAwaitClose, true, kHoldsNothing},
      {kMachineKalt, kKaltAwaitEnd, true, kHoldsNothing},
      {kMachineTnc410, kTncAwaitEot, true, kHoldsNothing},
      {kMachineEsab290, kEsabLinkEnd, true, kHoldsNothing},
      {kMachineLoopback, kPhasePatternBack, true, kHoldsNothing},
      {kMachineFarley, 11, false, kHoldsNothing},
      // 36: a batch request's poll, or a Messer's quiet end.
      {kMachineRtuBtr, kPhaseBatchPoll, true, kHoldsNothing},
      {kMachineMesser, kPhaseQuietEnd, true, kHoldsNothing},
      {kMachineBurny, 36, false, kHoldsNothing},
      {kMachineKalt, kKaltLeadLine, true, kFileOpen},
      {kMachineBurny, kEsabDirectoryPage, false, kHoldsNothing},
      {kMachineEsab500, kEsabDirectoryPage, true, kHoldsNothing},
      {kMachineBurny, 99, false, kHoldsNothing},
      {99, kPhaseIdle, false, kHoldsNothing},
      // A port receiving holds its upload, one sending its tape.
      {kMachineFarley, kPhaseReceiveLines, true, kUploadOpenWhileReceiving},
      {kMachineFarley, kPhaseLinesAdded, true, kUploadOpenWhileReceiving},
      {kMachineFarley, kPhaseSendAgain, true, kTapeOpenWhileSending},
      {kMachineFarley, kPhaseAwaitReply, true, kTapeOpenWhileSending},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhaseNamedFor(c.type, c.phase), c.named) << c.type << " in " << c.phase;
    EXPECT_EQ(PhaseHolds(c.type, c.phase), c.holds) << c.type << " in " << c.phase;
  }
}

// The phases the core sets and only some dialogues serve: a port of any
// other machine type there is broken.
TEST(PortPhaseTableTest, SharedPhasesAreNamedForTheTypesThatServeThem) {
  const std::uint64_t uploads = Bits({kMachineManual, kMachineBurny, kMachineBurny4, kMachineTnc246, kMachineTnc410,
                                      kMachineEsab500, kMachineLynx, kMachineFarley, kMachineMesser, kMachineEsab520,
                                      kMachineEsab280, kMachineEsab290});
  const std::uint64_t transfers = kAnyType & ~Bits({kMachineLoopback, kMachineDisabled});
  struct Case {
    int16_t phase;
    std::uint64_t types;
  } cases[] = {
      {kPhaseRecognised, kAnyType & ~Bits({kMachineDisabled})},
      {kPhaseNotServed, transfers},
      {kPhaseUploadExists, uploads},
      // A Kalt's 7 is its lead line.
      {kPhaseTapeOpen, transfers},
      {kPhaseUploadOpen, uploads},
      {kPhaseTransferEnd, transfers},
      {kPhaseLinesAdded, uploads},
      {kPhaseRefused, transfers},
      // The loop-back's 26 is its refused pattern.
      {kPhaseNegativeReply, Bits({kMachineTnc246, kMachineTnc410, kMachineEsab500, kMachineLynx, kMachineFarley,
                                  kMachineTerminal, kMachineLoopback, kMachineEsab520, kMachineEsab280,
                                  kMachineEsab290})},
  };
  for (const Case& c : cases) {
    for (int16_t type = 0; type < kMachineTypeCount; ++type) {
      EXPECT_EQ(PhaseNamedFor(type, c.phase), (c.types >> type & 1) != 0) << "type " << type << " in " << c.phase;
    }
  }
  EXPECT_EQ(PhaseHolds(kMachineKalt, kPhaseTapeOpen), kFileOpen);
}

// A transition the table refuses leaves the phase as it was and is kept,
// the first of them, for the scheduler to take; no build stops on it.
TEST(PortPhaseTableTest, ARefusedTransitionIsKeptAndThePhaseStays) {
  PortRecord p;
  p.Phase = kPhaseReceiveLines;
  EXPECT_EQ(p.Phase, kPhaseIdle);
  p.Phase = kPhaseSendLine;
  std::optional<PhaseFault> fault = p.Phase.TakeFault();
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->from, kPhaseIdle);
  EXPECT_EQ(fault->to, kPhaseReceiveLines);
  EXPECT_FALSE(p.Phase.TakeFault());
  p.Phase.Reset(kPhaseReceiveLines);
  p.Phase = kPhaseIdle;
  EXPECT_EQ(p.Phase, kPhaseReceiveLines);
  p.Phase = kPhaseRelease;
  p.Phase = kPhaseIdle;
  EXPECT_EQ(p.Phase, kPhaseIdle);
  ASSERT_TRUE(p.Phase.TakeFault());
  // Placing a record in a phase forgets a refusal.
  p.Phase = 0;
  p.Phase.Reset(kPhaseIdle);
  EXPECT_FALSE(p.Phase.TakeFault());
}

}  // namespace
}  // namespace korv
