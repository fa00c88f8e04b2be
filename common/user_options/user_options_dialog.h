#pragma once
// The "User Options" dialog of both CAD programs (template "MOPTIONS"): the
// pick radius, the drag delay, bold printing and the drag-mode movement
// restriction. OK takes effect at once; the file is written only at exit.
#include <cstdint>

#include "platform/win/win_types.h"

namespace korv {

struct UserSettings;

inline constexpr const char* kUserOptionsTemplate = "MOPTIONS";
inline constexpr int kUserOptionsGravityField = 103;      // "%g", pixels
inline constexpr int kUserOptionsDelayField = 197;        // "%d", milliseconds
inline constexpr int kUserOptionsBoldPrinting = 306;      // check box
inline constexpr int kUserOptionsHoldDragRestrict = 308;  // check box

// Where the dialog opens: once the user has moved it during the program run
// it opens where it was left, otherwise centred over its owner.
struct UserOptionsDialogPlace {
  RECT rect{};
  bool moved = false;
};
UserOptionsDialogPlace& UserOptionsDialogProgramPlace();

LRESULT UserOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog modally on the program's user settings. 1 for OK, 0 for
// Cancel or Close, -1 when the dialog could not be made.
std::intptr_t RunUserOptionsDialog(HWND owner);
// The same on the settings given.
std::intptr_t RunUserOptionsDialog(HWND owner, UserSettings& user);

}  // namespace korv
