#pragma once
// The view commands as the design program's tools run them: the immediate
// ones change the mapping and repaint at once; the area ones end with the
// two points of the rubber band.
#include "common/model/point.h"
#include "platform/win/win_types.h"

namespace korv {

void ApplyImmediateView(HWND window, int command);
void CompleteAreaView(HWND window, int command, const Point& first, const Point& second);

}  // namespace korv
