// The anchor of an item: the point that moves, turns and mirrors when the
// selection is transformed or dragged, and where a cutting sequence meets a
// marker. A dimension's anchor is its text position, a move's its start.
#pragma once

#include "common/model/element.h"

namespace korv {

Point GetItemAnchor(const Element* element);
void SetItemAnchor(Element* element, const Point& anchor);

// True for the four dimension kinds (17 to 20).
bool IsDimensionKind(int kind);

// Program-wide show-dimensions switch (on at start), read by drawing and
// picking.
bool& ShowDimensions();

}  // namespace korv
