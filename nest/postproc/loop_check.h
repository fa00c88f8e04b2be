#pragma once
// Whether a looping tape is possible for the nest: its first and last free
// parts must be the same part at the same angle and mirror state; a chain
// of parts cut without lifting may loop only when none of them carries
// inner profiles of its own; the pitch between the two may be normalised so
// the machine does not run out over the repeats.
#include <string>

#include "common/model/element.h"

namespace korv {

class NestPostProcessor;

inline constexpr const char* kLoopNotPossibleText =
    "Looping not possible - First and last free components\non nest must be the same, at same angle and mirror";
inline constexpr const char* kChainLoopNotPossibleText = "Chain Looping not possible because of minor profiles";

// Results of LoopCheck, as the LOOPCHECK dialog's buttons.
inline constexpr int kLoopAccepted = 1;
inline constexpr int kLoopImpossible = 2;
inline constexpr int kLoopRefused = 7;

// What the check asks of the windows.
class LoopCheckUi {
 public:
  virtual ~LoopCheckUi() = default;
  virtual void Warn(const std::string& text) = 0;
  // The LOOPCHECK question with the two pitches: kLoopAccepted (Yes),
  // kLoopRefused (No) or kLoopImpossible (Cancel, closed).
  virtual int AskNormalise(double dx, double dy) = 0;
  // The entity is rubbed out before it moves and drawn again after, with
  // the moves next to it brought up to date.
  virtual void Erase(Element* entity) = 0;
  virtual void Moved(Element* entity) = 0;
};

// 1 simple loop, 2 chain loop, 0 chain loop impossible.
int ChainLoopKind(const Element* first, const Element* last);

// kLoopAccepted (after normalising where asked), kLoopRefused or
// kLoopImpossible; *chainLooping is set for a chain loop.
int LoopCheck(Element* nest, LoopCheckUi& ui, int* chainLooping);

}  // namespace korv
