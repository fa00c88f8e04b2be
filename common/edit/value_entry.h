// Construction value entry: the small DIMEN dialog in which a construction
// command asks for one number. It proposes the value last entered for the
// same kind of value, offers an absolute or relative value, and hands the
// number back in ValueEntryState::currentValue.
#pragma once

#include <cstdint>
#include <string>

namespace korv {

inline constexpr int kRadioAbsolute = 101;
inline constexpr int kRadioRelative = 102;
inline constexpr int kControlValueField = 107;

struct ValueEntryState {
  double currentValue = 0.0;
  double lastHorizontalY = 0.0;
  double lastVerticalX = 0.0;
  double lastAngle = 0.0;
  double lastOffset = 0.0;
  std::int32_t absoluteOrRelative = kRadioAbsolute;
  std::int32_t windowRect[4] = {0, 0, 0, 0};
  std::int32_t windowMoved = 0;
  std::int32_t command = 0;
  std::uint8_t pendingChar = 0;
};

ValueEntryState& GetValueEntryState();

// What the dialog shows when it opens.
struct ValueEntryView {
  int titleId = 0;
  bool absoluteEnabled = true;
  int checkedRadio = kRadioAbsolute;
  std::string field;
  bool selectAll = true;   // false: the caret goes behind the typed character
  bool atRememberedRect = false;
};

ValueEntryView OpenValueEntry(int command);
void ClickValueEntryRadio(int control);
void MoveValueEntry(const std::int32_t rect[4]);
// OK with the field's text: 1 absolute, -1 relative, 0 when empty.
int AcceptValueEntry(const std::string& field);

}  // namespace korv
