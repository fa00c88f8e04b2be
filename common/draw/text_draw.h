#pragma once
// Texts in a world-size font that scales and turns with the view, and the
// head-spacing, stop and start markers with their world-size labels. The
// caller selects the pen and sets the text colour.
#include "common/model/point.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;

// Longest text line drawn, in bytes; longer lines are cut.
inline constexpr int kTextLineBuffer = 10240;

void DrawTextElement(HDC dc, Element* text);
// During a full redraw: whether a text placed `offset` from its own position
// can reach the window. Its frame is measured once, in another font size
// than the view's: a text's own width and height around the frame allow
// for what that changes.
bool TextMayShow(const Element& text, const Point& offset);
void DrawHeadSpacing(HDC dc, Element* marker);
void DrawStopMarker(HDC dc, Element* marker);
void DrawStartMarker(HDC dc, Element* marker);

}  // namespace korv
