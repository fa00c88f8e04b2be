#pragma once
// The window side of the snap modes: choosing a mode from the floating
// menu, the mode cursors, typed coordinates, the Co-ordinate Entry dialog
// and the services the snap code asks of the window.
#include "common/frame/pick/snap.h"
#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

// Controls of the "COORD" dialog.
inline constexpr int kCoordField1 = 180;
inline constexpr int kCoordField2 = 181;
inline constexpr int kCoordLabel1 = 185;
inline constexpr int kCoordLabel2 = 186;
inline constexpr int kCoordAbsButton = 101;
inline constexpr int kCoordRelButton = 102;

class WindowSnapServices : public SnapServices {
 public:
  double Tolerance() override;
  int CurrentCommand() override;
  int CommandStep() override;
  void ShowError(int id) override;
  void ShowPrompt(int id) override;
  void Beep() override;
  void SendCommand(int command) override;
  int RunCoordinateDialog(DesignDatabase& doc, Point& p) override;
  bool RunDimensionEntry(int command, double& value, bool& relative) override;
};

// The dispatcher's handling of the mode commands 50 to 425.
void SelectSnapMode(int mode);
// The active point command starts from Search when the mode is one of the
// keyboard or pick modes.
void PrepareActivePointCommand();
// A digit, "-" or "." typed in the drawing area opens the dialog with it.
bool HandleTypedCoordinate(char c);

HCURSOR ModeCursorFor(int command, int step, int snapMode);
void SetModeCursor(int command);

LRESULT CoordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korv
