// Constructors of free texts, head-spacing markers and start markers.
//
// With a current container (an open nest) texts and markers become members
// of it; without one a text goes to the element list.
#pragma once

#include <string>

#include "common/model/design_database.h"

namespace korv {

// Makes and measures a text; `before` (a member of the container, or null)
// is the member it is inserted in front of.
Element* CreateText(DesignDatabase& design, const std::string& text, const Point& position,
                    double height, double angle, Element* before);
// Appended to the current container with its frame; null without one.
Element* CreateHeadSpacing(DesignDatabase& design, const Point& position, double labelHeight,
                           double spacing);
// Inserted after the cutting insertion point, numbered from the next
// cutting-order number, and joined to the item after it by an inter-cut
// move. Null without a current container.
Element* CreateStartMarker(DesignDatabase& design, const Point& position, double size);

}  // namespace korv
