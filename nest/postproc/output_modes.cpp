// The three output modes (traverse, cutting, line marking) and the guarded
// tool operations under them. While reclamping, a guarded operation records
// what the path wants and reaches the machine only inside the clamp window;
// EnterClampWindow restores the recorded state where the path comes back.
#include "common/settings/settings.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv {

void NestPostProcessor::GuardedKerfOff() {
  FlushDeferredLeave();
  if (Reclamping()) wanted.kerfSide = 0;
  if (ReachesMachine()) KerfOff();
}

void NestPostProcessor::GuardedKerfLeft() {
  FlushDeferredLeave();
  if (Reclamping()) wanted.kerfSide = 1;
  if (ReachesMachine()) KerfLeft();
}

void NestPostProcessor::GuardedKerfRight() {
  FlushDeferredLeave();
  if (Reclamping()) wanted.kerfSide = -1;
  if (ReachesMachine()) KerfRight();
}

void NestPostProcessor::GuardedBeginLoop() {
  FlushDeferredLeave();
  if (tool.loopOpen != 0) return;
  tool.loopOpen = 1;
  if (ReachesMachine()) BeginLoop();
}

void NestPostProcessor::GuardedEndLoop() {
  FlushDeferredLeave();
  if (tool.loopOpen == 0) return;
  tool.loopOpen = 0;
  tool.loopClosed = 1;
  if (ReachesMachine()) EndLoop();
}

void NestPostProcessor::GuardedProcessOn() {
  FlushDeferredLeave();
  if (options.prePiercePlate != 0 && tool.outputMode != kModeMarking) GuardedLowPowerPierce();
  if (Reclamping()) wanted.process = 1;
  if (ReachesMachine()) ProcessOn();
}

void NestPostProcessor::GuardedProcessOff() {
  FlushDeferredLeave();
  if (Reclamping()) {
    const int wasWanted = wanted.process;
    wanted.lowPowerCut = 0;
    wanted.process = 0;
    if (wasWanted != 0 && outsideWindow == 0) ProcessOff();
    return;
  }
  ProcessOff();
}

void NestPostProcessor::GuardedLowPowerPierce() {
  FlushDeferredLeave();
  if (!ProgramConfiguration().system.LowPowerPiercing) return;
  if (ReachesMachine()) LowPowerPierce();
}

void NestPostProcessor::GuardedLowPowerCut() {
  FlushDeferredLeave();
  if (!ProgramConfiguration().system.LowPowerCutting) return;
  if (Reclamping()) wanted.lowPowerCut = 1;
  if (ReachesMachine()) LowPowerCut();
}

void NestPostProcessor::GuardedFreezeHeight() {
  FlushDeferredLeave();
  if (Reclamping()) wanted.heightFrozen = 1;
  if (ReachesMachine()) FreezeHeightControl();
}

void NestPostProcessor::GuardedReleaseHeight() {
  FlushDeferredLeave();
  if (Reclamping()) wanted.heightFrozen = 0;
  if (ReachesMachine()) ReleaseHeightControl();
}

void NestPostProcessor::GuardedProgramStop() {
  FlushDeferredLeave();
  if (ReachesMachine()) ProgramStop();
}

void NestPostProcessor::GuardedLineOffset(int on) {
  FlushDeferredLeave();
  if (Reclamping()) wanted.lineOffset = on;
  if (ReachesMachine()) LineOffset(on);
}

void NestPostProcessor::GuardedLineOn() {
  FlushDeferredLeave();
  if (tool.lineOffset == 0) GuardedLineOffset(1);
  if (Reclamping()) wanted.lineMarking = 1;
  if (ReachesMachine()) LineOn();
}

void NestPostProcessor::GuardedLineOff() {
  FlushDeferredLeave();
  if (Reclamping()) wanted.lineMarking = 0;
  if (ReachesMachine()) LineOff();
}

void NestPostProcessor::GuardedPunch() {
  FlushDeferredLeave();
  if (ReachesMachine()) Punch();
}

void NestPostProcessor::GuardedPunchOff() {
  FlushDeferredLeave();
  if (ReachesMachine()) PunchOff();
}

void NestPostProcessor::EndOperation() {
  switch (tool.outputMode) {
    case kModeCutting:
      GuardedProcessOff();
      [[fallthrough]];
    case kModeNone:
      if (options.kerfProgrammed == 0) GuardedKerfOff();
      GuardedFreezeHeight();
      break;
    case kModeMarking:
      GuardedLineOff();
      GuardedLineOffset(0);
      GuardedFreezeHeight();
      break;
    default:
      GuardedFreezeHeight();
      break;
  }
  tool.outputMode = kModeTraverse;
}

void NestPostProcessor::BeginCut(signed char kerfSide) {
  if (tool.outputMode == kModeMarking) {
    GuardedLineOff();
    GuardedLineOffset(0);
    GuardedReleaseHeight();
  } else if (tool.outputMode == kModeTraverse) {
    GuardedReleaseHeight();
  }
  if (options.kerfProgrammed == 0) {
    if (kerfSide == -1) {
      GuardedKerfRight();
    } else if (kerfSide == 1) {
      GuardedKerfLeft();
    } else {
      GuardedKerfOff();
    }
  }
  GuardedProcessOn();
  tool.outputMode = kModeCutting;
}

void NestPostProcessor::BeginLineMarking() {
  const bool freeze = options.freezeHeightWhileMarking != 0;
  switch (tool.outputMode) {
    case kModeTraverse:
      if (freeze) {
        GuardedFreezeHeight();
      } else {
        GuardedReleaseHeight();
      }
      break;
    case kModeCutting:
      GuardedProcessOff();
      if (!freeze) GuardedReleaseHeight();
      if (options.kerfProgrammed == 0) GuardedKerfOff();
      if (freeze) GuardedFreezeHeight();
      break;
    case kModeNone:
      if (options.kerfProgrammed == 0) GuardedKerfOff();
      if (freeze) GuardedFreezeHeight();
      break;
    default:
      if (freeze) GuardedFreezeHeight();
      break;
  }
  tool.outputMode = kModeMarking;
  GuardedLineOffset(1);
  GuardedLineOn();
}

void NestPostProcessor::LeaveClampWindow() {
  if (wanted.suspended != 0) return;
  if (tool.outputMode == kModeTraverse) {
    wanted.heightFrozen = 1;
  } else if (tool.outputMode == kModeCutting) {
    if (wanted.process != 0) ProcessOff();
    if (wanted.kerfSide != 0) KerfOff();
  } else if (tool.outputMode == kModeMarking) {
    if (wanted.lineMarking != 0) LineOff();
    if (wanted.lineOffset != 0) LineOffset(0);
  }
  wanted.suspended = 1;
}

void NestPostProcessor::EnterClampWindow() {
  if (wanted.suspended == 0) return;
  const int mode = tool.outputMode;
  if (mode == kModeCutting || mode == kModeMarking) {
    if (tool.heightControl == 0 && wanted.heightFrozen != 0) {
      FreezeHeightControl();
    } else if (tool.heightControl == 1 && wanted.heightFrozen == 0) {
      ReleaseHeightControl();
    }
    if (tool.kerf != wanted.kerfSide) {
      if (wanted.kerfSide == -1) {
        KerfRight();
      } else if (wanted.kerfSide == 0) {
        KerfOff();
      } else {
        KerfLeft();
      }
    }
  }
  if (mode == kModeCutting && wanted.process != 0) {
    if (wanted.lowPowerCut != 0) LowPowerCut();
    LowPowerPierce();
    ProcessOn();
  }
  if (mode == kModeMarking) {
    if (wanted.lineOffset != 0) LineOffset(wanted.lineOffset);
    if (wanted.lineMarking != 0) LineOn();
  }
  wanted.suspended = 0;
}

}  // namespace korv
