#include "platform/win/title_bar.h"

#include <QFontMetrics>

namespace korv {

int TitleBarWidthNeeded(const QString& caption, QFont font) {
  font.setBold(true);
  font.setPixelSize(kTitleFontPixels);
  return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarButtonsWidth;
}

}  // namespace korv
