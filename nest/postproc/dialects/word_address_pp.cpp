// The word-address family as NUM1060PP writes it: moves by cut mode, modal
// G words, the pierce sequence, kerf, stop and reclamp blocks.
#include "nest/postproc/dialects/word_address_pp.h"

#include <cmath>

#include "common/model/tolerances.h"
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/post_factory.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr std::size_t kLineLength = 79;

bool IsZero(double value) { return std::fabs(value) < kCoincidenceTolerance; }

}  // namespace

// A value after its address letter, with two decimals; a value that counts
// as zero is written as 0.00, never -0.00.
std::string AddressWord(char letter, double value) {
  return FormatC("%c%01.2f", letter, IsZero(value) ? 0.0 : value);
}

// The coordinate-mode word of a class's default start code follows the cut
// mode, so that a tape made with the defaults is right in either mode.
std::string StartCodeForCutMode(std::string code, int cutMode) {
  const char* from = cutMode == kIncrementalCutMode ? "G90" : "G91";
  const char* to = cutMode == kIncrementalCutMode ? "G91" : "G90";
  if (cutMode != kAbsoluteCutMode && cutMode != kIncrementalCutMode) return code;
  const std::size_t at = code.find(from);
  if (at != std::string::npos) code.replace(at, 3, to);
  return code;
}

WordAddressPP::WordAddressPP(NestPostUi* ui, int cutMode) : NestPostProcessor(ui), cutMode_(cutMode) {}

NUM1060PP::NUM1060PP(NestPostUi* ui, int cutMode) : WordAddressPP(ui, cutMode) {
  machineKind = kNum1060Kind;
  PostProcSettings& s = settings;
  s.jobQName = "NUM1060";
  s.startCode = StartCodeForCutMode("%@ProgID@,G71G90,F@FeedRate@", cutMode);
  s.endCode.clear();
  tool.blockNumber = 1;
  headerMachineCode = 23;
  s.moveHome = 1;
  s.progIDLen = 4;
  s.progIDPad = 0;
  s.progIDNumeric = 1;
  loopingSupported = 0;
  s.lineOnCode = "LineON";
  s.lineOffCode = "LineOFF";
  s.lineOffsetOnCode = "LineOffsetON";
  s.lineOffsetOffCode = "LineOffsetOFF";
}

void WordAddressPP::LoadSettings(int n) { LoadPostProcessorSettings(n); }

void WordAddressPP::AbandonUnknownCutMode() {
  ui()->ShowWarning(UnknownCutModeText(cutMode_));
  throw PostProcessAbort{};
}

double WordAddressPP::RoundCoordinate(double value) { return std::floor(value * 100 + 0.5) * 0.01; }

std::string WordAddressPP::TakeSuffix() {
  std::string suffix;
  suffix.swap(suffix_);
  return suffix;
}

void WordAddressPP::AppendToHeldLine(std::string_view text) {
  heldLine = CutText(heldLine + std::string(text), kLineLength);
}

std::string WordAddressPP::Dwell(double seconds) const { return FormatC("G4F%01.2f", seconds); }

void WordAddressPP::StartProgram() {
  WriteTapeHeader();
  EmitCode(settings.startCode);
  WriteBlock(FormatC("G92X%01.2fY%01.2f", origin.x, origin.y));
  if (options.tracePlateOutline != 0) TracePlateOutline();
}

std::string WordAddressPP::StraightGWord() {
  int g = 1;
  switch (tool.outputMode) {
    case kModeTraverse:
      // A rapid always says so.
      modal_ = 0;
      return "G0";
    case kModeCutting:
      g = tool.heightControl != 0 ? 0 : 1;
      break;
    case kModeMarking:
      g = 1;
      break;
    default:
      AbandonUnknownCutMode();
  }
  if (g == modal_) return {};
  modal_ = g;
  return FormatC("G%d", g);
}

void WordAddressPP::LineTo(double x, double y) {
  lastLineTo = {x, y};
  if (cutMode_ == kAbsoluteCutMode) {
    AbsoluteBlock({x, y});
  } else if (cutMode_ == kIncrementalCutMode) {
    const double dx = RoundCoordinate(x - current.x);
    const double dy = RoundCoordinate(y - current.y);
    current.x += dx;
    current.y += dy;
    LineBlock(dx, dy);
  } else {
    AbandonUnknownCutMode();
  }
}

void WordAddressPP::AbsoluteBlock(const Point& target) {
  const double dx = target.x - current.x;
  const double dy = target.y - current.y;
  if (IsZero(dx) && IsZero(dy)) {
    current = target;
    return;
  }
  std::string block = StraightGWord();
  const double shift = -ClampLeft();
  if (!IsZero(dx) || modal_ == 0) block += AddressWord('X', RoundCoordinate(target.x) + shift);
  if (!IsZero(dy) || modal_ == 0) block += AddressWord('Y', RoundCoordinate(target.y));
  block += TakeSuffix();
  current = target;
  WriteBlock(block);
  DrawVerifyLine(dx, dy);
}

void WordAddressPP::LineBlock(double dx, double dy) {
  if (IsZero(dx) && IsZero(dy)) return;
  std::string block = StraightGWord();
  if (!IsZero(dx) || modal_ == 0) block += AddressWord('X', dx);
  if (!IsZero(dy) || modal_ == 0) block += AddressWord('Y', dy);
  block += TakeSuffix();
  WriteBlock(block);
  DrawVerifyLine(dx, dy);
}

void WordAddressPP::ArcTo(double endX, double endY, double centreX, double centreY, int direction) {
  const Point end{endX, endY};
  const Point centre{centreX, centreY};
  if (NeedsChords(end, centre) != 0) {
    EmitArcAsChords(end, centre, direction);
    return;
  }
  if (cutMode_ != kAbsoluteCutMode && cutMode_ != kIncrementalCutMode) AbandonUnknownCutMode();
  lastLineTo = end;
  const double dx = RoundCoordinate(endX - current.x);
  const double dy = RoundCoordinate(endY - current.y);
  const double i = RoundCoordinate(centreX - current.x);
  const double j = RoundCoordinate(centreY - current.y);
  current.x += dx;
  current.y += dy;
  ArcBlock(dx, dy, i, j, direction);
}

void WordAddressPP::ArcBlock(double dx, double dy, double i, double j, int direction) {
  std::string block = FormatC("G%d", direction < 0 ? 2 : 3);
  // Any arc word makes the next straight block repeat its G word.
  modal_ = 2;
  if (cutMode_ == kAbsoluteCutMode) {
    const double shift = -ClampLeft();
    const Point start{current.x - dx, current.y - dy};
    block += AddressWord('X', current.x + shift) + AddressWord('Y', current.y) +
             AddressWord('I', start.x + i + shift) + AddressWord('J', start.y + j);
  } else {
    block += AddressWord('X', dx) + AddressWord('Y', dy) + AddressWord('I', i) + AddressWord('J', j);
  }
  block += TakeSuffix();
  WriteBlock(block);
  DrawVerifyArc(dx, dy, i, j, direction);
}

std::string WordAddressPP::KerfWord(int side) const { return side < 0 ? "G42" : side > 0 ? "G41" : "G40"; }

void WordAddressPP::KerfOff() {
  if (tool.kerf == 0) return;
  WriteBlock(KerfWord(0));
  tool.kerf = 0;
  modal_ = 40;
}

void WordAddressPP::KerfLeft() {
  if (tool.kerf == 1) return;
  KerfOff();
  WriteBlock(KerfWord(1));
  tool.kerf = 1;
  modal_ = 41;
}

void WordAddressPP::KerfRight() {
  if (tool.kerf == -1) return;
  KerfOff();
  WriteBlock(KerfWord(-1));
  tool.kerf = -1;
  modal_ = 42;
}

void WordAddressPP::BeginLoop() { loopLabel_ = tool.blockNumber++; }

void WordAddressPP::EndLoop() { DrawVerifyLoopLabel(); }

void WordAddressPP::WriteLoopLabel() {
  loopLabel_ = tool.blockNumber;
  WriteTapeLine(FormatBlockNumber(), 1);
}

void WordAddressPP::WriteLoopJump() {
  WriteTapeLine(FormatC("G54L-%d", loopLabel_), 1);
  DrawVerifyLoopLabel();
}

int WordAddressPP::IsLoopActive() { return options.looping != 0 && loopingSupported != 0 ? 1 : 0; }

std::string WordAddressPP::PierceDwell() const { return FormatC("%01.2f", pierceTime); }

void WordAddressPP::WritePrePierce() {
  if (!(settings.autoPrePierceThickness <= thickness)) return;
  WriteBlock("M17");
  WriteBlock("M70G4F" + PierceDwell());
  WriteBlock("M71");
  WriteBlock("M16");
  WriteBlock(Dwell(settings.heightOffDwell));
}

void WordAddressPP::ProcessOn() {
  if (tool.process != 0) return;
  tool.process = 1;
  tool.plasmaHold = 0;
  WritePrePierce();
  WriteBlock("M17");
  WriteBlock("M70G4F" + PierceDwell());
}

void WordAddressPP::ProcessOff() {
  if (tool.process != 0) {
    tool.process = 0;
    WriteBlock("M71");
    KerfOff();
    WriteBlock("M16");
    WriteBlock(Dwell(settings.heightOffDwell));
  }
  lowPowerPierceRequest_ = 0;
  lowPowerCutRequest_ = 0;
}

void WordAddressPP::ProgramStop() { WriteBlock("M0"); }

int WordAddressPP::Reclamp() {
  const int again = NestPostProcessor::Reclamp();
  if (again != 0) {
    ProcessOff();
    KerfOff();
    wanted.kerfSide = 0;
    WriteBlock(ReclampWord());
    modal_ = 4;
  }
  return again;
}

}  // namespace korv
