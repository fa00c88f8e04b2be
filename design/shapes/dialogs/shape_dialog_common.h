// What every shape dialog shares: the copy Cancel puts back, the end of a
// passed Check, and painting a sketch inside a template frame.
#pragma once

#include <optional>

#include "design/shapes/dialogs/dialog_fields.h"
#include "design/shapes/dialogs/shape_dialogs.h"
#include "design/shapes/dialogs/shape_messages.h"
#include "design/shapes/shape_parameters.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

template <typename Record>
struct ShapeDialogSession {
  std::optional<Record> saved;

  void Open(HWND dialog, const Record& record) {
    saved = record;
    CenterWindow(dialog, 0);
  }
  void Ok(HWND dialog) {
    saved.reset();
    EndDialog(dialog, 1);
  }
  // Cancel: the record as it was when the dialog opened; the caller drops
  // its work copy.
  void Cancel(HWND dialog, Record& record) {
    if (saved) record = *saved;
    saved.reset();
    EndDialog(dialog, 0);
  }
};

// After a passed Check: the confirmation, then the viewer when Show3D is on.
void ConfirmCheck(HWND dialog, const char* text, int viewerIndex, bool viewerAllowed = true);

// Repaints the dialog, sketches included.
void RedrawSketches(HWND dialog);

}  // namespace korv
