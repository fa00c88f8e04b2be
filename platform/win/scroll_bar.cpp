// The SCROLLBAR class.
#include <QScrollBar>

#include <algorithm>

#include "platform/win/controls_internal.h"

namespace korv::controls {
namespace {

struct ScrollState : ControlState {
  int position = 0;  // the program's: arrows only report, the program moves the thumb
};

// Actions without a code of their own, such as the slider being dragged, count as thumb tracking.
unsigned ScrollCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
      return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
      return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
      return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
      return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
      return SB_BOTTOM;
    default:
      return SB_THUMBTRACK;
  }
}

// The code travels in the low 16 bits of wParam and the position in the high 16 bits; lParam tells
// the parent which bar it was.
void NotifyScroll(HWND window, unsigned code, int position) {
  if (!IsLive(window) || !IsLive(window->parent)) return;
  UINT message = (window->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(window->parent, message, MAKEWPARAM(code, static_cast<unsigned>(position)),
              reinterpret_cast<LPARAM>(window));
}

}  // namespace

// bar and state are null until WM_NCCREATE has attached them, so the messages below test them
// before use.
LRESULT ScrollProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  auto* bar = window->control ? qobject_cast<QScrollBar*>(window->control.data()) : nullptr;
  auto* state = StateOf<ScrollState>(window);
  switch (message) {
    case WM_NCCREATE: {
      auto* widget = new QScrollBar((window->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, window->widget);
      widget->setRange(0, 100);
      // Qt emits this with the slider position already moved but the value not yet changed. For an
      // arrow at position 10 the parent gets SB_LINEDOWN with 10, not 11.
      QObject::connect(widget, &QAbstractSlider::actionTriggered, widget, [window, widget](int action) {
        auto* s = StateOf<ScrollState>(window);
        if (!s || s->programmatic) return;
        unsigned code = ScrollCode(action);
        NotifyScroll(window, code, code == SB_THUMBTRACK ? widget->sliderPosition() : s->position);
        // The parent may have destroyed the window while handling the message; the widget and the
        // state must not be touched then.
        if (!IsLive(window)) return;
        if (code != SB_THUMBTRACK) {
          // Undoes Qt's own step. The position is read afresh, so if the parent answered with
          // SBM_SETPOS 15, the thumb goes to 15; if it did nothing, the thumb stays put.
          widget->setSliderPosition(s->position);
          NotifyScroll(window, SB_ENDSCROLL, 0);
        }
      });
      QObject::connect(widget, &QAbstractSlider::sliderReleased, widget, [window, widget] {
        auto* s = StateOf<ScrollState>(window);
        if (!s) return;
        // Reports where the thumb was dropped without storing it: SBM_GETPOS keeps its old answer
        // until the program sends SBM_SETPOS.
        NotifyScroll(window, SB_THUMBPOSITION, widget->sliderPosition());
        if (IsLive(window)) NotifyScroll(window, SB_ENDSCROLL, 0);
      });
      Attach(window, widget, std::make_unique<ScrollState>());
      return 1;
    }
    case SBM_SETPOS: {
      if (!bar || !state) return 0;
      int old = state->position;
      // The cast through intptr_t keeps negative positions negative. In the range 0 to 100, a
      // request for 250 is stored as 100.
      state->position = std::clamp(static_cast<int>(static_cast<std::intptr_t>(wParam)), bar->minimum(), bar->maximum());
      ProgrammaticChange change(state);
      bar->setValue(state->position);
      return old;
    }
    case SBM_GETPOS:
      return state ? state->position : 0;
    case SBM_SETRANGE:
      if (!bar || !state) return 0;
      {
        ProgrammaticChange change(state);
        bar->setRange(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
        // Uses the bar's limits rather than the message's: Qt raises a maximum below the minimum
        // up to it, and std::clamp needs ordered limits. A position of 80 becomes 50 when the
        // range shrinks to 0 to 50.
        state->position = std::clamp(state->position, bar->minimum(), bar->maximum());
        bar->setValue(state->position);
      }
      return 1;
    case SBM_GETRANGE:
      if (bar) {
        if (wParam) *reinterpret_cast<int*>(wParam) = bar->minimum();
        if (lParam) *reinterpret_cast<int*>(lParam) = bar->maximum();
      }
      return 0;
    default:
      break;
  }
  if (CommonMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace korv::controls
