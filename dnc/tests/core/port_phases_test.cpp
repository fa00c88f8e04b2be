// A port's phases and the one table of the transitions each allows: a port
// is idle again only through its release, which hands on what its machine
// sent for its next request; the core's own phases go where their steps
// lead; a dialogue's phases go anywhere but idle. The tests' builds stop at
// a transition the table does not allow.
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
      {kPhaseFinishUpload, kPhaseRelease, true},
      {kPhaseFinishUpload, kPhaseSendLine, false},
      // The release frees the port, or a dialogue starts again on a new
      // request in the same step.
      {kPhaseRelease, kPhaseRecognised, true},
      {kPhaseRelease, kPhaseReceiveLines, false},
      // A dialogue's phases, and the two phases that go on to the one a
      // dialogue named, go anywhere but idle; no phase goes below 1.
      {kPhaseSendThenNext, kPhaseReceiveLines, true},
      {kPhaseSendAwaitReply, 30, true},
      {30, 40, true},
      {kPhaseLinesAdded, kPhaseTransferEnd, true},
      {kPhaseSendThenNext, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhaseTransitionAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
  }
}

TEST(PortPhaseTableDeathTest, ATransitionTheTableRefusesStopsATestBuild) {
  PortRecord p;
  EXPECT_DEATH(p.Phase = kPhaseReceiveLines, "A port in phase 1 may not go to phase 16");
  p.Phase.Reset(kPhaseReceiveLines);
  EXPECT_DEATH(p.Phase = kPhaseIdle, "A port in phase 16 may not go to phase 1");
  p.Phase = kPhaseRelease;
  p.Phase = kPhaseIdle;
  EXPECT_EQ(p.Phase, kPhaseIdle);
}

}  // namespace
}  // namespace korv
