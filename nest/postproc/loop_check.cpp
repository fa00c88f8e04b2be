#include "nest/postproc/loop_check.h"

#include <cmath>

#include "common/model/tolerances.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "nest/model/nest_model.h"
#include "nest/path/moves.h"

namespace korv {

namespace {

bool IsChainedPlacedInstance(const Element* e) { return e->kind == kNestElemKind && e->nestElem.chain != 0; }

}  // namespace

int ChainLoopKind(const Element* first, const Element* last) {
  if (IsPrecededByChainedInstance(last) == 0) return 1;
  if (IsGroupInstanceWithLeads(last)) return 0;
  for (const Element* e = first; e != nullptr; e = SkipMovesForward(e)) {
    if (IsGroupInstanceWithLeads(e)) return 0;
    if (e == last || !IsChainedPlacedInstance(e)) break;
  }
  return 2;
}

int LoopCheck(Element* nest, LoopCheckUi& ui, int* chainLooping) {
  Element* first = FirstCuttableEntity(nest);
  if (first != nullptr && first->kind == kStartKind) first = SkipMovesForward(first);
  Element* last = LastCuttableEntity(nest);
  const bool same = first != nullptr && last != nullptr && first->kind == kNestElemKind &&
                    last->kind == kNestElemKind && first->nestElem.definition == last->nestElem.definition &&
                    first->nestElem.mirror == last->nestElem.mirror &&
                    last->nestElem.angle - kAngleTolerance < first->nestElem.angle &&
                    first->nestElem.angle < last->nestElem.angle + kAngleTolerance;
  if (!same) {
    ui.Warn(kLoopNotPossibleText);
    return kLoopImpossible;
  }
  const int kind = ChainLoopKind(first, last);
  if (kind == 0) {
    ui.Warn(kChainLoopNotPossibleText);
    return kLoopImpossible;
  }
  *chainLooping = kind == 2 ? 1 : 0;
  const double dx = last->nestElem.position.x - first->nestElem.position.x;
  const double dy = last->nestElem.position.y - first->nestElem.position.y;
  if (std::fabs(dx) < kCoincidenceTolerance || std::fabs(dy) < kCoincidenceTolerance) return kLoopAccepted;
  const int answer = ui.AskNormalise(dx, dy);
  if (answer == kLoopAccepted) {
    ui.Erase(last);
    if (std::fabs(dy) <= std::fabs(dx)) {
      last->nestElem.position.y = first->nestElem.position.y;
    } else {
      last->nestElem.position.x = first->nestElem.position.x;
    }
    ui.Moved(last);
    return kLoopAccepted;
  }
  return answer == kLoopRefused ? kLoopRefused : kLoopImpossible;
}

}  // namespace korv
