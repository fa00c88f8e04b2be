// The anchor of an item: the point that moves, turns and mirrors when the
// selection is transformed or dragged, and where a cutting sequence meets a
// marker. A dimension's anchor is its text position, a move's its start.
#pragma once

#include "common/model/element.h"

namespace korv {

Point GetItemAnchor(const Element* element);
void SetItemAnchor(Element* element, const Point& anchor);

// The program-wide show-dimensions switch (on at start). It lives in the
// model's display state, which the drawing reads as well.
bool& ShowDimensions();

}  // namespace korv
