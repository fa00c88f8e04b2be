// The cutting sequence of a container: where the cutting of each member
// begins and ends, the chain bytes of placed instances, and the inter-cut
// moves that stay attached to the items they join.
#pragma once

#include "common/instances/sequence_services.h"
#include "common/model/design_database.h"

namespace korv {

// The next (previous) member taking part that is not a move.
Element* SkipMovesForward(const Element* element);
Element* SkipMovesBackward(const Element* element);
// Steps back over moves with the feed flag; the first element that is not
// such a move (the element itself when it is none).
Element* SkipFeedMovesBackward(Element* element);
// 1 when the previous non-move member is a placed instance whose chain
// byte is set.
int IsPrecededByChainedInstance(const Element* element);
int IsFeedMovePair(const Element* a, const Element* b);

// firstCut: 0 the usual start, 1 the first minor cut of a second move, -1
// the first cut for the move before it; other values start at the major.
Point GetElementStartPoint(Element* element, int firstCut, bool minorsOnly, bool drilling, bool anySet);
Point GetElementEndPoint(Element* element);
void UpdateAdjacentMoves(DrawSink* dc, DesignDatabase& design, Element* element);

// The services the move and copy code reach through Sequence().
class CuttingSequenceServices : public SequenceServices {
 public:
  Point GetElementStartPoint(Element* element, int firstCut) override;
  Point GetElementEndPoint(Element* element) override;
  void UpdateAdjacentMoves(DrawSink* dc, DesignDatabase& design, Element* element) override;
  bool IsFeedMovePair(const Element* a, const Element* b) override;
};

// Installs the services above for the program run.
void InstallCuttingSequenceServices();

}  // namespace korv
