// Navigation along the cutting sequence of a container's member list: placed
// parts, markers and inter-cut moves, with texts, dimensions and skeletons
// skipped.
#pragma once

#include "common/model/element.h"

namespace korv {

// 1 for the annotation kinds (texts, head-spacing, dimensions) and skeletons.
bool IsAnnotationElement(const Element* element);
bool IsSkeletonElement(const Element* element);
// The next (previous) member that takes part in the sequence; null at the end.
Element* ProfileNextElement(const Element* element);
Element* ProfilePrevElement(const Element* element);
// Recomputes an inter-cut move's line data from its start and end point; a
// move of zero length takes the direction (1, 0).
void UpdateSegmentNormalForm(Element* move);

}  // namespace korv
