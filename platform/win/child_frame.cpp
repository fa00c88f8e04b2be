// The caption bar and border the layer draws round a child window that has
// a caption (a document window inside a multiple-document frame): the user
// moves the window by its caption and closes it by its close box, and the
// window with the focus shows an active caption and lies above the others.
#include <QMouseEvent>
#include <QPainter>

#include "platform/win/window.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

class ChildFrame : public QWidget {
 public:
  ChildFrame(HWND window, QWidget* parent) : QWidget(parent), window_(window) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!IsLive(window_)) return;
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, QColor(192, 192, 192));
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(all.topLeft(), all.topRight());
    painter.drawLine(all.topLeft(), all.bottomLeft());
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(all.bottomLeft(), all.bottomRight());
    painter.drawLine(all.topRight(), all.bottomRight());
    const QRect caption = CaptionRect();
    bool active = IsLive(State().focus) && IsInside(State().focus, window_);
    painter.fillRect(caption, active ? QColor(0, 0, 128) : QColor(128, 128, 128));
    painter.setPen(active ? QColor(255, 255, 255) : QColor(192, 192, 192));
    QRect text = caption.adjusted(4, 0, -caption.height() - 4, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(ToQt(window_->text), Qt::ElideRight, text.width()));
    const QRect box = CloseBox();
    painter.fillRect(box, QColor(192, 192, 192));
    painter.setPen(QColor(0, 0, 0));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawLine(box.topLeft() + QPoint(4, 4), box.bottomRight() - QPoint(4, 4));
    painter.drawLine(box.topRight() + QPoint(-4, 4), box.bottomLeft() + QPoint(4, -4));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (!IsLive(window_) || event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // The window is chosen as the user's: it takes the focus, as a click in
    // it would give it.
    if (!IsInside(State().focus, window_)) SetFocus(window_);
    if (!IsLive(window_)) return;
    if (CloseBox().contains(at)) {
      closing_ = true;
    } else if (CaptionRect().contains(at)) {
      dragFrom_ = event->globalPosition().toPoint();
      dragOrigin_ = QPoint(window_->rect.left, window_->rect.top);
      dragging_ = true;
    }
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_ || !IsLive(window_)) return;
    const QPoint to = dragOrigin_ + event->globalPosition().toPoint() - dragFrom_;
    MoveWindow(window_, to.x(), to.y(), window_->rect.right - window_->rect.left,
               window_->rect.bottom - window_->rect.top, true);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    dragging_ = false;
    if (closing_ && IsLive(window_) && CloseBox().contains(event->position().toPoint())) {
      PostMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    closing_ = false;
  }

 private:
  // The caption bar between the border and the client area.
  QRect CaptionRect() const {
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    RECT outer;
    GetWindowRect(window_, &outer);
    const int border = origin.x - outer.left;
    const int top = origin.y - outer.top;
    return QRect(border, border, width() - 2 * border, top - border - 1);
  }
  QRect CloseBox() const {
    const QRect caption = CaptionRect();
    const int side = caption.height() - 4;
    return QRect(caption.right() - side - 1, caption.top() + 2, side, side);
  }

  HWND window_;
  bool dragging_ = false;
  bool closing_ = false;
  QPoint dragFrom_, dragOrigin_;
};

}  // namespace

QWidget* MakeChildFrame(HWND window, QWidget* parent) { return new ChildFrame(window, parent); }

bool IsChildFrame(QObject* object) { return dynamic_cast<ChildFrame*>(object) != nullptr; }

void ShowFocusInChildFrames(HWND oldFocus, HWND newFocus) {
  for (HWND w = IsLive(oldFocus) ? oldFocus : nullptr; w; w = w->parent) {
    if (w->childFrame) w->childFrame->update();
  }
  for (HWND w = IsLive(newFocus) ? newFocus : nullptr; w; w = w->parent) {
    if (w->childFrame) {
      w->childFrame->raise();
      w->childFrame->update();
    }
  }
}

}  // namespace korv
