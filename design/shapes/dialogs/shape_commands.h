// The entry points the design program's shell calls for the shape
// development commands (7925, 7930-7980) and the Profile/Standard commands
// (7250, 7300, 7350, 7800, 7850, 7900). The shell makes a point-taking
// command current and, on its next snapped click, calls the step here.
#pragma once

#include <functional>

#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

bool IsDevelopmentCommand(int command);
bool IsStandardProfileCommand(int command);

// Command 7925: the options dialog at once. 1 when OK was pressed.
int RunShapeLibraryOptions(HWND owner);

// The click of a development command: the shape's dialog, then, after
// OK, the development at the point, a zoom to the new pieces and a
// refresh posted to the owner. 1 when something was developed.
int RunDevelopmentStep(int command, HWND owner, DrawSink* dc, DesignDatabase& design, const Point& point);

// The circle command's radius dialog (the shell's RADIUS): true with the
// radius accepted, false on Cancel.
using AskRadius = std::function<bool(HWND owner, double& radius)>;

// The click of a standard-profile command: its dialog, then the builder at
// the point; the profile is drawn, the active point redrawn. Returns the
// new profile or null.
Element* RunStandardProfileStep(int command, HWND owner, DrawSink* dc, DesignDatabase& design, const Point& point,
                                const AskRadius& askRadius);

}  // namespace korv
