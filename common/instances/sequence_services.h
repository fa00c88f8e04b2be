// The cutting-sequence operations that moving, copying, marking and drawing
// items rely on: where the cutting of an element begins and ends, keeping
// the inter-cut moves next to a changed element attached, the feed-move
// pair test and the chain bytes of placed instances.
//
// The cutting-sequence code (common/sequence) implements them; each program
// installs that implementation through its program services, and Sequence()
// reaches the installed one. Nothing installed is a wiring fault: Sequence()
// then throws std::logic_error instead of answering with other rules.
#pragma once

#include "common/model/point.h"
#include "common/model/services.h"

namespace korv {

struct DesignDatabase;
struct Element;

class SequenceServices {
 public:
  virtual ~SequenceServices() = default;
  virtual Point GetElementStartPoint(Element* element, int firstCut) = 0;
  virtual Point GetElementEndPoint(Element* element) = 0;
  virtual void UpdateAdjacentMoves(DrawSink* dc, DesignDatabase& design, Element* element) = 0;
  virtual bool IsFeedMovePair(const Element* a, const Element* b) = 0;
  virtual void MarkInstanceChains(DesignDatabase& design, bool all) = 0;
};

// The installed services; throws std::logic_error when there are none.
SequenceServices& Sequence();
// Installs the cutting-sequence services (null: none) and returns the ones
// they replace.
SequenceServices* SetSequenceServices(SequenceServices* services);

}  // namespace korv
