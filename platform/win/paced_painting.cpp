#include "platform/win/paced_painting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "platform/clock/clock.h"
#include "platform/win/window_impl.h"

namespace korv {

namespace {

// The toolkit paints a window's changed widgets when the window takes an
// update request; it asks for one after the first change since the last
// painting and not again until that request has been taken. A request
// that comes within the interval is held back, and one is sent again when
// the interval ends.
class PaintPacer : public QObject {
 public:
  PaintPacer(QWidget* window, int intervalMs) : QObject(window), window_(window), intervalMs_(intervalMs) {
    again_.setSingleShot(true);
    QObject::connect(&again_, &QTimer::timeout, this, [this] {
      QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object != window_ || event->type() != QEvent::UpdateRequest) return false;
    // The host's clock, as the toolkit's timer runs on it: a test's stepped
    // clock would hold the painting back for ever.
    const std::int64_t now = RealSteadyMs();
    if (!painted_ || now - lastPaintMs_ >= intervalMs_) {
      painted_ = true;
      lastPaintMs_ = now;
      return false;
    }
    if (!again_.isActive()) again_.start(static_cast<int>(intervalMs_ - (now - lastPaintMs_)));
    return true;
  }

 private:
  QWidget* window_;
  int intervalMs_;
  bool painted_ = false;
  std::int64_t lastPaintMs_ = 0;
  QTimer again_{this};
};

}  // namespace

void PacePainting(HWND window, int intervalMs) {
  if (!IsLive(window) || window->parent || intervalMs <= 0) return;
  QWidget* widget = window->frame ? window->frame : window->widget;
  if (!widget) return;
  QWidget* top = widget->window();
  for (QObject* child : top->children()) {
    if (dynamic_cast<PaintPacer*>(child)) return;  // paced already
  }
  new PaintPacer(top, intervalMs);
}

}  // namespace korv
