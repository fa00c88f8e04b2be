#include "design/shapes/dialogs/shape_dialog_common.h"

namespace korv {

ShapeDialogHooks& ShapeHooks() {
  static ShapeDialogHooks hooks;
  return hooks;
}

void ConfirmCheck(HWND dialog, const char* text, int viewerIndex, bool viewerAllowed) {
  ShowNoError(dialog, text);
  if (!viewerAllowed || !CurrentDevelopmentOptions().show3D) return;
  ShapeState().viewerShapeIndex = viewerIndex;
  if (ShapeHooks().openViewer != nullptr) ShapeHooks().openViewer(dialog);
}

void RedrawSketches(HWND dialog) { InvalidateRect(dialog, nullptr, false); }

}  // namespace korv
