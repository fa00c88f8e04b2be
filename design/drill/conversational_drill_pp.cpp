// The conversational dialect: program frame, tool definitions and calls, a
// pecking cycle per tool and three labelled subroutines.
#include <cmath>

#include "common/model/tolerances.h"
#include "design/drill/drill_drivers.h"
#include "design/drill/drill_job.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// Indices into fields_. The place of a word in its block comes from .order in the constructor, not
// from these numbers.
constexpr int kBlockNumber = 0;
constexpr int kBeginPgm = 2;
constexpr int kEndPgm = 36;
constexpr int kMove = 7;
constexpr int kToolDef = 13;
constexpr int kToolCall = 12;
constexpr int kCycleDef = 18;
constexpr int kCycleCall = 17;
constexpr int kLabel = 33;
constexpr int kCallLabel = 35;
constexpr int kX = 9;
constexpr int kY = 10;
constexpr int kZ = 11;
constexpr int kToolRadius = 22;
constexpr int kRadiusCorrection = 23;
constexpr int kRapid = 20;
constexpr int kM = 27;

// Labels of the subroutines: spindle start, retract, tool change; 0 ends one.
constexpr int kSpindleLabel = 1;
constexpr int kRetractLabel = 2;
constexpr int kToolChangeLabel = 3;

// Stands in for the size of a mark tool, both for the feed looked up and for the radius defined:
// 22 / 2 = 11.
constexpr double kMarkFeedDiameter = 22;

}  // namespace

// Words that share an order are set in separate blocks, so they do not compete for the place. Two
// of them write an R: kToolRadius a signed number behind TOOL DEF, kRadiusCorrection the text of a
// move, as in R0.
ConversationalDrillPP::ConversationalDrillPP(DrillPostEnvironment env) : DrillPostProcessor(std::move(env)) {
  queueName_ = "TNC";
  useComponentName_ = 0;
  progIDNumeric_ = 1;
  progIDLen_ = 8;
  progIDPad_ = 1;
  fields_[kBlockNumber].Configure({.order = 1, .sign = kSignNone, .suffix = " "});
  fields_[kBeginPgm].Configure({.order = 2, .letter = "BEGIN PGM ", .sign = kTextWord, .width = 0, .suffix = " MM",
      .listingColumn = 8});
  fields_[kEndPgm].Configure({.order = 2, .letter = "END PGM ", .sign = kTextWord, .width = 0, .suffix = " MM",
      .listingColumn = 8});
  fields_[kMove].Configure({.order = 2, .letter = "L ", .sign = kFixedWord, .width = 0, .listingColumn = 8});
  fields_[kToolDef].Configure({.order = 2, .letter = "TOOL DEF ", .sign = kSignNone, .suffix = " L+0",
      .listingColumn = 8});
  fields_[kToolCall].Configure({.order = 2, .letter = "TOOL CALL ", .sign = kSignNone, .suffix = " Z",
      .listingColumn = 8});
  fields_[kCycleDef].Configure({.order = 2, .letter = "CYCL DEF ", .sign = kSignNone, .decimals = -1, .suffix = " ",
      .listingColumn = 8});
  fields_[kCycleCall].Configure({.order = 2, .letter = "CYCL CALL", .sign = kFixedWord, .width = 0,
      .listingColumn = 8});
  fields_[kLabel].Configure({.order = 2, .letter = "LBL ", .sign = kSignNone, .listingColumn = 8});
  fields_[kCallLabel].Configure({.order = 2, .letter = "CALL LBL ", .sign = kSignNone, .listingColumn = 8});
  fields_[kX].Configure({.order = 3, .letter = "X", .sign = kSignPlusOrMinus, .decimals = -1, .suffix = " ",
      .listingColumn = 16});
  fields_[kY].Configure({.order = 4, .letter = "Y", .sign = kSignPlusOrMinus, .decimals = -1, .suffix = " ",
      .listingColumn = 24});
  fields_[kZ].Configure({.order = 5, .letter = "Z", .sign = kSignPlusOrMinus, .decimals = -1, .suffix = " ",
      .listingColumn = 32});
  fields_[kToolRadius].Configure({.order = 6, .letter = " R", .sign = kSignPlusOrMinus, .decimals = -1,
      .listingColumn = 40});
  fields_[kRadiusCorrection].Configure({.order = 6, .letter = "R", .sign = kTextWord, .width = 0, .suffix = " ",
      .listingColumn = 40});
  fields_[kRapid].Configure({.order = 7, .letter = "F MAX", .sign = kFixedWord, .width = 0, .listingColumn = 48});
  fields_[kM].Configure({.order = 8, .letter = " M", .sign = kSignNone, .decimals = -1, .listingColumn = 56});
}

// The fallback texts repeat the member initialisers in the class; change both together.
void ConversationalDrillPP::ReadSettings(int n) {
  ReadDrillPPSettings(n);
  finalX_ = ReadSectionNumber("FinalToolX", "0.0");
  finalY_ = ReadSectionNumber("FinalToolY", "0.0");
  finalZ_ = ReadSectionNumber("FinalToolZ", "100.0");
  toolChangeX_ = ReadSectionNumber("ToolChangeX", "0.0");
  toolChangeY_ = ReadSectionNumber("ToolChangeY", "0.0");
  toolChangeZ_ = ReadSectionNumber("ToolChangeZ", "100.0");
  setupClearance_ = ReadSectionNumber("SetupClearance", "5.0");
  markingDepth_ = ReadSectionNumber("MarkingDepth", "1.0");
  drillAngle_ = ReadSectionNumber("DrillBitIncludedAngle", "118.0");
  overrun_ = ReadSectionNumber("OverrunClearance", "0.0");
}

// Clears what the last program left behind. A stale defined_ would make DefineTool skip a
// definition the new tape needs, and a stale multiStation_ would bring tool change calls into a
// program with one station.
void ConversationalDrillPP::StartProgram() {
  blockNumber_ = 0;
  blockIncrement_ = 1;
  DrillPostProcessor::StartProgram();
  multiStation_ = false;
  depth_ = feed_ = radius_ = 0;
  defined_.clear();
}

void ConversationalDrillPP::StartBody() {
  fields_[kBeginPgm].SetText(ProgID());
  OutputBlock();
}

namespace {

// The radius a tool is defined with: a mark is made with the marking
// drill whose feed it takes.
double DefinedRadius(int type, double size1) { return type == kMarkTool ? kMarkFeedDiameter / 2 : size1 / 2; }

}  // namespace

// Compares with the last radius written for the station, not with all earlier ones: radii 11, 9
// and 11 on one station give three definitions. Forget comes before each value so that the word is
// written even when it repeats.
void ConversationalDrillPP::DefineTool(int station, double radius) {
  const auto last = defined_.find(station);
  if (last != defined_.end() && last->second == radius) return;
  defined_[station] = radius;
  fields_[kToolDef].Forget();
  fields_[kToolDef].FormatValue(station);
  fields_[kToolRadius].Forget();
  fields_[kToolRadius].FormatValue(radius);
  OutputBlock();
}

void ConversationalDrillPP::SetupTool(int station, int type, double size1, double, double, double) {
  // SelectTool and EndProgram both rely on this flag, so the tools have to be set up before the
  // first one is selected; otherwise the early tools would lack their tool change call.
  if (station > 1) multiStation_ = true;
  // Each tool number is defined once here; tools that share a station are
  // defined again before their call (SelectTool), so every call drills with
  // the tool the tape defined last for its number.
  if (defined_.count(station) == 0) DefineTool(station, DefinedRadius(type, size1));
}

// An empty result means the tool can be made; anything else is the reason for refusing it. The
// feed and tap tables are checked here because SelectTool does not report a missing feed, it just
// takes 0.
std::string ConversationalDrillPP::CannotMake(int type, double size1, double size2) const {
  switch (type) {
    case kHoleTool:
    case kCSinkTool:
      // Written as a negation so that NaN fails too. Such a size leaves the switch and gets its
      // answer from the base class.
      if (!(size1 > 0)) break;
      if (!(FeedForDiameter(*this, size1) > 0)) {
        return NoFeedFor(*this, FormatC("a %g mm %s", size1, type == kHoleTool ? "drill" : "countersink"));
      }
      return {};  // a blind hole is drilled to its depth
    case kTapTool:
      if (!(size1 > 0)) break;
      if (std::string cannot = CannotTap(*this, size1); !cannot.empty()) return cannot;
      // A thread through the plate is cut as deep as the plate is thick.
      if (!(size2 > 0) && !(Thickness() > 0)) {
        return "cannot tell how deep to cut a thread through: the component's plate type gives no thickness";
      }
      return {};
    case kMarkTool:
      if (!(FeedForDiameter(*this, kMarkFeedDiameter) > 0)) {
        return NoFeedFor(*this, FormatC("its %g mm marking drill", kMarkFeedDiameter));
      }
      return {};
    default:
      break;
  }
  const std::string cannot = CannotMakeWithDrillsOnly(type);
  return !cannot.empty() ? cannot : DrillPostProcessor::CannotMake(type, size1, size2);
}

void ConversationalDrillPP::WriteCycleLine(const char* letter, char mode, int decimals, double value) {
  // The single cycle word is configured anew for each line, because its letter holds the whole
  // text before the number. The title lines use kFixedWord, so their value of 0 is only a
  // placeholder.
  fields_[kCycleDef].Configure({.order = 2, .letter = letter, .sign = mode, .decimals = decimals, .listingColumn = 8});
  fields_[kCycleDef].FormatValue(value);
  OutputBlock();
}

// Works out depth and feed by tool type, then writes the tool change call, the definition if
// needed, the tool call and the cycle. The cycle is only defined here; DrillAt runs it at the
// holes.
void ConversationalDrillPP::SelectTool(int station, int type, double size1, double size2, double, double) {
  bool tapping = false;
  switch (type) {
    case kHoleTool:
      // A through hole of 20 mm with a 118 degree point, a 10 mm plate and an overrun of 2 goes 10
      // * tan(31) + 2 + 10, about 18.01 deep.
      radius_ = size1 / 2;
      // A blind hole to its depth; a through hole to the drill's point
      // past the plate and the overrun.
      depth_ = size2 > 0 ? size2
                         : radius_ * std::tan(DegreesToRadians(90.0 - drillAngle_ / 2)) + overrun_ + Thickness();
      feed_ = FeedForDiameter(*this, size1);
      break;
    case kCSinkTool:
      radius_ = size1 / 2;
      depth_ = size2;
      feed_ = FeedForDiameter(*this, size1);
      break;
    case kTapTool:
      // The thread to the bore's depth, or through the plate and the
      // overrun.
      tapping = true;
      radius_ = size1 / 2;
      depth_ = size2 > 0 ? size2 : overrun_ + Thickness();
      // Needs a row for this very thread size, as feeds are not interpolated between taps.
      if (const std::optional<TapRow> row = TapRowForThread(*this, size1)) {
        feed_ = row->feed;
      } else {
        feed_ = 0;
      }
      break;
    case kMarkTool:
      // The tool is still defined with the marking drill's radius, since DefinedRadius works from
      // the type and not from radius_.
      radius_ = 0;
      depth_ = markingDepth_;
      feed_ = FeedForDiameter(*this, kMarkFeedDiameter);
      break;
    default:
      // Other tools keep the depth of the tool before them.
      radius_ = 0;
      feed_ = 0;
      break;
  }
  // Calls label 3 before the tool call, so the machine stands at the tool change position when the
  // new tool is asked for. The first tool gets this call as well.
  if (multiStation_) {
    fields_[kCallLabel].Forget();
    fields_[kCallLabel].FormatValue(kToolChangeLabel);
    OutputBlock();
  }
  DefineTool(station, DefinedRadius(type, size1));
  fields_[kToolCall].Forget();
  fields_[kToolCall].FormatValue(station);
  OutputBlock();
  if (tapping) {
    WriteCycleLine("CYCL DEF 2.0 TAPPING", kFixedWord, 0, 0);
    // Clearance and depth are kept as positive lengths and negated only here: a clearance of 5 is
    // written as -5.
    WriteCycleLine("CYCL DEF 2.1 SETUP ", kSignPlusOrMinus, -1, -setupClearance_);
    WriteCycleLine("CYCL DEF 2.2 DEPTH ", kSignPlusOrMinus, -1, -depth_);
    WriteCycleLine("CYCL DEF 2.3 DWELL ", kSignNone, -1, 0);
    WriteCycleLine("CYCL DEF 2.4 F", kSignNone, 0, feed_);
  } else {
    WriteCycleLine("CYCL DEF 1.0 PECKING", kFixedWord, 0, 0);
    WriteCycleLine("CYCL DEF 1.1 SETUP ", kSignPlusOrMinus, -1, -setupClearance_);
    WriteCycleLine("CYCL DEF 1.2 DEPTH ", kSignPlusOrMinus, -1, -depth_);
    // The peck equals the full depth, so the hole is drilled in one peck.
    WriteCycleLine("CYCL DEF 1.3 PECKG ", kSignPlusOrMinus, -1, -depth_);
    WriteCycleLine("CYCL DEF 1.4 DWELL ", kSignNone, -1, 0);
    WriteCycleLine("CYCL DEF 1.5 F", kSignNone, 0, feed_);
  }
  // Makes the next DrillAt treat its hole as the first of this tool.
  holeCount_ = 0;
}

// The first hole of a tool takes three blocks: the move, the call of label 1 that starts the
// spindle, and CYCL CALL. Each later hole takes one, a move ending in M99, which runs the defined
// cycle at the position reached.
void ConversationalDrillPP::DrillAt(double x, double y, int) {
  ++holeCount_;
  for (int f : {kMove, kRadiusCorrection, kRapid, kM}) fields_[f].Forget();
  // The first hole gives both coordinates in full, as a tool change may have moved the axes. Later
  // holes keep the remembered values, so an unchanged coordinate need not be repeated.
  if (holeCount_ == 1) {
    fields_[kX].Forget();
    fields_[kY].Forget();
  }
  fields_[kMove].FormatValue(0);
  fields_[kX].FormatValue(MachineX(x));
  fields_[kY].FormatValue(MachineY(y));
  fields_[kRadiusCorrection].SetText("0");
  fields_[kRapid].FormatValue(0);
  if (holeCount_ > 1) fields_[kM].FormatValue(99);
  OutputBlock();
  if (holeCount_ == 1) {
    fields_[kCallLabel].Forget();
    fields_[kCallLabel].FormatValue(kSpindleLabel);
    OutputBlock();
    fields_[kCycleCall].Forget();
    fields_[kCycleCall].FormatValue(0);
    OutputBlock();
  }
}

// Only retracts, through label 2. The travel to the change position belongs to the label 3 call in
// SelectTool.
void ConversationalDrillPP::ToolChange(int, int) {
  fields_[kCallLabel].Forget();
  fields_[kCallLabel].FormatValue(kRetractLabel);
  OutputBlock();
}

// Writes the last move and then the subroutines. M30 ends the main program ahead of them, so they
// run only through CALL LBL, and label 0 closes each one.
void ConversationalDrillPP::EndProgram() {
  auto label = [&](int number) {
    fields_[kLabel].Forget();
    fields_[kLabel].FormatValue(number);
    OutputBlock();
  };
  // A move with its radius correction and rapid feed written in full.
  auto moveWords = [&] {
    for (int f : {kMove, kRadiusCorrection, kRapid, kM}) fields_[f].Forget();
    fields_[kMove].FormatValue(0);
  };
  auto rapid = [&] {
    fields_[kRadiusCorrection].SetText("0");
    fields_[kRapid].FormatValue(0);
  };

  // Carries no Z word; label 2 is what takes Z to finalZ_.
  moveWords();
  fields_[kX].FormatValue(MachineX(finalX_));
  fields_[kY].FormatValue(MachineY(finalY_));
  rapid();
  fields_[kM].FormatValue(30);
  OutputBlock();

  label(kSpindleLabel);
  moveWords();
  // A subroutine runs from wherever it is called, not from the block written above it, so its Z
  // must not be left out as unchanged.
  fields_[kZ].Forget();
  fields_[kZ].FormatValue(0);
  rapid();
  fields_[kM].FormatValue(13);
  OutputBlock();
  label(0);

  label(kRetractLabel);
  fields_[kM].Forget();
  fields_[kM].FormatValue(9);
  OutputBlock();
  moveWords();
  fields_[kZ].Forget();
  // Settings hold the height as it is without reversal; with reverseZ set, 100 is written as
  // Z-100.
  fields_[kZ].FormatValue(reverseZ != 0 ? -finalZ_ : finalZ_);
  rapid();
  fields_[kM].FormatValue(5);
  OutputBlock();
  label(0);

  // The same test as in SelectTool, so label 3 exists exactly when it is called.
  if (multiStation_) {
    label(kToolChangeLabel);
    moveWords();
    // The tool change position is written in full, wherever the last move
    // left the axes.
    fields_[kX].Forget();
    fields_[kY].Forget();
    fields_[kZ].Forget();
    fields_[kX].FormatValue(MachineX(toolChangeX_));
    fields_[kY].FormatValue(MachineY(toolChangeY_));
    fields_[kZ].FormatValue(reverseZ != 0 ? -toolChangeZ_ : toolChangeZ_);
    rapid();
    OutputBlock();
    label(0);
  }

  // Repeats the program ID that StartBody wrote behind BEGIN PGM.
  fields_[kEndPgm].SetText(ProgID());
  OutputBlock();
}

// Every station gets the same text, and a null target is allowed.
void ConversationalDrillPP::GetStationText(int, std::string* text, int, int, int) {
  if (text != nullptr) *text = "Z";
}

}  // namespace korv
