// The Anilam, Cincinnati and Geka dialects: plain word-address blocks.
#include "design/drill/drill_drivers.h"
#include "design/drill/spaced_block_head.h"

#include "platform/text/c_locale.h"

namespace korv {

namespace {

// Field indexes shared by the word-address dialects.
using namespace spaced_head;
constexpr int kToolChangeM = 24;
constexpr int kM27 = 27;
constexpr int kM28 = 28;
constexpr int kM29 = 29;
constexpr int kEndM = 36;

// The tool stations of these machines are named after their cams.
void CamStationText(int station, std::string* text) {
  if (text != nullptr) *text = FormatC("Cam%d", station);
}

// The last block: no tool follows the last one, so its tool change (M6)
// is not wanted; then the end code.
void EndWithoutTrailingToolChange(NumberFormatField (&fields)[kFieldCount]) {
  if (fields[kToolChangeM].GetLastValue() == 6) fields[kToolChangeM].Forget();
  fields[kEndM].FormatValue(2);
}

}  // namespace

// --- Anilam ---------------------------------------------------------------

AnilamDrillPP::AnilamDrillPP(DrillPostEnvironment env) : DrillPostProcessor(std::move(env)) {
  queueName_ = "Anilam";
  useComponentName_ = 0;
  progIDNumeric_ = 1;
  progIDLen_ = 8;
  progIDPad_ = 1;
  ConfigureSpacedBlockHead(fields_);
  fields_[kToolChangeM].Configure({.order = 5, .letter = "M", .sign = kSignNone, .suffix = " ", .listingColumn = 25});
  fields_[kEndM].Configure({.order = 6, .letter = "M", .sign = kSignNone, .suffix = " ", .listingColumn = 28});
  fields_[kM27].Configure({.order = 7, .letter = "AUX", .sign = kSignNone, .suffix = " ", .listingColumn = 37});
}

void AnilamDrillPP::StartProgram() {
  blockNumber_ = 1;
  blockIncrement_ = 1;
  DrillPostProcessor::StartProgram();
}

void AnilamDrillPP::SelectTool(int, int, double, double, double, double) {
  if (fields_[kToolChangeM].IsChanged()) OutputBlock();
  fields_[kSecondBlockNumber].FormatValue(0);
}

void AnilamDrillPP::DrillAt(double x, double y, int) {
  fields_[kX].Forget();
  fields_[kY].Forget();
  fields_[kX].FormatValue(MachineX(x));
  fields_[kY].FormatValue(MachineY(y));
  fields_[kG].FormatValue(83);
  fields_[kM27].FormatValue(101);
  fields_[kToolChangeM].FormatValue(3);
  OutputBlock();
}

void AnilamDrillPP::ToolChange(int, int) {
  fields_[kG].FormatValue(80);
  fields_[kM27].FormatValue(100);
  fields_[kToolChangeM].FormatValue(6);
}

void AnilamDrillPP::EndProgram() {
  EndWithoutTrailingToolChange(fields_);
  OutputBlock();
}

void AnilamDrillPP::GetStationText(int station, std::string* text, int, int, int) { CamStationText(station, text); }

// --- Cincinnati -----------------------------------------------------------

CincinnatiDrillPP::CincinnatiDrillPP(DrillPostEnvironment env) : DrillPostProcessor(std::move(env)) {
  queueName_ = "Cincinnati";
  useComponentName_ = 0;
  progIDNumeric_ = 1;
  progIDLen_ = 8;
  progIDPad_ = 1;
  fields_[kBlockNumber].Configure({.order = 1, .letter = "N", .sign = kSignNone, .width = 3, .suffix = " "});
  fields_[kSecondBlockNumber].Configure({.order = 1, .letter = "H", .sign = kSignNone, .width = 3, .suffix = " "});
  fields_[kG].Configure({.order = 2, .letter = "G", .sign = kSignNone, .width = 2, .listingColumn = 6});
  fields_[kX].Configure({.order = 3, .letter = "X", .sign = kSignMinusOnly, .width = 5, .scale = 100.0,
      .listingColumn = 11});
  fields_[kY].Configure({.order = 4, .letter = "Y", .sign = kSignMinusOnly, .width = 5, .scale = 100.0,
      .listingColumn = 19});
  fields_[kToolChangeM].Configure({.order = 5, .letter = "M", .sign = kSignNone, .width = 2, .listingColumn = 27});
  fields_[kEndM].Configure({.order = 6, .letter = "M", .sign = kSignNone, .width = 2, .listingColumn = 32});
}

void CincinnatiDrillPP::StartProgram() {
  blockNumber_ = 1;
  blockIncrement_ = 1;
  DrillPostProcessor::StartProgram();
}

void CincinnatiDrillPP::SelectTool(int station, int, double, double, double, double) {
  if (fields_[kToolChangeM].IsChanged()) OutputBlock();
  fields_[kSecondBlockNumber].FormatValue(0);
  fields_[kToolChangeM].FormatValue(station + 50);
}

void CincinnatiDrillPP::StartHoleGroup(int, int) { fields_[kG].FormatValue(81); }

void CincinnatiDrillPP::DrillAt(double x, double y, int) {
  fields_[kX].Forget();
  fields_[kY].Forget();
  fields_[kX].FormatValue(MachineX(x));
  fields_[kY].FormatValue(MachineY(y));
  OutputBlock();
}

void CincinnatiDrillPP::ToolChange(int, int) {
  fields_[kG].FormatValue(80);
  fields_[kToolChangeM].FormatValue(6);
}

void CincinnatiDrillPP::EndProgram() {
  EndWithoutTrailingToolChange(fields_);
  OutputBlock();
}

void CincinnatiDrillPP::GetStationText(int station, std::string* text, int, int, int) { CamStationText(station, text); }

// --- Geka -----------------------------------------------------------------

GekaDrillPP::GekaDrillPP(DrillPostEnvironment env) : DrillPostProcessor(std::move(env)) {
  queueName_ = "Geka";
  useComponentName_ = 0;
  progIDNumeric_ = 1;
  progIDLen_ = 8;
  progIDPad_ = 1;
  ConfigureSpacedBlockHead(fields_);
  fields_[kToolChangeM].Configure({.order = 5, .letter = "M", .sign = kSignNone, .suffix = " ", .listingColumn = 25});
  fields_[kM27].Configure({.order = 7, .letter = "M", .sign = kSignNone, .suffix = " ", .listingColumn = 37});
  fields_[kM28].Configure({.order = 8, .letter = "M", .sign = kSignNone, .suffix = " ", .listingColumn = 42});
  fields_[kM29].Configure({.order = 9, .letter = "M", .sign = kSignNone, .suffix = " ", .listingColumn = 42});
}

void GekaDrillPP::StartProgram() {
  blockNumber_ = 1;
  blockIncrement_ = 1;
  DrillPostProcessor::StartProgram();
}

void GekaDrillPP::SelectTool(int, int, double, double, double, double) {
  if (fields_[kM27].IsChanged()) OutputBlock();
  fields_[kSecondBlockNumber].FormatValue(0);
}

void GekaDrillPP::DrillAt(double x, double y, int) {
  fields_[kX].Forget();
  fields_[kY].Forget();
  fields_[kX].FormatValue(MachineX(x));
  fields_[kY].FormatValue(MachineY(y));
  fields_[kG].FormatValue(0);
  if (fields_[kG].IsChanged()) {
    // The tool's first hole: position, then the start sequence.
    OutputBlock();
    fields_[kM27].Forget();
    fields_[kM28].Forget();
    fields_[kM29].Forget();
    fields_[kToolChangeM].Forget();
    fields_[kM27].FormatValue(98);
    OutputBlock();
    fields_[kM28].FormatValue(91);
    OutputBlock();
    fields_[kM29].FormatValue(8);
    OutputBlock();
    fields_[kToolChangeM].FormatValue(81);
  }
  OutputBlock();
}

void GekaDrillPP::ToolChange(int, int) {
  fields_[kM27].Forget();
  fields_[kG].Forget();
  fields_[kM27].FormatValue(98);
  OutputBlock();
  fields_[kM29].FormatValue(9);
  OutputBlock();
  fields_[kToolChangeM].FormatValue(80);
  OutputBlock();
  // M0 waits for the next tool.
  fields_[kM27].FormatValue(0);
}

void GekaDrillPP::EndProgram() {
  fields_[kM27].Forget();
  if (fields_[kToolChangeM].GetLastValue() == 80) fields_[kToolChangeM].Forget();
}

void GekaDrillPP::GetStationText(int station, std::string* text, int, int, int) { CamStationText(station, text); }

}  // namespace korv
