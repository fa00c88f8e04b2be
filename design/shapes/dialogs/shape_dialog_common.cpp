/*
 * Holds the program's set of optional callbacks and the small actions the shape dialogs share, so
 * that dialogs and commands reach the transformer code and the viewer through pointers that may be
 * null.
 */
#include "design/shapes/dialogs/shape_dialog_common.h"

#include "common/program/program_state.h"
#include "design/shapes/transformer_development.h"
#include "design/shapes/viewer/viewer_dialogs.h"

namespace korv {

ShapeDialogHooks& ShapeHooks() {
  return ProgramMember<ShapeDialogHooks>();
}

ShapeDialogHooks ShapeLibraryHooks() {
  ShapeDialogHooks hooks;
  hooks.checkTransformer = CheckTransformerParameters;
  hooks.developTransformer = DevelopTransformer;
  hooks.openViewer = OpenShapeViewer;
  return hooks;
}

void InstallShapeLibraryHooks() { ShapeHooks() = ShapeLibraryHooks(); }

// The index is stored before the hook runs because the hook receives only the window and has to
// find the shape in the shared state.
void ConfirmCheck(HWND dialog, const char* text, int viewerIndex, bool viewerAllowed) {
  ShowNoError(dialog, text);
  if (!viewerAllowed || !CurrentDevelopmentOptions().show3D) return;
  ShapeState().viewerShapeIndex = viewerIndex;
  if (ShapeHooks().openViewer != nullptr) ShapeHooks().openViewer(dialog);
}

void RedrawSketches(HWND dialog) { InvalidateRect(dialog, nullptr, false); }

}  // namespace korv
