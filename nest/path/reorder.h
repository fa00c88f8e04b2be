#pragma once
// The cutting-order tool: the user picks the cuttable entities of the nest
// one after another; when the picking ends the nest list is rebuilt in that
// order, keeping the moves that still join the same neighbours and
// deleting those that no longer do (the caller then inserts the missing
// ones and renumbers).
#include <vector>

#include "common/frame/pick/snap.h"  // kErrorAlreadyPicked
#include "common/model/design_database.h"

namespace korv {

inline constexpr int kErrorCannotUndo = 50590;

// The picks, in cutting order. The entries before `fixed` were entered when
// the tool started (what is not cut, and the start marker) and cannot be
// undone.
struct ReorderState {
  bool running = false;
  std::vector<Element*> picks;
  std::size_t capacity = 0;
  std::size_t fixed = 0;
};
ReorderState& ReorderPicks();

// Whether the tool may pick an entity: an active placed group, an active
// placed component with a lead-in, a line-marking text, a marker that is
// not archived.
bool IsReorderCuttable(const Element* element);

// From the element on (inclusive), forwards or backwards: the first element
// that is not a move, an annotation (line-marking texts excepted) or a
// skeleton element.
Element* NextReorderElement(Element* element);
Element* PreviousReorderElement(Element* element);
// The move directly after (before) the element, annotations passed over.
Element* MoveAfter(Element* element);
Element* MoveBefore(Element* element);

// The entries the tool starts with: every element that is not cut and not
// a move, in list order, then the first start marker.
std::vector<Element*> FixedReorderEntries(Element* header);

int BeginReorder(Element* header);
int IsReorderEntry(const Element* element);
// A click (upTo 0) or a double click (upTo 1: everything from the last pick
// up to the element); 1 when accepted, else 0 with the error shown.
int PickForReorder(DrawSink* dc, DesignDatabase& design, Element* element, int upTo);
int PickNextInOrder(DrawSink* dc, DesignDatabase& design);
int UndoLastPick(DrawSink* dc, DesignDatabase& design);
int IsReorderComplete();
int FinishReorder(DrawSink* dc, DesignDatabase& design, Element* header);
// Rebuilds the nest list in the order of `picks` (non-empty, as the tool
// gathers them), keeping the moves that still join the same neighbours and
// deleting the others; what is not picked follows in its old order.
void RebuildNestInOrder(DesignDatabase& design, Element* header, const std::vector<Element*>& picks);
void EndReorder();

}  // namespace korv
