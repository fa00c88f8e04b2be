// The grey of disabled texts lives in the application's palette, put there
// by the style, and not in a palette of each control's own: the toolkit's
// style keeps the pictures of what it draws (a button's face, a check box's
// box) in a cache keyed by the widget's palette, and a palette set on a
// widget is that widget's alone. Every control made (each dialog opened)
// added its own pictures, which only the cache's limit of several
// megabytes ever dropped; with the one palette all controls share, a
// dialog opened again draws from the pictures already there.
#include "platform/win/toolkit_style.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QProxyStyle>

#include "platform/win/gdi.h"

namespace korv {
namespace {

class SystemGreyStyle : public QProxyStyle {
 public:
  using QProxyStyle::polish;
  void polish(QPalette& palette) override {
    QProxyStyle::polish(palette);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const QColor colour(GetRValue(grey), GetGValue(grey), GetBValue(grey));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(QPalette::Disabled, role, colour);
    }
  }
};

}  // namespace

void InstallToolkitStyle() {
  QApplication::setStyle(new SystemGreyStyle);  // the application owns it to the end of the process
}

}  // namespace korv
