#pragma once
// What the nest's drawing remembers from one drawing to the next: whether
// it must be drawn afresh (set by the options dialogs and by a nest file's
// display record) and the two ends of the last rapid move it drew, so a
// following rapid can join them.
#include "common/model/element.h"
#include "common/program/program_state.h"

namespace korv {

struct NestDisplayMemory {
  bool refresh = false;
  bool rapidPointsKnown = false;
  Point rapidPoints[2]{};
};

inline NestDisplayMemory& NestDisplay() { return ProgramMember<NestDisplayMemory>(); }

// The remembered rapid ends are dropped: the next rapid starts afresh.
inline void ForgetRapidPoints() {
  NestDisplayMemory& m = NestDisplay();
  m.rapidPointsKnown = false;
  m.rapidPoints[0] = {};
  m.rapidPoints[1] = {};
}

}  // namespace korv
