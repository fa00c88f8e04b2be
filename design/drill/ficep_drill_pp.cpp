// The two Ficep dialects: head grouping, reclamping and the station text
// they share, and the words each writes.
#include <cmath>

#include "common/model/tolerances.h"
#include "design/drill/drill_drivers.h"
#include "design/drill/drill_job.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"

namespace korv {

namespace {

constexpr int kHeadCount = 3;
const char* const kHeadLetters[kHeadCount] = {"D", "M", "S"};

constexpr double kHoleToolStation = 31;

bool Differs(double a, double b) { return std::fabs(a - b) >= kCoincidenceTolerance; }

// FicepDrillPP fields.
namespace line {
constexpr int kTS = 13;
constexpr int kX = 9;
constexpr int kTR = 10;
// First of three consecutive fields, one per head: 27, 28 and 29 are addressed as kDCD plus the
// head's index, so kPP cannot start below 30.
constexpr int kDCD = 27;
constexpr int kPP = 30;
constexpr int kRP = 31;
constexpr int kCR = 25;
}  // namespace line

// FicepPrfDrillPP fields.
namespace prf {
constexpr int kHeader = 24;
constexpr int kTS = 13;
constexpr int kHead = 27;
constexpr int kX = 9;
constexpr int kY = 10;
constexpr int kPP = 28;
constexpr int kRP = 29;
constexpr int kCR = 25;
}  // namespace prf

}  // namespace

FicepDrillBase::FicepDrillBase(DrillPostEnvironment env) : DrillPostProcessor(std::move(env)) {
  queueName_ = "Ficep";
  useComponentName_ = 0;
  progIDNumeric_ = 1;
  progIDLen_ = 8;
  progIDPad_ = 1;
}

void FicepDrillBase::ReadSettings(int n) {
  ReadDrillPPSettings(n);
  markingDrillSize_ = ReadSectionNumber("MarkingDrillSize", "22.0");
  reclampWithdraw_ = ReadSectionNumber("ReclampWithdraw", "20.0");
}

void FicepDrillBase::StartProgram() {
  blockNumber_ = 0;
  blockIncrement_ = 1;
  DrillPostProcessor::StartProgram();
  clampPosition_ = 0;
  toolType_ = -1;
  size1_ = size2_ = angle_ = corner_ = drillSize_ = 0;
  ResetDialect();
}

// Moves the clamp to position in whole steps and has the dialect write each one. From 0 to 1500 in
// steps of 500 gives three writes, at 500, 1000 and 1500; 1200 gives 2.4 steps, rounded to 2,
// which misses by 200 and fails the output. On failure clampPosition_ stays where it was.
void FicepDrillBase::StartClampRegion(double position, double step) {
  if (!Differs(clampPosition_, position)) return;
  // The plate moves in whole steps only: a position they do not reach would
  // drill every later hole in the wrong place.
  const double steps = step > 0 ? std::fabs(position - clampPosition_) / step : 0;
  const double whole = std::round(steps);
  if (step <= 0 || whole < 1 || !TruncatedIfFits<int>(whole) ||
      std::fabs(whole * step - std::fabs(position - clampPosition_)) >= kCoincidenceTolerance) {
    FailOutput(FormatC("The machine cannot reclamp to %.1f mm in steps of %.1f mm.", position, step));
    return;
  }
  for (int i = 0; i < static_cast<int>(whole); ++i) {
    // The position moves before the write because both dialects print clampPosition_ as the X of
    // the step.
    clampPosition_ += position > clampPosition_ ? step : -step;
    WriteReclampStep(step);
  }
  // Takes the exact target, so rounding left by the repeated additions does not carry into the
  // next region.
  clampPosition_ = position;
}

void FicepDrillBase::SelectTool(int, int type, double size1, double size2, double angle, double corner) {
  toolType_ = type;
  size1_ = size1;
  size2_ = size2;
  angle_ = angle;
  corner_ = corner;
  drillSize_ = type == kHoleTool ? size1 : markingDrillSize_;
}

// headPosition_ keeps its old values: it is read only for heads whose headUsed_ flag DrillAt has
// set again.
void FicepDrillBase::StartHoleGroup(int, int) {
  holeCount_ = 0;
  for (bool& used : headUsed_) used = false;
}

// Heads count from 1 and are stored from 0. A point with any other head number is not counted as a
// hole, yet it sets the group's position as long as no counted hole has come. The first counted
// hole then fixes that position for the rest of the group.
void FicepDrillBase::DrillAt(double x, double y, int head) {
  if (head < 1 || head > kHeadCount) {
    if (holeCount_ == 0) groupPosition_ = {x, y};
    return;
  }
  if (holeCount_ == 0) groupPosition_ = {x, y};
  ++holeCount_;
  headUsed_[head - 1] = true;
  headPosition_[head - 1] = {x, y};
}

int FicepDrillBase::UsedHeadCount() const {
  int n = 0;
  for (bool used : headUsed_) n += used ? 1 : 0;
  return n;
}

// Writes the distance between the first two used heads and the number of heads after the first. D
// at X 100 and M at X 180 give PP 80 and RP 1; a third head only raises RP to 2, and its own gap
// is not written. With one head or none, the Forget calls leave both words unwritten.
void FicepDrillBase::FormatHeadSpacing(int ppField, int rpField) {
  fields_[ppField].Forget();
  fields_[rpField].Forget();
  const int n = UsedHeadCount();
  if (n <= 1) return;
  int first = -1, second = -1;
  for (int h = 0; h < kHeadCount; ++h) {
    if (!headUsed_[h]) continue;
    if (first < 0) first = h;
    else if (second < 0) second = h;
  }
  fields_[ppField].FormatValue(std::fabs(headPosition_[second].x - headPosition_[first].x));
  fields_[rpField].FormatValue(n - 1);
}

void FicepDrillBase::GetStationText(int, std::string* text, int s1, int s2, int s3) {
  if (text == nullptr) return;
  text->clear();
  for (int spindle : {s1, s2, s3}) {
    if (spindle < 1 || spindle > kHeadCount) continue;
    if (!text->empty()) *text += "+";
    *text += kHeadLetters[spindle - 1];
  }
}

// --- line-oriented program ------------------------------------------------

FicepDrillPP::FicepDrillPP(DrillPostEnvironment env) : FicepDrillBase(std::move(env)) {
  defaultStartCode_ = "N:@ProgID@,G71,D: C:,P:P M:MAT LP@CmpX@,SA@CmpY@ TA@Thickness@,CA0 CB0";
  defaultEndCode_ = "TS0,X-450 M0,M30";
  fields_[line::kTS].Configure({.order = 3, .letter = "TS", .sign = kSignNone});
  fields_[line::kX].Configure({.order = 4, .letter = "X", .sign = kSignMinusOnly, .decimals = -2, .listingColumn = 32});
  fields_[line::kTR].Configure({.order = 5, .letter = " TR", .sign = kSignMinusOnly, .decimals = -2,
      .listingColumn = 42});
  fields_[line::kDCD].Configure({.order = 6, .letter = " DCD", .sign = kSignNone, .decimals = -2, .listingColumn = 8});
  fields_[line::kDCD + 1].Configure({.order = 7, .letter = " DCM", .sign = kSignNone, .decimals = -2,
      .listingColumn = 16});
  fields_[line::kDCD + 2].Configure({.order = 8, .letter = " DCS", .sign = kSignNone, .decimals = -2,
      .listingColumn = 24});
  fields_[line::kPP].Configure({.order = 9, .letter = " PP", .sign = kSignNone, .decimals = -2, .listingColumn = 52});
  fields_[line::kRP].Configure({.order = 10, .letter = " RP", .sign = kSignNone, .listingColumn = 62});
  fields_[line::kCR].Configure({.order = 11, .letter = "CR", .sign = kSignNone, .decimals = -2, .listingColumn = 72});
}

void FicepDrillPP::ResetDialect() {
  toolBlockDue_ = false;
  for (bool& h : previousHeads_) h = false;
}

// Writes three blocks per step: station 0, then the clamp position with the withdrawal, then the
// step length. Forgetting all four words first keeps values still waiting out of the TS block and
// gets each new one written even when it repeats the last.
void FicepDrillPP::WriteReclampStep(double step) {
  fields_[line::kX].Forget();
  fields_[line::kTR].Forget();
  fields_[line::kCR].Forget();
  fields_[line::kTS].Forget();
  fields_[line::kTS].FormatValue(0);
  OutputBlock();
  fields_[line::kX].FormatValue(clampPosition_);
  fields_[line::kTR].FormatValue(reclampWithdraw_);
  OutputBlock();
  fields_[line::kCR].FormatValue(step);
  OutputBlock();
  // The station word now says 0, so the next group has to name its tool again even if the tool is
  // the same.
  toolBlockDue_ = true;
}

// Compares with the stored tool before the base class overwrites it. The block itself waits for
// EndHoleGroup, because only then are the heads that drill known.
void FicepDrillPP::SelectTool(int station, int type, double size1, double size2, double angle, double corner) {
  if (type != toolType_ || Differs(size1, size1_) || Differs(size2, size2_) || Differs(angle, angle_) ||
      Differs(corner, corner_)) {
    toolBlockDue_ = true;
  }
  FicepDrillBase::SelectTool(station, type, size1, size2, angle, corner);
}

void FicepDrillPP::EndHoleGroup(int, int) {
  bool sameHeads = true;
  for (int h = 0; h < kHeadCount; ++h) sameHeads = sameHeads && previousHeads_[h] == headUsed_[h];
  // Sizes are written per head, so going from D to D and M with the same tool still needs a new
  // tool block.
  if (!sameHeads) toolBlockDue_ = true;
  for (int h = 0; h < kHeadCount; ++h) previousHeads_[h] = headUsed_[h];

  if (toolBlockDue_) {
    toolBlockDue_ = false;
    fields_[line::kTS].Forget();
    // All three sizes are forgotten and only the used heads get a value: a 22 mm drill on D and S
    // gives TS31, DCD22 and DCS22, with no DCM word.
    for (int h = 0; h < kHeadCount; ++h) fields_[line::kDCD + h].Forget();
    fields_[line::kTS].FormatValue(toolType_ == kHoleTool ? kHoleToolStation : 39);
    for (int h = 0; h < kHeadCount; ++h) {
      if (headUsed_[h]) fields_[line::kDCD + h].FormatValue(drillSize_);
    }
    OutputBlock();
  }
  FormatHeadSpacing(line::kPP, line::kRP);
  fields_[line::kX].Forget();
  fields_[line::kTR].Forget();
  fields_[line::kX].FormatValue(MachineX(groupPosition_.x));
  fields_[line::kTR].FormatValue(MachineY(groupPosition_.y));
  OutputBlock();
}

// --- sectioned file -------------------------------------------------------

FicepPrfDrillPP::FicepPrfDrillPP(DrillPostEnvironment env) : FicepDrillBase(std::move(env)) {
  defaultStartCode_ =
      ",[[PRF]],[PRF] CP:P P:PLATE,,[[MAT]],[MAT] M:MAT DES:STEEL WS7.860,,[[PCS]],[HEAD],N:@ProgID@,"
      "M:MAT CP:P P:PLATE,LP@CmpX@ SA@CmpY@ TA@Thickness@,QI1 SCA101";
  defaultEndCode_ = "[MISC] X@HalfCmpX@ Y@CmpY@ M0";
  fields_[prf::kHeader].Configure({.order = 2, .letter = "[SHF]", .sign = kFixedWord, .width = 0, .suffix = " "});
  fields_[prf::kTS].Configure({.order = 3, .letter = "TS", .sign = kSignNone, .suffix = " ", .listingColumn = 6});
  fields_[prf::kHead].Configure({.order = 4, .letter = "DC", .sign = kSignNone, .decimals = -2, .suffix = " ",
      .listingColumn = 11});
  fields_[prf::kX].Configure({.order = 5, .letter = "X", .sign = kSignMinusOnly, .decimals = -2, .listingColumn = 20});
  fields_[prf::kY].Configure({.order = 6, .letter = " Y", .sign = kSignMinusOnly, .decimals = -2, .listingColumn = 30});
  fields_[prf::kPP].Configure({.order = 7, .letter = " PP", .sign = kSignNone, .decimals = -2, .listingColumn = 40});
  fields_[prf::kRP].Configure({.order = 8, .letter = " RP", .sign = kSignNone, .suffix = " I1000 J0",
      .listingColumn = 50});
  fields_[prf::kCR].Configure({.order = 9, .letter = " CR", .sign = kSignNone, .decimals = -2, .listingColumn = 55});
}

namespace {

// Configure forgets the last value, so the 0 always counts as a change; being a fixed word, the
// field then writes the header alone and never the 0.
void SetHeader(NumberFormatField& field, const char* header) {
  field.Configure({.order = 2, .letter = header, .sign = kFixedWord, .width = 0, .suffix = " "});
  field.FormatValue(0);
}

}  // namespace

// One block per step. The header is written only on entering the section, so the steps of one
// reclamp share a single [SHF].
void FicepPrfDrillPP::WriteReclampStep(double step) {
  if (section_ != kShiftSection) {
    SetHeader(fields_[prf::kHeader], "[SHF]");
    section_ = kShiftSection;
  }
  fields_[prf::kX].Forget();
  fields_[prf::kY].Forget();
  fields_[prf::kCR].Forget();
  fields_[prf::kX].FormatValue(clampPosition_);
  fields_[prf::kY].FormatValue(reclampWithdraw_);
  fields_[prf::kCR].FormatValue(step);
  OutputBlock();
}

// A group of exactly one counted hole goes to [HOL], every other to [LIN]. Following groups of the
// same kind stay under the header already written; a reclamp in between sets the shift section, so
// the header is then written again.
void FicepPrfDrillPP::EndHoleGroup(int, int) {
  const Section section = holeCount_ == 1 ? kHoleSection : kLineSection;
  if (section != section_) {
    SetHeader(fields_[prf::kHeader], section == kHoleSection ? "[HOL]" : "[LIN]");
    section_ = section;
  }
  std::string word = "DC";
  for (int h = 0; h < kHeadCount; ++h) {
    if (headUsed_[h]) word += kHeadLetters[h];
  }
  fields_[prf::kTS].Forget();
  fields_[prf::kTS].FormatValue(toolType_ == kHoleTool ? kHoleToolStation : 37);
  // The letters of the used heads become part of the word itself, DCDS22 for D and S at 22 mm.
  // Reconfiguring also forgets the old value, so the size is written for every group.
  fields_[prf::kHead].Configure({.order = 4, .letter = word, .sign = kSignNone, .decimals = -2, .suffix = " ",
      .listingColumn = 11});
  fields_[prf::kHead].FormatValue(drillSize_);
  FormatHeadSpacing(prf::kPP, prf::kRP);
  fields_[prf::kX].Forget();
  fields_[prf::kY].Forget();
  fields_[prf::kX].FormatValue(MachineX(groupPosition_.x));
  fields_[prf::kY].FormatValue(MachineY(groupPosition_.y));
  OutputBlock();
}

}  // namespace korv
