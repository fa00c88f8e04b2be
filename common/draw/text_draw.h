#pragma once
// Texts in a world-size font that scales and turns with the view, and the
// head-spacing, stop and start markers with their world-size labels. The
// caller selects the pen and sets the text colour.
#include "platform/win/win_types.h"

namespace korv {

struct Element;

// Longest text line drawn, in bytes; longer lines are cut.
inline constexpr int kTextLineBuffer = 10240;

void DrawTextElement(HDC dc, Element* text);
void DrawHeadSpacing(HDC dc, Element* marker);
void DrawStopMarker(HDC dc, Element* marker);
void DrawStartMarker(HDC dc, Element* marker);

}  // namespace korv
