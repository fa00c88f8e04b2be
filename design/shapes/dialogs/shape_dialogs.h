// The dialogs of the shape developments and of the development options,
// run from the common resource library's templates, and the two seams the
// transformer developments and the 3D viewer fill.
#pragma once

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

struct ShapeDialogHooks {
  // The transformer check; null: the shape is reported "not available".
  int (*checkTransformer)(HWND dialog) = nullptr;
  // Opens the 3D viewer on ShapeState().viewerShapeIndex; null: none.
  void (*openViewer)(HWND owner) = nullptr;
  // The transformer development; null: nothing is developed.
  int (*developTransformer)(DrawSink* dc, DesignDatabase& design, double x, double y) = nullptr;
};
ShapeDialogHooks& ShapeHooks();
// The hooks filled with the transformer check and development and the 3D
// viewer, which the design program installs at start-up; Install fills the
// current program's hooks with them.
ShapeDialogHooks ShapeLibraryHooks();
void InstallShapeLibraryHooks();

// The transformer check of the dialog's values: shows the message of a
// failure (owner: the dialog). 1 when valid, 0 when not.
int CheckTransformerParameters(HWND owner);

LRESULT RightCylinderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ObliqueCylinderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT RightConeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ObliqueConeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TransformerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT LobsterBackDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DevelopmentOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The confirmations of a passed Check.
inline constexpr const char kRightCylinderOk[] = " Right Cylinder Parameters OK. ";
inline constexpr const char kObliqueCylinderOk[] = " Oblique Cylinder Parameters OK. ";
inline constexpr const char kRightConeOk[] = " Right Cone Parameters OK. ";
inline constexpr const char kObliqueConeOk[] = " Oblique Cone Parameters OK. ";
inline constexpr const char kTransformerOk[] = " Transformer Parameters OK. ";
inline constexpr const char kLobsterBackOk[] = " Lobster Back Bend Parameters OK. ";

}  // namespace korv
