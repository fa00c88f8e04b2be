#pragma once
// Text and key helpers shared by the form programs (system manager, job
// queue manager, DNC server, filter): cleaning buffers that come back from
// system calls or fixed-length record fields, testing characters, grid
// navigation by key, and the leading zero of a fraction.
#include <string>
#include <string_view>

namespace korv {

// Every NUL becomes a blank, then blanks are removed from both ends.
std::string TrimApiBuffer(std::string_view text);

// Whether the first character (a Windows-1252 byte) is printable: 32..126
// or 160..255. An empty text is not.
bool IsPrintableChar(std::string_view text);

// Trims `text` in place and returns its printable beginning.
std::string CleanInputText(std::string& text);

// Virtual-key codes and modifier bits the grid navigation knows.
enum GridKey : int { kKeyTab = 9, kKeyEnter = 13, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40 };
enum GridShift : int { kShiftShift = 1, kShiftCtrl = 2, kShiftAlt = 4 };

// The cell a navigation key leads to. Row and column are not kept inside
// the grid: the caller clamps them. `handled` is false for any other key.
void MoveGridCursorByKey(int keyCode, int shift, bool& handled, int& row, int& col, int maxRow, int maxCol,
                         int arrowsMoveRows);

// "0" in front of a number text whose value lies strictly between 0 and 1;
// "0" for a negative value; anything else unchanged.
std::string AddLeadingZero(std::string_view text);

}  // namespace korv
