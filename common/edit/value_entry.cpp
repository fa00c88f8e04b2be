/*
 * Holds the logic of the number dialog apart from its window. OpenValueEntry picks the title and
 * the proposed value for a command, the radio and move functions record what the user does, and
 * AcceptValueEntry parses the field. They share one ValueEntryState in program state, so
 * OpenValueEntry must run before AcceptValueEntry, which looks up the command stored there.
 */
#include "common/edit/value_entry.h"

#include "common/program/program_state.h"
#include "common/resource_ids/command_ids.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {


// Remembered value of the command's kind, or null for none.
double* Remembered(ValueEntryState& s, int command) {
  // Commands that share a case share one memory: an offset entered for a parallel line is proposed
  // next for a concentric circle.
  switch (command) {
    case kCommandHorizontalLine:
      return &s.lastHorizontalY;
    case kCommandVerticalLine:
      return &s.lastVerticalX;
    case kCommandLinePointAngle:
    case kCommandLineCircleAngle:
      return &s.lastAngle;
    case kCommandParallelLine:
    case kCommandCircleConcentric:
    case kCommandOffsetProfile:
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
    case kCommandHorizontalLine:
      view.titleId = 30210;  // "Horizontal Line Y Coordinate"
      break;
    case kCommandVerticalLine:
      view.titleId = 30220;  // "Vertical Line X Coordinate"
      break;
    case kCommandLinePointAngle:
    case kCommandLineCircleAngle:
      view.titleId = 30230;  // "Angle for Line"
      break;
    case kCommandParallelLine:
    case kCommandOffsetProfile:
      view.titleId = 30240;  // "Offset for Line"
      view.absoluteEnabled = false;
      // The absolute radio is disabled here, so relative is forced before checkedRadio is read
      // below.
      s.absoluteOrRelative = kRadioRelative;
      break;
    case kCommandCircleConcentric:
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
  // Without a pending character the field shows the value with six significant digits, 1234.567 as
  // 1234.57. A pending character replaces it and is cleared, so it is used only once.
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
  // Other control ids are ignored, which keeps the state at one of the two radios.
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
  // Only the first 80 characters count. An empty field returns 0 and leaves the current and
  // remembered values as they were.
  std::string text = field.substr(0, 80);
  if (text.empty()) return 0;
  ValueEntryState& s = GetValueEntryState();
  s.currentValue = StrToDoubleC(text);
  if (double* remembered = Remembered(s, s.command)) *remembered = s.currentValue;
  return s.absoluteOrRelative == kRadioRelative ? -1 : 1;
}

}  // namespace korv
