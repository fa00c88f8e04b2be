#pragma once
// The room a caption needs in the window manager's title bar: its text in
// the title font beside the window menu icon, the close, maximise and
// minimise buttons and the margins of a common theme. A window narrower
// than that shows its caption cut in the middle.
#include <QFont>
#include <QString>

namespace korv {

inline constexpr int kTitleBarButtonsWidth = 108;
inline constexpr int kTitleFontPixels = 12;

// The width a window needs to show `caption` whole; `font` is the window's
// own font, whose family the title font shares.
int TitleBarWidthNeeded(const QString& caption, QFont font);

}  // namespace korv
