// The empty bounding box: its lower left corner lies above and to the right
// of its upper right one, so the first point that widens it becomes the
// whole box. The boxes kept in element records, the document's extents and
// every box being gathered start from it; stored files and the debug dump
// carry its corners as they are.
#pragma once

#include "common/model/point.h"

namespace korv {

inline constexpr Point kEmptyBoxLowerLeft{1e20, 1e20};
inline constexpr Point kEmptyBoxUpperRight{-1e20, -1e20};

}  // namespace korv
