#include "common/edit/value_entry.h"

#include "common/program/program_state.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr int kHorizontalLine = 5100;
constexpr int kVerticalLine = 5150;
constexpr int kParallelLine = 5250;
constexpr int kLineAtAngle = 5300;
constexpr int kTangentAtAngle = 5350;
constexpr int kConcentricCircle = 6450;
constexpr int kProfileOffset = 7660;

// Remembered value of the command's kind, or null for none.
double* Remembered(ValueEntryState& s, int command) {
  switch (command) {
    case kHorizontalLine:
      return &s.lastHorizontalY;
    case kVerticalLine:
      return &s.lastVerticalX;
    case kLineAtAngle:
    case kTangentAtAngle:
      return &s.lastAngle;
    case kParallelLine:
    case kConcentricCircle:
    case kProfileOffset:
      return &s.lastOffset;
    default:
      return nullptr;
  }
}

}  // namespace

ValueEntryState& GetValueEntryState() { return ProgramMember<ValueEntryState>(); }

ValueEntryView OpenValueEntry(int command) {
  ValueEntryState& s = GetValueEntryState();
  s.command = command;
  ValueEntryView view;
  switch (command) {
    case kHorizontalLine:
      view.titleId = 30210;  // "Horizontal Line Y Coordinate"
      break;
    case kVerticalLine:
      view.titleId = 30220;  // "Vertical Line X Coordinate"
      break;
    case kLineAtAngle:
    case kTangentAtAngle:
      view.titleId = 30230;  // "Angle for Line"
      break;
    case kParallelLine:
    case kProfileOffset:
      view.titleId = 30240;  // "Offset for Line"
      view.absoluteEnabled = false;
      s.absoluteOrRelative = kRadioRelative;
      break;
    case kConcentricCircle:
      view.titleId = 30250;  // "Offset for Circle"
      break;
    default:
      view.titleId = 30260;  // "Enter Dimension"
      break;
  }
  double* remembered = Remembered(s, command);
  s.currentValue = remembered != nullptr ? *remembered : 0.0;
  view.atRememberedRect = s.windowMoved != 0;
  view.checkedRadio = s.absoluteOrRelative;
  if (s.pendingChar == 0) {
    view.field = FormatC("%g", s.currentValue);
  } else {
    view.field = std::string(1, static_cast<char>(s.pendingChar));
    s.pendingChar = 0;
    view.selectAll = false;
  }
  return view;
}

void ClickValueEntryRadio(int control) {
  if (control == kRadioAbsolute || control == kRadioRelative) {
    GetValueEntryState().absoluteOrRelative = control;
  }
}

void MoveValueEntry(const std::int32_t rect[4]) {
  ValueEntryState& s = GetValueEntryState();
  for (int i = 0; i < 4; ++i) s.windowRect[i] = rect[i];
  s.windowMoved = 1;
}

int AcceptValueEntry(const std::string& field) {
  std::string text = field.substr(0, 80);
  if (text.empty()) return 0;
  ValueEntryState& s = GetValueEntryState();
  s.currentValue = StrToDoubleC(text);
  if (double* remembered = Remembered(s, s.command)) *remembered = s.currentValue;
  return s.absoluteOrRelative == kRadioRelative ? -1 : 1;
}

}  // namespace korv
