#pragma once
// What the user does to the inter-component moves of the nest: clearing
// them back to one rapid move per gap, switching one between rapid and
// feed (keeping the chain bytes and the ends at a following group with
// leads right), dragging and splitting them, and the stop marker that ends
// the cutting sequence.
#include <cstdint>
#include <vector>

#include "common/model/design_database.h"

namespace korv {

inline constexpr int kErrorNotAMove = 50610;
inline constexpr double kMarkerPixelsDefault = 10.0;

// The first (last) move of the run of consecutive moves that holds `move`
// (annotations and skeletons passed over).
Element* FirstMoveOfChain(Element* move);
Element* LastMoveOfChain(Element* move);
// 1 when every move from `first` through `last` has Feed set (1 at once
// when `first` is the element after `last`).
int IsFeedChainTo(Element* first, Element* last);
// Walking back from `move` over moves: 0 when `a` is met before `b` or
// before a non-move, else 1.
int IsMoveBetween(const Element* a, const Element* b, Element* move);

// Every chain of moves becomes its first move, rapid, running to the start
// of what follows the chain; chain bytes are cleared.
void ClearMoves(DesignDatabase& design);

// Inverts the move's Feed flag, sets the chain byte of the placed instance
// before its chain and re-attaches the chain's ends to a following group
// with leads. With a `highlight` pen the move is drawn in it while the
// toggle runs, and so is every other move whose end changes before it is
// drawn normally again.
void ToggleMoveFeed(DrawSink* dc, DesignDatabase& design, Element* move, PenRef highlight = kPenByState);

// A stop marker at `point`, joined to the sequence by a new move unless
// nothing but the plate is there to come from; it takes the next
// cutting-order number.
Element* CreateStopMarker(DesignDatabase& design, const Point& point, double size);

// Edit ICM: which part of a move a press took.
enum MoveEditMode : int {
  kEditSplit = 0,      // a new node where the move is released
  kEditJointBefore = 1,  // the joint with the previous move
  kEditJointAfter = 2,   // the joint with the next move
  kEditEnd = 5,          // the move's end alone (it ends the nest list)
  kEditStart = 6,        // the move's start alone
};

struct MoveEditState {
  Element* move = nullptr;
  int mode = kEditSplit;
};
MoveEditState& MoveEdit();

// The edit mode a pick at `p` gives on `move`, or -1 when the pick is not
// within `tolerance` of the move's line and span.
int ChooseMoveEditMode(const Element* move, const Point& p, double tolerance);
// Press: finds the move at `p` and remembers it with its mode; the move, or
// none when nothing was near.
Element* BeginMoveEdit(DesignDatabase& design, const Point& p, double tolerance);
// Release at `p`: drops, moves or splits as the mode says; the document is
// marked modified. The edit state is cleared.
void FinishMoveEdit(DrawSink* dc, DesignDatabase& design, const Point& p, double tolerance);
// The moves the edit under way changes: the move, with the previous move
// when their joint is dragged (mode 1) or the next one (mode 2).
std::vector<Element*> MovesAffectedByEdit();
void CancelMoveEdit();

}  // namespace korv
