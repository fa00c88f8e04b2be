// The STATIC class: labels, frames and icons.
#include <QFrame>
#include <QLabel>

#include "platform/win/controls_internal.h"

namespace korv::controls {
namespace {

// Owns the icon it holds and destroys it along with the control's state.
struct StaticState : ControlState {
  HICON icon = nullptr;
  ~StaticState() override { DestroyIcon(icon); }
};

void ShowStatic(HWND window) {
  auto* label = qobject_cast<QLabel*>(window->control.data());
  auto* state = StateOf<StaticState>(window);
  if (!label || !state) return;
  // The type is a number within the style word, compared as a whole; flags such as SS_NOPREFIX and
  // SS_SUNKEN lie outside the mask and are tested as bits.
  std::uint32_t type = window->style & SS_TYPEMASK;
  if (type == SS_ICON) {
    if (state->icon) label->setPixmap(QPixmap::fromImage(IconImage(state->icon)));
    return;
  }
  // Black rectangles and frames show no text, even when the window has one.
  if (type == SS_BLACKRECT || type == SS_BLACKFRAME) return;
  label->setText(LabelText(window->text, window->style & SS_NOPREFIX));
}

}  // namespace

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* label = new QLabel(window->widget);
      auto state = std::make_unique<StaticState>();
      std::uint32_t type = window->style & SS_TYPEMASK;
      if (type == SS_CENTER) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      if (type == SS_RIGHT) label->setAlignment(Qt::AlignRight | Qt::AlignTop);
      if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) label->setWordWrap(true);
      if (type == SS_BLACKRECT) label->setStyleSheet("background: black");
      if (type == SS_BLACKFRAME) label->setFrameStyle(QFrame::Box | QFrame::Plain);
      // setFrameStyle replaces the whole style, so a sunken edge wins over the black frame set
      // just before.
      if (window->style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      if (type == SS_ICON) {
        // For an icon static the window text is the icon's name, not something to display.
        state->icon = LoadIcon(window->instance, window->text.c_str());
        if (state->icon) {
          // A 32 by 32 icon at left 10, top 20 gives right 42 and bottom 52, whatever size was
          // asked for. Later icon changes leave the rectangle alone.
          QImage image = IconImage(state->icon);
          // An icon static takes the icon's size.
          window->rect.right = window->rect.left + image.width();
          window->rect.bottom = window->rect.top + image.height();
          window->widget->setGeometry(window->rect.left, window->rect.top, image.width(), image.height());
        }
      }
      // Must come before ShowStatic, which finds the label and the state through the window. The
      // local `state` is empty afterwards.
      Attach(window, label, std::move(state));
      ShowStatic(window);
      return 1;
    }
    case WM_SETTEXT:
      // Runs first because the icon lookup and ShowStatic below read window->text.
      DefWindowProc(window, message, wParam, lParam);
      if ((window->style & SS_TYPEMASK) == SS_ICON) {
        if (auto* state = StateOf<StaticState>(window)) {
          DestroyIcon(state->icon);
          state->icon = LoadIcon(window->instance, window->text.c_str());
        }
      }
      ShowStatic(window);
      return 1;
    case STM_SETICON: {
      auto* state = StateOf<StaticState>(window);
      if (!state) return 0;
      HICON old = state->icon;
      // The static takes the new icon over and will destroy it; the old one goes back to the
      // sender undestroyed and is no longer the static's.
      state->icon = reinterpret_cast<HICON>(wParam);
      ShowStatic(window);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: {
      auto* state = StateOf<StaticState>(window);
      // The icon stays the static's own: a later WM_SETTEXT destroys it.
      return state ? reinterpret_cast<LRESULT>(state->icon) : 0;
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ENABLE:
      if (window->control) window->control->setEnabled(wParam != 0);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace korv::controls
