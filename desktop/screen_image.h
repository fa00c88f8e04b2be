#pragma once
// Pictures of what the screen shows, and their comparison with the
// reference pictures kept in testdata/desktop/. Pictures compare by their
// decoded pixels with a tolerance (a text drawn one pixel aside, a caret
// blinking), never by the bytes of the PNG file.
// The toolkit before the X headers, whose macros (Status, None) clash with it.
#include <QRgb>

#include <X11/Xlib.h>

#include <functional>
#include <optional>
#include <string>

#include "desktop/x_windows.h"

class QImage;

namespace korv::desktop {

// The screen's pixels inside `area`, as an RGB32 picture.
QImage GrabScreen(Display* display, const ScreenRect& area);

// The box round the pixels of `area` that `inked` takes for drawn (a pen's
// colour), on the screen; none when no pixel is.
std::optional<ScreenRect> InkedBox(Display* display, const ScreenRect& area, const std::function<bool(QRgb)>& inked);
// The design program's profile pen: a strong blue.
bool InProfileBlue(QRgb pixel);

struct PictureDifference {
  bool sizeDiffers = false;
  double differingShare = 0;  // of all pixels, those beyond the tolerance per channel
  std::string Describe() const;
};
PictureDifference Compare(const QImage& actual, const QImage& expected, int channelTolerance);

// Compares `actual` with the reference `name`.png of testdata/desktop/.
// With KORV_UPDATE_GOLDEN=1 the reference is written anew instead (look at
// it before committing). `actual` is always kept in `outputDir` as well, so
// a failing comparison can be looked at. Returns an empty text when it
// matches, else what differs.
std::string MatchReference(const QImage& actual, const std::string& name, const std::string& outputDir);

}  // namespace korv::desktop
