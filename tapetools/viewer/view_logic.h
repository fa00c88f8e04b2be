#pragma once
// The parts of a tape window's behaviour that need no window: the rectangle
// Zoom All fits, the visibility test of an entity, and the texts the window
// writes into the frame's status bar.
#include <string>

#include "tapetools/tape/tape_entities.h"

namespace korv {

// The union of every entity's extents, widened by a twentieth of its size on
// each side. The datum keeps it from ever being empty.
void ZoomAllRectangle(const TapeEntityList& entities, CPoint& min, CPoint& max);

// An entity is visible unless its box lies wholly outside the view; a box
// that only touches the view counts as visible.
bool EntityVisible(const TapeEntity& entity, const CPoint& viewBottomLeft, const CPoint& viewTopRight);

// A number with at least one digit before the point and exactly two after,
// rounded, in the C locale.
std::string FormatTwoDecimals(double value);
// "X120.50, Y-3.25 (mm)"
std::string MousePositionText(const CPoint& p);
// "( X0.00, Y0.00 )-( X30.00, Y40.00 ) Distance = 50.00 (mm)"
std::string MeasureText(const CPoint& start, const CPoint& end);

}  // namespace korv
