/*
 * Checks the shared text and grid key procedures, mostly through tables of inputs and expected
 * results. Inputs with NULs inside carry the s suffix, because a std::string made from a plain
 * literal would end at the first NUL.
 */
#include "formshared/text_procedures.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

using namespace std::string_literals;

// A NUL inside the text leaves a blank, while those at either end are trimmed away with the blanks
// around them.
TEST(TrimApiBuffer, TurnsNulsIntoBlanksAndTrims) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ab\0cd"s, "ab cd"},
      {"value\0     "s, "value"},
      {"  \0 \0\0  "s, ""},
      {"", ""},
      {"\0\0x\0"s, "x"},
      {"  a  b  ", "a  b"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimApiBuffer(c.in), c.out) << c.in;
}

// The cases stand on both sides of each limit: 0x1F and the blank, the tilde and 0x7F, 0x9F and
// 0xA0.
TEST(IsPrintableChar, ByFirstByte) {
  struct Case {
    std::string text;
    bool printable;
  } cases[] = {
      {"", false},       {"\t", false},    {" x", true},      {"~", true},       {"\x7F", false},
      {"\x80", false},   {"\x9F", false},  {"\xA0", true},    {"\xFF", true},    {"\x1F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPrintableChar(c.text), c.printable) << int(c.text.empty() ? -1 : c.text[0]);
}

// Two results are checked: the argument loses only its outer blanks, while the returned text also
// stops at the first unprintable character. K1 with four NULs therefore stays six characters long
// in place and comes back as K1.
TEST(CleanInputText, TrimsInPlaceAndKeepsThePrintableStart) {
  struct Case {
    std::string in, trimmed, result;
  } cases[] = {
      {"ab\tc", "ab\tc", "ab"},
      {"  S355  ", "S355", "S355"},
      {"K1\0\0\0\0"s, "K1\0\0\0\0"s, "K1"},
      {"", "", ""},
      {"   ", "", ""},
      {"\x01x", "\x01x", ""},
  };
  for (const Case& c : cases) {
    // A copy, since the call changes its argument and the table's entry is const.
    std::string text = c.in;
    EXPECT_EQ(CleanInputText(text), c.result);
    EXPECT_EQ(text, c.trimmed);
  }
}

// A shift value of 3 matches neither the Shift nor the Ctrl constant, so Tab with it still goes
// right. An arrows value of 2 does not move the row; only 1 does.
TEST(MoveGridCursorByKey, FollowsTheKeyTable) {
  struct Case {
    int key, shift, arrows;
    bool handled;
    int row, col;  // from row 5, column 3 in a 10 x 6 grid
  } cases[] = {
      {kKeyTab, 0, 0, true, 5, 4},          {kKeyTab, kShiftShift, 0, true, 5, 2},
      {kKeyTab, kShiftCtrl, 0, true, 5, 4}, {kKeyTab, 3, 0, true, 5, 4},
      {kKeyEnter, kShiftShift, 0, true, 6, 3}, {kKeyEnter, 0, 0, true, 6, 3},
      {kKeyLeft, 0, 1, true, 5, 3},         {kKeyLeft, kShiftCtrl, 0, true, 5, 1},
      {kKeyRight, kShiftCtrl, 0, true, 5, 6}, {kKeyRight, kShiftShift, 1, true, 5, 3},
      {kKeyUp, 0, 1, true, 4, 3},           {kKeyUp, 0, 0, true, 5, 3},
      {kKeyUp, kShiftCtrl, 0, true, 1, 3},  {kKeyUp, kShiftShift, 1, true, 4, 3},
      {kKeyDown, 0, 1, true, 6, 3},         {kKeyDown, kShiftCtrl, 0, true, 10, 3},
      {kKeyDown, 3, 0, true, 5, 3},         {kKeyDown, 3, 1, true, 6, 3},
      {65, 0, 1, false, 5, 3},              {kKeyDown, kShiftAlt, 2, true, 5, 3},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so a call that never set it would fail.
    bool handled = !c.handled;
    int row = 5, col = 3;
    MoveGridCursorByKey(c.key, c.shift, handled, row, col, 10, 6, c.arrows);
    EXPECT_EQ(handled, c.handled) << c.key << "/" << c.shift;
    EXPECT_EQ(row, c.row) << c.key << "/" << c.shift;
    EXPECT_EQ(col, c.col) << c.key << "/" << c.shift;
  }
  // Shift+Tab at column 1 leaves column 0 for the caller to clamp.
  bool handled = false;
  int row = 1, col = 1;
  MoveGridCursorByKey(kKeyTab, kShiftShift, handled, row, col, 10, 6, 0);
  EXPECT_EQ(col, 0);
}

// The number at the start of the text decides, and whatever follows it is kept: .5mm becomes
// 0.5mm. Texts without a leading number, such as abc and inf, read as 0 and come back unchanged.
TEST(AddLeadingZero, OnlyForFractionsBetweenZeroAndOne) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {".5", "0.5"},   {"-.5", "0"},    {"abc", "abc"},  {"0.5", "00.5"}, {"1", "1"},
      {"0", "0"},      {" .25", "0 .25"}, {".5mm", "0.5mm"}, {"", ""},   {"1e-1", "01e-1"},
      {"inf", "inf"},  {".00000001", "0.00000001"}, {"-3", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddLeadingZero(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace korv
