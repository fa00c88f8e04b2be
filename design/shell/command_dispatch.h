#pragma once
// The design program's command dispatcher: every menu item, floating menu
// item, key, toolbar and status-line button, and command the program sends
// itself, either acts at once or starts a mouse tool.
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char kHelpFile[] = "korvaline.chm";
inline constexpr const char kHelpOnHelpFile[] = "winhelp.hlp";
inline constexpr const char kHelpMissingText[] = "The help file %s is not installed.";
inline constexpr const char kConfirmDeleteText[] = "Confirm deletion of active sets / profiles / components";
inline constexpr const char kConfirmDeleteCaption[] = "Korvaline";

void HandleCommand(HWND window, int command, LPARAM control, int notification);

// The two standard ways a tool starts: a point tool (the next click is
// snapped by the current mode) and an element tool (the next click picks).
void StartPointTool(HWND window, int command);
void StartElementTool(HWND window, int command);
// Sends Select (2050): ends whatever tool runs.
void SendSelect(HWND window);
// Whether the dispatcher has a row for the command (a tool it starts or an
// action); any other command reaches only the common tail.
bool HasDispatcherRow(int command);

}  // namespace korv
