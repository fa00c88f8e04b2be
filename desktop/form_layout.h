#pragma once
// Where a control of a form shows on the screen. Forms place their controls
// in twips (15 to the pixel) from the client area's corner, and a control in
// a frame from the frame's corner; the tests name a control by the numbers
// its form's constructor gives it.
#include "desktop/x_windows.h"

namespace korv::desktop {

inline constexpr int kTwipsPerPixel = 15;

struct Twips {
  double left, top, width, height;
};

// The control `control` (inside the frames `outer`, outermost first) of a
// form whose client area shows at `client`.
inline ScreenRect FormControlRect(const ScreenRect& client, Twips control, Twips frame = {0, 0, 0, 0}) {
  double left = frame.left + control.left;
  double top = frame.top + control.top;
  return {client.x + static_cast<int>(left / kTwipsPerPixel), client.y + static_cast<int>(top / kTwipsPerPixel),
          static_cast<int>(control.width / kTwipsPerPixel), static_cast<int>(control.height / kTwipsPerPixel)};
}

}  // namespace korv::desktop
