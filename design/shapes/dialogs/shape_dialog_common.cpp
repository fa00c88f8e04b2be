#include "design/shapes/dialogs/shape_dialog_common.h"

#include "design/shapes/transformer_development.h"
#include "design/shapes/viewer/viewer_dialogs.h"

namespace korv {

ShapeDialogHooks& ShapeHooks() {
  static ShapeDialogHooks hooks;
  return hooks;
}

void InstallShapeLibraryHooks() {
  ShapeDialogHooks& hooks = ShapeHooks();
  hooks.checkTransformer = CheckTransformerParameters;
  hooks.developTransformer = DevelopTransformer;
  hooks.openViewer = OpenShapeViewer;
}

void ConfirmCheck(HWND dialog, const char* text, int viewerIndex, bool viewerAllowed) {
  ShowNoError(dialog, text);
  if (!viewerAllowed || !CurrentDevelopmentOptions().show3D) return;
  ShapeState().viewerShapeIndex = viewerIndex;
  if (ShapeHooks().openViewer != nullptr) ShapeHooks().openViewer(dialog);
}

void RedrawSketches(HWND dialog) { InvalidateRect(dialog, nullptr, false); }

}  // namespace korv
