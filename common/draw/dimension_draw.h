#pragma once
// Dimensions drawn from their stored points with the document's dimension
// style: leaders, the dimension line or arc, arrow heads and the value.
#include <string>

#include "common/model/point.h"
#include "common/view/view_mapping.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;

void DrawDimension(HDC dc, Element* dimension);
// The value text of a dimension kind ("R 12.50"); other kinds leave it.
void FormatDimensionText(std::string& out, double value, int kind);
void DrawDimensionText(HDC dc, PixelPoint at, const Point& direction, const Point& boxLowerLeft,
                       const Point& boxUpperRight, const std::string& text, bool centred);

}  // namespace korv
