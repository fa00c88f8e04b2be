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

// Sets the chain bytes of the placed instances in the container, walking
// back from the last member (only the last two instances unless all): 1
// for an active instance followed by another active one with nothing but
// feed-flagged moves between them, otherwise 0. Annotations are passed
// over.
void MarkInstanceChains(DesignDatabase& design, bool all);

// The services the move, copy and drawing code reach through Sequence();
// each program installs them through its program services.
class CuttingSequenceServices : public SequenceServices {
 public:
  Point GetElementStartPoint(Element* element, int firstCut) override;
  Point GetElementEndPoint(Element* element) override;
  void UpdateAdjacentMoves(DrawSink* dc, DesignDatabase& design, Element* element) override;
  bool IsFeedMovePair(const Element* a, const Element* b) override;
  void MarkInstanceChains(DesignDatabase& design, bool all) override;
};

}  // namespace korv
