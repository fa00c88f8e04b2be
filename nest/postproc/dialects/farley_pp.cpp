// FarleyPP: rapids numbered "N%dG00", cuts "G01", arcs "G02"/"G03"; words
// left out only where a coordinate does not change; the Burny family's
// marking codes.
#include <cmath>

#include "common/model/tolerances.h"
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/dialects/marking_codes.h"
#include "nest/postproc/dialects/word_address_pp.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

bool IsZero(double value) { return std::fabs(value) < kCoincidenceTolerance; }

}  // namespace

FarleyPP::FarleyPP(NestPostUi* ui, int cutMode) : WordAddressPP(ui, cutMode) {
  machineKind = kFarleyKind;
  PostProcSettings& s = settings;
  s.jobQName = "Farley";
  s.startCode = StartCodeForCutMode("G59P10333,(O@ProgID@,G71,G91G50X0Y0,G39AV0,F@FeedRate@", cutMode);
  s.endCode = "G39A0.,M02";
  tool.blockNumber = 10;
  headerMachineCode = 23;
  s.moveHome = 0;
  s.progIDLen = 8;
  s.progIDPad = 0;
  s.progIDNumeric = 1;
  loopingSupported = 0;
  s.lineOnCode = "M09";
  s.lineOffCode = "M10";
  s.lineOffsetOnCode = "G04X1.0";
  s.lineOffsetOffCode = "G04X1.0";
  s.plasmaOnCode = "M3,M77";
  s.plasmaOffCode = "M79M4";
}

void FarleyPP::StartProgram() { NestPostProcessor::StartProgram(); }

std::string FarleyPP::FarleyGWord() {
  switch (tool.outputMode) {
    case kModeTraverse:
      return FormatBlockNumber() + "G00";
    case kModeCutting:
    case kModeMarking:
      return "G01";
    default:
      AbandonUnknownCutMode();
  }
}

void FarleyPP::AbsoluteBlock(const Point& target) {
  // Measured from where the control stands, not from the shifted current
  // point: a reclamp moves the one and not the other.
  const double dx = target.x - (current.x - unsentReclamp_);
  const double dy = target.y - current.y;
  current = target;
  unsentReclamp_ = 0;
  if (IsZero(dx) && IsZero(dy)) return;
  // A word is left out only where its coordinate does not change: 0 is a
  // place on the plate like any other.
  std::string block = FarleyGWord();
  if (!IsZero(dx)) block += AddressWord('X', RoundCoordinate(target.x));
  if (!IsZero(dy)) block += AddressWord('Y', RoundCoordinate(target.y));
  WriteTapeLine(block, 1);
  DrawVerifyLine(dx, dy);
}

void FarleyPP::LineBlock(double dx, double dy) {
  if (IsZero(dx) && IsZero(dy)) return;
  std::string block = FarleyGWord();
  if (!IsZero(dx)) block += AddressWord('X', dx);
  if (!IsZero(dy)) block += AddressWord('Y', dy);
  WriteTapeLine(block, 1);
  DrawVerifyLine(dx, dy);
}

void FarleyPP::ArcBlock(double dx, double dy, double i, double j, int direction) {
  std::string block = FormatC("G0%d", direction < 0 ? 2 : 3);
  if (cutMode_ == kAbsoluteCutMode) {
    // The arc names its end: the control stands there after it.
    unsentReclamp_ = 0;
    const Point start{current.x - dx, current.y - dy};
    block += AddressWord('X', current.x) + AddressWord('Y', current.y) + AddressWord('I', start.x + i) +
             AddressWord('J', start.y + j);
  } else {
    if (!IsZero(dx)) block += AddressWord('X', dx);
    if (!IsZero(dy)) block += AddressWord('Y', dy);
    if (!IsZero(i)) block += AddressWord('I', i);
    if (!IsZero(j)) block += AddressWord('J', j);
  }
  WriteTapeLine(block, 1);
  DrawVerifyArc(dx, dy, i, j, direction);
}

std::string FarleyPP::KerfWord(int side) const { return side < 0 ? "G42H1" : side > 0 ? "G41H1" : "G40"; }

void FarleyPP::BeginLoop() { WriteLoopLabel(); }

void FarleyPP::EndLoop() { WriteLoopJump(); }

void FarleyPP::ProcessOn() {
  if (tool.process != 0) return;
  tool.process = 1;
  tool.plasmaHold = 0;
  if (settings.plasmaOverride != 0) {
    EmitCode(settings.plasmaOnCode);
  } else {
    WriteTapeLine("M77", 1);
  }
}

void FarleyPP::ProcessOff() {
  if (tool.process == 0) return;
  tool.process = 0;
  if (settings.plasmaOverride != 0) {
    EmitCode(settings.plasmaOffCode);
  } else {
    WriteTapeLine("M79", 1);
  }
}

int FarleyPP::Reclamp() {
  const int again = NestPostProcessor::Reclamp();
  if (again != 0) unsentReclamp_ += settings.plateClampIncX;
  return again;
}

void FarleyPP::LineOffset(int on) { SwitchLineOffset(*this, on); }

void FarleyPP::LineOn() { SwitchLineOn(*this); }

void FarleyPP::LineOff() { SwitchLineOff(*this); }

}  // namespace korv
