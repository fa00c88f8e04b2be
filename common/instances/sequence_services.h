// The cutting-sequence operations that moving, copying and marking items
// rely on: where the cutting of an element begins and ends, keeping the
// inter-cut moves next to a changed element attached, the feed-move pair
// test and the chain bytes of placed instances.
//
// They belong to the cutting-sequence code, which installs its own
// implementation (SetSequenceServices). The stand-in below follows the
// plain rules: markers, moves and dimensions by their stored points, a
// placed component by its own or its first element's lead points, a group
// by its position. The nesting program installs the cutting-sequence code's
// implementation; the design program keeps the stand-in, having no nest
// and so no cutting sequence.
#pragma once

#include "common/model/services.h"
#include "common/program/program_state.h"

namespace korv {

struct DesignDatabase;
struct Element;

class SequenceServices {
 public:
  virtual ~SequenceServices() = default;
  virtual Point GetElementStartPoint(Element* element, int firstCut);
  virtual Point GetElementEndPoint(Element* element);
  virtual void UpdateAdjacentMoves(DrawSink* dc, DesignDatabase& design, Element* element);
  virtual bool IsFeedMovePair(const Element* a, const Element* b);
  virtual void MarkInstanceChains(DesignDatabase& design, bool all);
};

// Sets the chain bytes of the placed instances in the container, walking
// back from the last member (only the last two instances unless all): 1
// for an active instance followed by another active one with nothing but
// feed-flagged moves between them, otherwise 0. Annotations are passed
// over. The cutting-sequence code and the stand-in both use this.
void MarkInstanceChains(DesignDatabase& design, bool all);

SequenceServices& Sequence();
// Installs the cutting-sequence implementation (null: the stand-in) and
// returns the one it replaces.
SequenceServices* SetSequenceServices(SequenceServices* services);

}  // namespace korv
