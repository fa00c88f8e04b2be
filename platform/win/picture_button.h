#pragma once
// The picture button the programs' toolbars and status lines use: a child
// window with a number of states, two pictures per state (the state's face,
// then its pressed face). A click moves it to its next state and reports
// WM_COMMAND to the parent with the command identifier in the low word and
// the new state in the high word; the mouse moving over it reports
// WM_COMMAND with the low word 512 and the command identifier in lParam.
#include "platform/win/win_types.h"

namespace korv {

inline constexpr unsigned kButtonHoverNotification = 512;

// The button class for the caller's instance; registering twice for one
// instance fails, as does unregistering an instance that has none.
bool RegisterButtonClass(HINSTANCE instance);
bool UnregisterButtonClass(HINSTANCE instance);
// `bitmaps` holds 2 * stateCount pictures; the button shows them but does
// not own them, so they must outlive it. The button starts with size 0, visible; the caller
// places it with MoveWindow. nullptr when the class is not registered or
// the arguments are unusable.
HWND CreateButtonWindow(HWND parent, int stateCount, int initialState, int commandId, int, int, int, int,
                        const HBITMAP* bitmaps);
// Shows a state (0 up, 1 down, 2 unavailable, or any state of the button).
void UpdateButton(HWND button, int state);
int GetButtonState(HWND button);

}  // namespace korv
