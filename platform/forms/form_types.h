#pragma once
// Units, codes and event signatures shared by forms and controls. Positions
// and sizes are in twips (1/1440 inch); the screen has 15 twips per pixel.
// Texts are Windows-1252 bytes, as everywhere in the programs.
#include <functional>
#include <string>

namespace korv {

inline constexpr int kTwipsPerPixel = 15;

// The Shift argument of key and mouse events.
enum FormShift : int { kShiftKey = 1, kCtrlKey = 2, kAltKey = 4 };
// The Button argument of mouse events.
enum FormMouseButton : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };
// Show modes.
enum FormShowMode : int { kModeless = 0, kModal = 1 };
// WindowState values.
enum FormWindowState : int { kStateNormal = 0, kStateMinimized = 1, kStateMaximized = 2 };
// MousePointer values.
enum FormMousePointer : int {
  kPointerDefault = 0,
  kPointerArrow = 1,
  kPointerCross = 2,
  kPointerIBeam = 3,
  kPointerHourglass = 11,
  kPointerCustom = 99,
};
// Why a form is being unloaded (the QueryUnload event's mode).
enum FormUnloadMode : int { kUnloadByUser = 0, kUnloadByCode = 1, kUnloadBySession = 2, kUnloadByMdiFrame = 4 };
// Message box styles and answers (the runtime's MsgBox).
enum MsgBoxStyle : unsigned {
  kMsgOkOnly = 0,
  kMsgOkCancel = 1,
  kMsgAbortRetryIgnore = 2,
  kMsgYesNoCancel = 3,
  kMsgYesNo = 4,
  kMsgRetryCancel = 5,
  kMsgCritical = 16,
  kMsgQuestion = 32,
  kMsgExclamation = 48,
  kMsgInformation = 64,
  kMsgDefaultButton2 = 256,
};
enum MsgBoxAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerAbort = 3, kAnswerRetry = 4, kAnswerIgnore = 5,
                          kAnswerYes = 6, kAnswerNo = 7 };
// Drawing modes and styles of a form's pen.
enum FormDrawMode : int { kDrawXorPen = 7, kDrawCopyPen = 13 };
enum FormDrawStyle : int { kDrawSolid = 0, kDrawDash = 1, kDrawDot = 2, kDrawDashDot = 3 };

// Event handlers. A key handler may change the key or set it to 0, which
// cancels it; a mouse handler gets the position in twips.
using FormEvent = std::function<void()>;
using KeyEvent = std::function<void(int& keyCode, int shift)>;
using KeyPressEvent = std::function<void(int& keyAscii)>;
using MouseEvent = std::function<void(int button, int shift, double x, double y)>;

}  // namespace korv
