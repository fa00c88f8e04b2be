// The peck-cycle dialect (queue "NUM").
#include <cmath>
#include <string>

#include "common/model/tolerances.h"
#include "design/drill/drill_drivers.h"
#include "design/drill/spaced_block_head.h"
#include "design/drill/drill_job.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

using namespace spaced_head;
constexpr int kZ = 11;
constexpr int kEF = 18;
constexpr int kF = 19;
constexpr int kM = 24;
constexpr int kERL = 27;
constexpr int kZL = 28;
constexpr int kP = 30;
constexpr int kQ = 31;
constexpr int kComment = 33;

constexpr int kPeckCycle = 87;
constexpr int kDwellCycle = 82;
constexpr int kDrillCycle = 81;

}  // namespace

PeckCycleDrillPP::PeckCycleDrillPP(DrillPostEnvironment env) : DrillPostProcessor(std::move(env)) {
  queueName_ = "NUM";
  useComponentName_ = 0;
  progIDNumeric_ = 1;
  progIDLen_ = 8;
  progIDPad_ = 1;
  ConfigureSpacedBlockHead(fields_);
  fields_[kZ].Configure({.order = 5, .letter = "Z", .sign = kSignMinusOnly, .decimals = 2, .suffix = " ",
      .listingColumn = 27});
  fields_[kERL].Configure({.order = 6, .letter = "ERL", .sign = kSignNone, .suffix = " ", .listingColumn = 37});
  fields_[kZL].Configure({.order = 7, .letter = "ZL", .sign = kSignNone, .suffix = " ", .listingColumn = 42});
  fields_[kP].Configure({.order = 9, .letter = "P", .sign = kSignNone, .decimals = 2, .suffix = " ",
      .listingColumn = 42});
  fields_[kQ].Configure({.order = 10, .letter = "Q", .sign = kSignNone, .decimals = 2, .suffix = " ",
      .listingColumn = 42});
  fields_[kF].Configure({.order = 11, .letter = "F", .sign = kSignNone, .decimals = 2, .suffix = " ",
      .listingColumn = 48});
  fields_[kEF].Configure({.order = 12, .letter = "EF", .sign = kSignNone, .decimals = 2, .suffix = " ",
      .listingColumn = 48});
  fields_[kM].Configure({.order = 13, .letter = "M", .sign = kSignNone, .suffix = " ", .listingColumn = 50});
  fields_[kComment].Configure({.order = 15, .letter = "$0  ", .sign = kTextWord, .listingColumn = 8});
}

void PeckCycleDrillPP::ReadSettings(int n) {
  ReadDrillPPSettings(n);
  initialDepthP_ = ReadSectionNumber("InitialDrillDepth_P", "15.0");
  smallestDepthQ_ = ReadSectionNumber("SmallestDrillDepth_Q", "5.0");
  dwell_ = ReadSectionNumber("Dwell", "1.0");
  toolChangeX_ = ReadSectionNumber("ToolChangeX", "0.0");
  toolChangeY_ = ReadSectionNumber("ToolChangeY", "0.0");
  toolChangeZ_ = ReadSectionNumber("ToolChangeZ", "100.0");
}

void PeckCycleDrillPP::StartProgram() {
  blockNumber_ = 1;
  blockIncrement_ = 1;
  DrillPostProcessor::StartProgram();
}

void PeckCycleDrillPP::SetupTool(int, int, double size1, double, double, double) {
  feed_ = FeedForDiameter(*this, size1);
}

void PeckCycleDrillPP::SelectTool(int, int type, double size1, double, double, double) {
  // ToolChange only fills its fields, so a changed M word here means that its block is still
  // waiting; it has to go out before this tool's words overwrite it.
  if (fields_[kM].IsChanged()) OutputBlock();
  fields_[kSecondBlockNumber].FormatValue(0);
  // Every tool's cycles carry its own feed; the plain drilling cycle has
  // no F word.
  feed_ = type == kMarkTool || type == kHoleTool || type == kCSinkTool ? FeedForDiameter(*this, size1) : 0;
}

// Asks in turn whether the type can be drilled, whether the base class objects, and whether there
// is a feed; the first refusal is the one returned. The negated comparison also refuses a feed
// that is not a number. Marking tools pass without a feed because their cycle writes no F word.
std::string PeckCycleDrillPP::CannotMake(int type, double size1, double size2) const {
  std::string cannot = CannotMakeWithDrillsOnly(type);
  if (cannot.empty()) cannot = DrillPostProcessor::CannotMake(type, size1, size2);
  // The peck and dwell cycles carry the tool's feed.
  if (cannot.empty() && (type == kHoleTool || type == kCSinkTool) && !(FeedForDiameter(*this, size1) > 0)) {
    cannot = NoFeedFor(*this, FormatC("a %g mm %s", size1, type == kHoleTool ? "drill" : "countersink"));
  }
  return cannot;
}

void PeckCycleDrillPP::StartHoleGroup(int, int type) {
  // Every type other than hole and countersink, marks included, gets the plain cycle.
  cycle_ = type == kHoleTool ? kPeckCycle : type == kCSinkTool ? kDwellCycle : kDrillCycle;
}

// Writes three blocks per hole: the position, the cycle with its parameters, and G80 with Z0 to
// end the cycle. Ending it each time also makes the cycle's G word a change at the next hole, so
// it is written again without being forgotten.
void PeckCycleDrillPP::DrillAt(double x, double y, int) {
  fields_[kX].Forget();
  fields_[kY].Forget();
  fields_[kX].FormatValue(MachineX(x));
  fields_[kY].FormatValue(MachineY(y));
  OutputBlock();

  // Forgotten so that values equal to the previous hole's are written again. The cycle then fills
  // only the words it uses: ZL2, P, Q and F for peck, ZL3 and F for dwell, none of these for plain
  // drilling.
  for (int f : {kERL, kZL, kP, kQ, kF}) fields_[f].Forget();
  fields_[kG].FormatValue(cycle_);
  fields_[kERL].FormatValue(1);
  if (cycle_ == kPeckCycle) {
    fields_[kZL].FormatValue(2);
    fields_[kP].FormatValue(initialDepthP_);
    fields_[kQ].FormatValue(smallestDepthQ_);
    fields_[kF].FormatValue(feed_);
  } else if (cycle_ == kDwellCycle) {
    fields_[kZL].FormatValue(3);
    fields_[kF].FormatValue(feed_);
  }
  fields_[kEF].Forget();
  fields_[kEF].FormatValue(dwell_);
  // Not forgotten, so M3 is written only when the last M word was another, as after the M6 of a
  // tool change, and not at each hole.
  fields_[kM].FormatValue(3);
  OutputBlock();

  fields_[kZ].Forget();
  fields_[kG].FormatValue(80);
  fields_[kZ].FormatValue(0);
  OutputBlock();
}

// Fills the block without writing it; SelectTool sends it out for the next tool. X, Y and Z are
// forgotten first so that the full change position is given even where an axis has not moved.
void PeckCycleDrillPP::ToolChange(int, int) {
  fields_[kG].FormatValue(80);
  fields_[kX].Forget();
  fields_[kY].Forget();
  fields_[kZ].Forget();
  fields_[kX].FormatValue(toolChangeX_);
  fields_[kY].FormatValue(toolChangeY_);
  fields_[kZ].FormatValue(toolChangeZ_);
  fields_[kM].FormatValue(6);
  fields_[kComment].SetText("  Toolchange ");
}

void PeckCycleDrillPP::EndProgram() {
  // Forget clears the changed mark, so an M6 still waiting when the program ends is not written.
  if (fields_[kM].GetLastValue() == 6) fields_[kM].Forget();
}

void PeckCycleDrillPP::GetStationText(int station, std::string* text, int, int, int) {
  if (text != nullptr) *text = FormatC("Stn%d", station);
}

}  // namespace korv
