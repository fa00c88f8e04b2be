#pragma once
// What one click hands a mouse tool, and the small services every tool
// uses: its remembered points and elements, the pick tolerance, markers,
// rubber bands, the value dialogs and the snap mode switches.
#include <cstdint>

#include "common/model/design_database.h"
#include "design/shell/design_shell.h"
#include "common/shell/window_dc.h"
#include "platform/win/win_types.h"

namespace korv {

struct Click {
  HWND window;
  WindowDc& dc;
  DesignDatabase& design;
  Point point;  // snapped
  int pixelX;
  int pixelY;
  bool doubleClick;
  unsigned keys;
};

ToolState& Tool();
double Tolerance();
std::uint8_t LineSegment();
std::uint8_t ArcSegment();
void Reset();
void Marker(Click& c, const Point& p);
void Draw(Click& c, Element* e);
void LineBand(Click& c);
void CircleBand(Click& c);
void HideBand(Click& c);
// Sends snap command 400, so the next click picks an element.
void PickMode(Click& c);
// Posts the previous snap mode back.
void RestoreSnap(Click& c);
// The element of the kind (0: any) under the click; 50000 when none.
Element* PickElement(Click& c, int kind, int slot = 0);
// A construction's end: draws it, or shows 50050 and resets.
bool Made(Click& c, Element* e);
// The DIMEN value dialog: 1 absolute, -1 relative, 0 Cancel.
int AskValue(Click& c, int command, double* value);
// The RADIUS dialog with the remembered radius.
bool AskCircleSize(Click& c, double* radius);
void ReturnToRememberedCommand();

// The tool families; each returns false when the command is not its own.
bool RunConstructionTool(Click& c, int command);
bool RunProfileTool(Click& c, int command);
bool RunSteppedTool(Click& c, int command);
bool RunShapeTool(Click& c, int command);
bool RunHoleSetTool(Click& c, int command);

}  // namespace korv
