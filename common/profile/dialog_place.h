// Where an options dialog stands: each one reopens where the user last
// moved it during the program run, and centred over its owner until then.
#pragma once

#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

class DialogPlace {
 public:
  // Puts the opening dialog at the remembered place, or centres it.
  void Open(HWND dialog) {
    if (moved_) {
      MoveWindow(dialog, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, true);
    } else {
      CenterWindow(dialog, 0);
    }
    GetWindowRect(dialog, &opened_);
  }
  // Called as the dialog ends: a dialog that stands elsewhere than where it
  // opened was moved, and the next one opens there.
  void Leave(HWND dialog) {
    RECT now{};
    if (!GetWindowRect(dialog, &now)) return;
    if (now.left != opened_.left || now.top != opened_.top) {
      rect_ = now;
      moved_ = true;
    }
  }
  bool moved() const { return moved_; }

 private:
  RECT rect_{};
  RECT opened_{};
  bool moved_ = false;
};

}  // namespace korv
