// The Fagor dialect in its three layouts.
#include <algorithm>

#include "common/model/drilling_datum.h"
#include "common/model/element.h"
#include "design/drill/drill_drivers.h"
#include "design/drill/drill_job.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"

namespace korv {

namespace {

// These are slots in fields_, not places in the block: the place is set apart by .order, so kTool
// in slot 13 has order 4 and kX in slot 9 has order 5.
constexpr int kBlockNumber = 0;
constexpr int kSecondBlockNumber = 1;
constexpr int kG = 2;
constexpr int kGExtension = 6;
constexpr int kTool = 13;
constexpr int kX = 9;
constexpr int kY = 10;
constexpr int kM1 = 27;
constexpr int kM1b = 28;
constexpr int kM1c = 29;
constexpr int kM2 = 30;
constexpr int kM2b = 31;
constexpr int kM2c = 32;
constexpr int kJump = 34;
constexpr int kEndM = 36;

// Tools sit at station + 5 on the control.
constexpr int kToolOffset = 5;

}  // namespace

FagorDrillPP::FagorDrillPP(DrillPostEnvironment env) : DrillPostProcessor(std::move(env)) {
  queueName_ = "Fagor";
  useComponentName_ = 0;
  progIDNumeric_ = 1;
  progIDLen_ = 8;
  progIDPad_ = 1;
  reverseY = 1;
  fields_[kBlockNumber].Configure({.order = 1, .sign = kSignNone, .width = 3});
  fields_[kSecondBlockNumber].Configure({.order = 1, .letter = "N", .sign = kSignNone, .suffix = " "});
  fields_[kG].Configure({.order = 2, .letter = " G", .sign = kSignNone, .width = 2, .listingColumn = 5});
  fields_[kGExtension].Configure({.order = 3, .letter = ".", .sign = kSignNone, .width = 2, .listingColumn = 10});
  fields_[kTool].Configure({.order = 4, .letter = " T", .sign = kSignNone, .width = 2, .listingColumn = 15});
  fields_[kX].Configure({.order = 5, .letter = " X", .sign = kSignMinusOnly, .width = -5, .decimals = 4,
      .listingColumn = 20});
  fields_[kY].Configure({.order = 6, .letter = " Y", .sign = kSignMinusOnly, .width = -5, .decimals = 4,
      .listingColumn = 32});
  // The first M field carries the letter and the next two only a point, so 16, 17 and 18 make the
  // one word M16.17.18. The kM2 fields form a second word in the same way.
  fields_[kM1].Configure({.order = 7, .letter = " M", .sign = kSignNone, .width = 2, .listingColumn = 44});
  fields_[kM1b].Configure({.order = 8, .letter = ".", .sign = kSignNone, .width = 2, .listingColumn = 49});
  fields_[kM1c].Configure({.order = 9, .letter = ".", .sign = kSignNone, .width = 2, .listingColumn = 54});
  fields_[kM2].Configure({.order = 10, .letter = " M", .sign = kSignNone, .width = 2, .listingColumn = 59});
  fields_[kM2b].Configure({.order = 11, .letter = ".", .sign = kSignNone, .width = 2, .listingColumn = 64});
  fields_[kM2c].Configure({.order = 12, .letter = ".", .sign = kSignNone, .width = 2, .listingColumn = 69});
  // The letter text holds the whole jump, so the field's value is just the block number to jump
  // to.
  fields_[kJump].Configure({.order = 13, .letter = " G25 N", .sign = kSignNone, .width = 3, .listingColumn = 5});
  fields_[kEndM].Configure({.order = 14, .letter = " M", .sign = kSignNone, .width = 2, .listingColumn = 5});
}

void FagorDrillPP::ReadSettings(int n) {
  ReadDrillPPSettings(n);
  minSafeDistX_ = ReadSectionNumber("MinSafeDistX", "350.0");
  extraSafeDistX_ = ReadSectionNumber("ExtraSafeDistX", "100.0");
  simpleFormat_ = TruncatedSaturated<int>(ReadSectionNumber("SimpleFormat", "0"));
}

double FagorDrillPP::SafeX() const {
  const Element* c = Component();
  // Past the component's far end, counted from the datum.
  const double beyond = c != nullptr ? c->cmp.upperRight.x - DrillingDatum(*c).x : 0;
  // With 100 extra and a minimum of 350, a far end 1200 past the datum gives 1300, while one at
  // 200 gives 300 and is raised to 350. Without a component the minimum holds unless the extra
  // distance is larger.
  return std::max(beyond + extraSafeDistX_, minSafeDistX_);
}

void FagorDrillPP::StartProgram() {
  // EndProgram jumps to this same number, 0 in layout 0 and 1 in the others, so the two must
  // change together.
  blockNumber_ = Layout() == 0 ? 0 : 1;
  blockIncrement_ = 1;
  DrillPostProcessor::StartProgram();
}

// Prepares the G word for all layouts, then writes what precedes the first hole: nothing in layout
// 1, one positioning block in layout 2, and in layout 0 a tool 0 block followed by a positioning
// block.
void FagorDrillPP::StartBody() {
  const int layout = Layout();
  fields_[kG].FormatValue(0);
  fields_[kGExtension].FormatValue(90);
  if (layout == 1) return;  // waits for the first hole's block
  if (layout == 2) {
    fields_[kTool].Forget();
    for (int f : {kM1, kM1b, kM1c}) fields_[f].Forget();
    // Layout 2 caps the safe position at the machine's X limit: a SafeX of 1300 with a limit of
    // 1000 gives 1000.
    const double x = std::min(SafeX(), maxXLimit);
    fields_[kX].FormatValue(MachineX(x));
    fields_[kY].FormatValue(MachineY(-150));
    fields_[kM2].FormatValue(0);
    OutputBlock();
    fields_[kM2].Forget();
    fields_[kM2b].Forget();
    return;
  }
  fields_[kTool].FormatValue(0);
  fields_[kM1].FormatValue(16);
  fields_[kM1b].FormatValue(17);
  fields_[kM1c].FormatValue(18);
  OutputBlock();
  fields_[kTool].Forget();
  for (int f : {kM1, kM1b, kM1c}) fields_[f].Forget();
  const double x = SafeX();
  fields_[kX].FormatValue(MachineX(x));
  fields_[kY].FormatValue(0);
  fields_[kM2].FormatValue(13);
  fields_[kM2b].FormatValue(14);
  fields_[kM2c].FormatValue(0);
  OutputBlock();
  fields_[kM2].Forget();
  fields_[kM2b].Forget();
}

// Writes a tool block of its own in layout 0 only; the other layouts leave tool selection out of
// the tape. WriteDrillOutput calls this before StartHoleGroup, so the block goes out before the
// group's M values are set.
void FagorDrillPP::SelectTool(int station, int, double, double, double, double) {
  if (Layout() != 0) return;
  fields_[kTool].FormatValue(station + kToolOffset);
  static constexpr int kGroups[3][3] = {{17, 18, 6}, {16, 18, 7}, {16, 17, 8}};
  // Stations take the three rows in turn: station 4 gives row 0 (17, 18, 6) with tool number 9.
  // Adding 3 before the second remainder keeps the index from going negative: station 0 gives row
  // 2.
  const int* group = kGroups[((station - 1) % 3 + 3) % 3];
  fields_[kM1].FormatValue(group[0]);
  fields_[kM1b].FormatValue(group[1]);
  fields_[kM1c].FormatValue(group[2]);
  OutputBlock();
}

// Only sets the values; they go out with the block of the group's first DrillAt. A marking tool
// takes 4 and 13, any other tool 3 and 14.
void FagorDrillPP::StartHoleGroup(int, int type) {
  fields_[kM2].FormatValue(type == kMarkTool ? 4 : 3);
  fields_[kM2b].FormatValue(type == kMarkTool ? 13 : 14);
}

// Writes one block per hole, from coordinates already counted from the datum. In layout 1 the
// first such block also carries the G word that StartBody left waiting. The spindle number is not
// used.
void FagorDrillPP::DrillAt(double x, double y, int) {
  fields_[kX].FormatValue(MachineX(x));
  fields_[kY].FormatValue(MachineY(y));
  OutputBlock();
}

// Writes no block. It clears the tool, M and position fields, so that the next tool's blocks do
// not depend on values this tool left behind.
void FagorDrillPP::ToolChange(int, int) {
  for (int f : {kTool, kM1, kM1b, kM1c, kM2, kM2b, kX, kY}) fields_[f].Forget();
}

// Jumps back to the number StartProgram began with. Layout 2 ends on that jump; the others add a
// separate block with M 30.
void FagorDrillPP::EndProgram() {
  const int layout = Layout();
  fields_[kJump].FormatValue(layout == 0 ? 0 : 1);
  OutputBlock();
  if (layout == 2) return;
  fields_[kEndM].FormatValue(30);
  OutputBlock();
}

// Uses the same offset as SelectTool, so the text agrees with the tape: station 4 reads T09.
void FagorDrillPP::GetStationText(int station, std::string* text, int, int, int) {
  if (text != nullptr) *text = FormatC("T%02d", station + kToolOffset);
}

}  // namespace korv
