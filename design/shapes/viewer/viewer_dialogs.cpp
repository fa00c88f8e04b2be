/*
 * Runs three dialogs of the common resource library: the 3D viewer, its toolbar and its help.
 * Keys, mouse clicks, menu commands and toolbar buttons are translated into an Action, and Act
 * turns or scales the session's model, rebuilds it or changes the style, then has it drawn. Viewer
 * and toolbar share one ViewerSession and talk through WM_COMMAND messages: the toolbar reports
 * its opening and closing and forwards its buttons, and the viewer sends back the style to check.
 * The model has to be built and prepared by Open before anything can be drawn, and CloseViewer
 * drops it again.
 */
#include "design/shapes/viewer/viewer_dialogs.h"

#include <memory>
#include <string>

#include "common/program/program_state.h"
#include "common/resource_ids/command_ids.h"
#include "common/ui/ui_resources.h"
#include "design/shapes/shape_parameters.h"
#include "design/shapes/viewer/viewer_model.h"
#include "design/shapes/viewer/viewer_render.h"
#include "platform/win/center_window.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/menu.h"
#include "platform/win/picture_button.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Degrees per key, button or single click. The zoom, reset and style actions take a step too but
// ignore it.
constexpr float kRotationStep = 5;
constexpr float kDoubleClickStep = 10;
// The factors are not inverses: zooming in and then out leaves 1.1 * 0.9 = 0.99 of the former
// scale.
constexpr float kZoomInFactor = 1.1f;
constexpr float kZoomOutFactor = 0.9f;
// The opening's creation parameter, told apart from a reset (both 0).
constexpr LPARAM kOpening = 1;

// The open viewer: its window, its model and its toolbar.
struct ViewerSession {
  HWND dialog = nullptr;
  std::unique_ptr<ShapeWireModel> model;
  // Set before the toolbar window exists, so it can be true while the handle below is still null;
  // code that sends to the toolbar tests both.
  bool toolbarOpen = false;
  HWND toolbar = nullptr;
  HWND toolbarViewer = nullptr;  // the viewer the open toolbar serves
};

ViewerSession& Session() {
  return ProgramMember<ViewerSession>();
}

// The style lives in the shape state and not in the session, so a reset or closing the viewer
// leaves it as it was. Its values run from 0 to kViewerStyleCount - 1.
int& Style() { return ShapeState().viewerStyle; }

// Messages can arrive before Open has built the model or after CloseViewer has dropped it; they
// then draw nothing.
void Render(HWND dialog) {
  ViewerSession& s = Session();
  if (s.model) RenderModel(dialog, *s.model, Style());
}

enum class Action { kXPlus, kXMinus, kYPlus, kYMinus, kZMinus, kZPlus, kZoomIn, kZoomOut, kReset, kNextStyle };

// Carries out one action for every input path. Without a model it does nothing, not even a change
// of style.
void Act(HWND dialog, Action action, float step) {
  ViewerSession& s = Session();
  if (!s.model) return;
  ShapeWireModel& m = *s.model;
  // The turn is applied to the points themselves, so turns add up and no angle is stored.
  // PrepareModel has to come between turning and drawing, because centroids, depth order and
  // shades still describe the former position.
  auto rotate = [&](float x, float y, float z) {
    RotateModel(m, x, y, z);
    PrepareModel(m);
    Render(dialog);
  };
  switch (action) {
    case Action::kXPlus:
      rotate(step, 0, 0);
      break;
    case Action::kXMinus:
      rotate(-step, 0, 0);
      break;
    case Action::kYPlus:
      rotate(0, step, 0);
      break;
    case Action::kYMinus:
      rotate(0, -step, 0);
      break;
    case Action::kZMinus:
      rotate(0, 0, -step);
      break;
    case Action::kZPlus:
      rotate(0, 0, step);
      break;
    case Action::kZoomIn:
      // Only the scale changes, which enters neither the depth order nor the shades, so no new
      // preparation is needed.
      m.scale *= kZoomInFactor;
      Render(dialog);
      break;
    case Action::kZoomOut:
      m.scale *= kZoomOutFactor;
      Render(dialog);
      break;
    case Action::kReset:
      // Both parameters at 0 make the dialog procedure call Open as a reset, which rebuilds the
      // model from the shape state. That destroys the model `m` refers to, so `m` must not be used
      // after this call.
      SendMessage(dialog, WM_INITDIALOG, 0, 0);
      InvalidateRect(dialog, nullptr, true);
      UpdateWindow(dialog);
      break;
    case Action::kNextStyle:
      // Steps through the styles and wraps from 3 to 0.
      Style() = (Style() + 1) % kViewerStyleCount;
      if (s.toolbarOpen && s.toolbar != nullptr) {
        // The toolbar checks the matching button and sends the style command back to the viewer,
        // which sets the same style again. The exchange ends there, as the viewer's style command
        // does not notify the toolbar.
        SendMessage(s.toolbar, WM_COMMAND, static_cast<WPARAM>(kViewerStyleFirst + Style()), kViewerStyleCheck);
      }
      Render(dialog);
      break;
  }
}

// The 3 x 3 grid of the client area, row by row.
constexpr Action kGrid[3][3] = {{Action::kZMinus, Action::kXPlus, Action::kZoomIn},
                                {Action::kYPlus, Action::kReset, Action::kYMinus},
                                {Action::kZPlus, Action::kXMinus, Action::kZoomOut}};

// Finds the grid cell under the pointer by counting the thirds it has passed. In a 300 x 300
// client area a click at (250, 40) gives column 1 + 1 = 2 and row 0, which is zoom in. A point
// exactly on a dividing line belongs to the cell above or to the left.
void Click(HWND dialog, LPARAM where, float step) {
  RECT client{};
  GetClientRect(dialog, &client);
  int w = client.right - client.left, h = client.bottom - client.top;
  int x = GET_X_LPARAM(where), y = GET_Y_LPARAM(where);
  int row = (y > h / 3) + (y > 2 * h / 3);
  int column = (x > w / 3) + (x > 2 * w / 3);
  Act(dialog, kGrid[row][column], step);
}

// The digits 1 to 9 lie on the keypad as the actions lie in kGrid, so a change to one layout
// should be made in the other and in kToolbarButtons. False tells the caller that the key was not
// handled.
bool Keypad(HWND dialog, WPARAM key) {
  switch (key) {
    case VK_NUMPAD8:
      Act(dialog, Action::kXPlus, kRotationStep);
      return true;
    case VK_NUMPAD2:
      Act(dialog, Action::kXMinus, kRotationStep);
      return true;
    case VK_NUMPAD4:
      Act(dialog, Action::kYPlus, kRotationStep);
      return true;
    case VK_NUMPAD6:
      Act(dialog, Action::kYMinus, kRotationStep);
      return true;
    case VK_NUMPAD7:
      Act(dialog, Action::kZMinus, kRotationStep);
      return true;
    case VK_NUMPAD1:
      Act(dialog, Action::kZPlus, kRotationStep);
      return true;
    case VK_NUMPAD9:
      Act(dialog, Action::kZoomIn, kRotationStep);
      return true;
    case VK_NUMPAD3:
      Act(dialog, Action::kZoomOut, kRotationStep);
      return true;
    case VK_NUMPAD5:
      Act(dialog, Action::kReset, kRotationStep);
      return true;
    case VK_NUMPAD0:
      Act(dialog, Action::kNextStyle, kRotationStep);
      return true;
    case VK_F1:
      SendMessage(dialog, WM_COMMAND, kCommandHelpOnHelp, 0);
      return true;
    default:
      return false;  // other keys are ignored
  }
}

// Does nothing when the dialog has no menu, as after a failed LoadMenu.
void SetToolbarTick(HWND dialog, bool on) {
  if (HMENU menu = GetMenu(dialog)) CheckMenuCommand(menu, kCommandToolbarOption, on);
}

// The session is not changed here: the toolbar answers IDCANCEL by sending kViewerToolbarClosed to
// the viewer, whose handler clears the flag and the handle and removes the tick.
void CloseToolbar() {
  ViewerSession& s = Session();
  if (s.toolbarOpen && s.toolbar != nullptr && IsWindow(s.toolbar)) SendMessage(s.toolbar, WM_COMMAND, IDCANCEL, 0);
}

void CloseViewer(HWND dialog) {
  // The toolbar goes first, while the viewer's window and menu still exist to take its closing
  // report.
  CloseToolbar();
  ViewerSession& s = Session();
  s.model.reset();
  s.dialog = nullptr;
  EndDialog(dialog, 0);
}

// Prepares the window at the opening; a reset skips that part and keeps the menu, the focus and an
// open toolbar. Both then build a fresh model, so earlier turns and zooms are lost.
void Open(HWND dialog, bool reset) {
  ViewerSession& s = Session();
  if (!reset) {
    CenterWindow(dialog, 0);
    if (HMENU menu = LoadMenu(UiResources().commonLibrary, "MENU3D")) SetMenu(dialog, menu);
    s.dialog = dialog;
    SetFocus(dialog);
    s.toolbarOpen = false;
    s.toolbar = nullptr;
  }
  s.model = std::make_unique<ShapeWireModel>();
  std::string title = BuildViewerModel(ShapeState().viewerShapeIndex, ShapeState(), *s.model);
  SetWindowText(dialog, title.c_str());
  // Has to follow the build, since it derives the drawing order and the shades from the new
  // points.
  PrepareModel(*s.model);
}

// The toolbar's buttons: command, column, row and the pictures' name.
struct ToolbarButton {
  int command;
  int column;
  int row;
  const char* faces;
};
constexpr ToolbarButton kToolbarButtons[] = {
    {kViewerRotateZMinus, 0, 0, "VDIA3D"}, {kViewerRotateXPlus, 1, 0, "VUP3D"},
    {kViewerZoomIn, 2, 0, "VZOOMIN"},      {kViewerRotateYPlus, 0, 1, "VLEFT3D"},
    {kViewerReset, 1, 1, "VRESET"},        {kViewerRotateYMinus, 2, 1, "VRIGHT3D"},
    {kViewerRotateZPlus, 0, 2, "VDIA23D"}, {kViewerRotateXMinus, 1, 2, "VDOWN3D"},
    {kViewerZoomOut, 2, 2, "VZOOMOUT"},
};
constexpr int kButtonSize = 25;
constexpr int kButtonOrigin = 5;

}  // namespace

LRESULT Viewer3DDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The opening passes kOpening as lParam, so only the message sent by the reset action has
      // both parameters at 0.
      Open(dialog, wParam == 0 && lParam == 0);
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint validates the update region, without which Windows would keep sending WM_PAINT.
      // The drawing itself is done afterwards by Render, which takes the window and not this paint
      // context.
      BeginPaint(dialog, &paint);
      EndPaint(dialog, &paint);
      Render(dialog);
      return 1;
    }
    case WM_SIZE:
      Render(dialog);
      return 0;
    case WM_KEYDOWN:
      return Keypad(dialog, wParam) ? 1 : 0;
    case WM_LBUTTONDOWN:
      Click(dialog, lParam, kRotationStep);
      return 1;
    case WM_LBUTTONDBLCLK:
      // Windows delivers the first press of a double click as WM_LBUTTONDOWN, so a double click
      // turns by 5 + 10 = 15 degrees in all, and in a zoom cell it zooms twice.
      Click(dialog, lParam, kDoubleClickStep);
      return 1;
    case WM_RBUTTONDOWN:
      Act(dialog, Action::kNextStyle, kRotationStep);
      return 1;
    case WM_CLOSE:
      CloseViewer(dialog);
      return 1;
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      ViewerSession& s = Session();
      switch (id) {
        case IDCANCEL:
          CloseViewer(dialog);
          return 1;
        case kViewerRotateYPlus:
          Act(dialog, Action::kYPlus, kRotationStep);
          return 1;
        case kViewerRotateYMinus:
          Act(dialog, Action::kYMinus, kRotationStep);
          return 1;
        case kViewerRotateXPlus:
          Act(dialog, Action::kXPlus, kRotationStep);
          return 1;
        case kViewerRotateXMinus:
          Act(dialog, Action::kXMinus, kRotationStep);
          return 1;
        case kViewerRotateZMinus:
          Act(dialog, Action::kZMinus, kRotationStep);
          return 1;
        case kViewerRotateZPlus:
          Act(dialog, Action::kZPlus, kRotationStep);
          return 1;
        case kViewerZoomIn:
          Act(dialog, Action::kZoomIn, kRotationStep);
          return 1;
        case kViewerZoomOut:
          Act(dialog, Action::kZoomOut, kRotationStep);
          return 1;
        case kViewerReset:
          Act(dialog, Action::kReset, kRotationStep);
          return 1;
        case kViewerToolbarClosed:
          s.toolbarOpen = false;
          s.toolbar = nullptr;
          SetToolbarTick(dialog, false);
          return 1;
        case kViewerToolbarOpened:
          // The toolbar sends its own handle in lParam while it handles WM_INITDIALOG; the reply
          // makes it show the current style from the start.
          s.toolbar = reinterpret_cast<HWND>(lParam);
          SendMessage(s.toolbar, WM_COMMAND, static_cast<WPARAM>(kViewerStyleFirst + Style()), kViewerStyleCheck);
          return 1;
        case kCommandHelpOnHelp:
          DialogBoxFromLibrary("VIEW3DINS", dialog, ViewerHelpDialogProc, 0);
          return 1;
        case kCommandToolbarOption:
          if (s.toolbarOpen) {
            CloseToolbar();
          } else {
            // Set before the dialog is started, because the toolbar's closing report clears the
            // flag and a later assignment could overwrite that.
            s.toolbarOpen = true;
            SetToolbarTick(dialog, true);
            DialogBoxFromLibrary("VIEW3DCONTROL", dialog, ViewerToolbarDialogProc, reinterpret_cast<LPARAM>(dialog));
          }
          return 1;
        default:
          // Maps 1020 to 1023 onto the styles 0 to 3.
          if (id >= kViewerStyleFirst && id < kViewerStyleFirst + kViewerStyleCount) {
            Style() = id - kViewerStyleFirst;
            Render(dialog);
            return 1;
          }
          return 0;
      }
    }
    default:
      return 0;
  }
}

LRESULT ViewerToolbarDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ViewerSession& s = Session();
  switch (message) {
    case WM_INITDIALOG: {
      s.toolbarViewer = reinterpret_cast<HWND>(lParam);
      for (const ToolbarButton& b : kToolbarButtons) {
        auto faces = UiResources().viewerFaces.find(b.faces);
        // A button whose pictures were not loaded is left out, and the others keep their places.
        if (faces == UiResources().viewerFaces.end()) continue;
        // Column 2, row 1 gives x = 5 + 25 * 2 = 55 and y = 5 + 25 * 1 = 30.
        int x = kButtonOrigin + kButtonSize * b.column, y = kButtonOrigin + kButtonSize * b.row;
        HWND button = CreateButtonWindow(dialog, 1, 0, b.command, x, y, kButtonSize, kButtonSize, faces->second.data());
        if (button != nullptr) MoveWindow(button, x, y, kButtonSize, kButtonSize, true);
      }
      if (s.toolbarViewer != nullptr) {
        SendMessage(s.toolbarViewer, WM_COMMAND, kViewerToolbarOpened, reinterpret_cast<LPARAM>(dialog));
      }
      return 1;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      // Relies on the action commands being consecutive, 1000 to 1008. The next two numbers are
      // the toolbar's own reports and must stay outside this range.
      if (id >= kViewerRotateYPlus && id <= kViewerReset) {
        if (s.toolbarViewer != nullptr) SendMessage(s.toolbarViewer, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return 1;
      }
      if (id >= kViewerStyleFirst && id < kViewerStyleFirst + kViewerStyleCount) {
        // The last button is written as first + 3, so it has to change together with
        // kViewerStyleCount.
        if (lParam == kViewerStyleCheck) CheckRadioButton(dialog, kViewerStyleFirst, kViewerStyleFirst + 3, id);
        if (s.toolbarViewer != nullptr) SendMessage(s.toolbarViewer, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return 1;
      }
      if (id == IDCANCEL) {
        // The report has to go out before the viewer's handle is cleared, or the viewer would keep
        // its tick and a stale toolbar handle.
        if (s.toolbarViewer != nullptr) SendMessage(s.toolbarViewer, WM_COMMAND, kViewerToolbarClosed, 0);
        s.toolbarViewer = nullptr;
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    }
    case WM_CLOSE:
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return 1;
    default:
      return 0;
  }
}

LRESULT ViewerHelpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindow(dialog, 0);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

// The session owns the model, and a reset replaces it, so callers should fetch the pointer anew
// instead of keeping it.
const ShapeWireModel* ViewerModel() { return Session().model.get(); }

void OpenShapeViewer(HWND owner) { DialogBoxFromLibrary("VIEW3D", owner, Viewer3DDialogProc, kOpening); }

}  // namespace korv
