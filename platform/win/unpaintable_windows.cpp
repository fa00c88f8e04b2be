#include "platform/win/unpaintable_windows.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QPaintDevice>
#include <QWidget>

namespace korv {

namespace {

class UnpaintableWindowFilter : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || !object->isWidgetType()) return false;
    QBackingStore* store = static_cast<QWidget*>(object)->window()->backingStore();
    if (!store) return false;
    // A picture the toolkit could not allocate is a null image, which has
    // no paint engine, or no paint device at all.
    QPaintDevice* picture = store->paintDevice();
    return !picture || !picture->paintEngine();
  }
};

}  // namespace

void LeaveUnpaintableWindowsUnpainted() {
  static UnpaintableWindowFilter* filter = new UnpaintableWindowFilter;  // lives with the application
  qApp->installEventFilter(filter);
}

}  // namespace korv
