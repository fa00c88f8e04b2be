// Reading and writing the numeric fields of the shape and standard-profile
// dialogs: numbers shown with "%g" (whole numbers with "%d"), read back as
// plain numbers (text that is no number reads as 0).
#pragma once

#include "platform/win/check_box.h"
#include "platform/win/win_types.h"

namespace korv {

// Control identifiers shared by the shape dialogs.
inline constexpr int kCheckButton = 470;
inline constexpr int kThicknessField = 422;
inline constexpr int kSeamField = 423;
inline constexpr int kFinishField = 424;

double ReadField(HWND dialog, int id);
int ReadIntField(HWND dialog, int id);
void WriteField(HWND dialog, int id, double value);
void WriteIntField(HWND dialog, int id, int value);
// Gives the field the focus with its whole text selected.
void FocusField(HWND dialog, int id);
void EnableItem(HWND dialog, int id, bool enable);
// Queues a command to the dialog itself, as a click would.
void PostCommand(HWND dialog, int id);
// The rectangle of a template's dialog-unit box in the dialog's pixels.
RECT DialogUnitsRect(HWND dialog, int left, int top, int width, int height);

}  // namespace korv
