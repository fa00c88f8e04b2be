// The 3D viewer (VIEW3D with its menu MENU3D), its toolbar (VIEW3DCONTROL)
// and its help (VIEW3DINS), run from the common resource library.
#pragma once

#include "platform/win/win_types.h"

namespace korv {

// Commands of the viewer, its menu and its toolbar.
inline constexpr int kViewerRotateYPlus = 1000;
inline constexpr int kViewerRotateYMinus = 1001;
inline constexpr int kViewerRotateXPlus = 1002;
inline constexpr int kViewerRotateXMinus = 1003;
inline constexpr int kViewerRotateZMinus = 1004;
inline constexpr int kViewerRotateZPlus = 1005;
inline constexpr int kViewerZoomIn = 1006;
inline constexpr int kViewerZoomOut = 1007;
inline constexpr int kViewerReset = 1008;
inline constexpr int kViewerToolbarClosed = 1009;
inline constexpr int kViewerToolbarOpened = 1010;
inline constexpr int kViewerStyleFirst = 1020;  // 1020 to 1023: the styles
inline constexpr int kViewerStyleCheck = 1024;  // the parameter that checks a style's button

LRESULT Viewer3DDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ViewerToolbarDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ViewerHelpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens the viewer on the state's viewer shape index, modally.
void OpenShapeViewer(HWND owner);

// The open viewer's model; null while no viewer is open.
struct ShapeWireModel;
const ShapeWireModel* ViewerModel();

}  // namespace korv
