// Frames of texts and marker symbols: the rectangle a text covers at its
// height and angle, and the fixed frames of head-spacing, stop and start
// markers. Picking, box selection and the drag frame read these.
#pragma once

#include "common/model/element.h"

namespace korv {

// Computes a TEXT's four frame corners (offsets from its position, turned by
// its angle) from its string and height at the current view scale, and its
// width (top-left to top-right).
void MeasureText(Element* text);

// The mirror step of a text: angle negated, then the position moved back by
// the width along the new direction so the text still reads left to right.
// The caller mirrors the position itself.
void MirrorText(Element* text);

// Head-spacing frame: ±1.5 × label height across, ±0.5 × spacing along.
void SetHeadSpacingFrame(Element* marker);
// Stop and start frame: −2 × size, −2 × size, 2 × size, 0.
void SetMarkerFrame(Element* marker);

}  // namespace korv
