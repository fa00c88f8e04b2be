// The Burny family's blocks and codes.
#include "nest/postproc/dialects/burny_pp.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/model/tolerances.h"
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/dialects/marking_codes.h"
#include "platform/text/c_locale.h"
#include "platform/text/essi_codes.h"
#include "platform/text/whole_number.h"

namespace korv {

namespace {

// Sign and whole tenths of a millimetre; the sign comes from the whole
// number, so a rounded -0.0 is "+0".
std::string SignedTenths(long long tenths) { return FormatC("%c%lld", tenths < 0 ? '-' : '+', std::llabs(tenths)); }

double Sign(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}  // namespace

// Sets the family's defaults. The derived constructors run after this one and replace only what
// differs, so a change here also reaches them, for instance in the punch and line codes.
BurnyPP::BurnyPP(NestPostUi* ui) : NestPostProcessor(ui) {
  machineKind = kBurnyKind;
  PostProcSettings& s = settings;
  s.jobQName = "Burny";
  s.startCode = "P@ProgID@," + std::string(kEssiMetric);
  s.endCode = kEssiMachineEnd;
  headerMachineCode = 1;
  s.moveHome = 1;
  s.progIDLen = 8;
  s.progIDPad = 1;
  s.progIDNumeric = 1;
  loopingSupported = 1;
  s.plasmaOnCode = kEssiPlasmaOn;
  s.plasmaOffCode = kEssiPlasmaOff;
  s.lineOnCode = kEssiMarkOn;
  s.lineOffCode = kEssiMarkOff;
  s.lineOffsetOnCode = kEssiLineOffsetOn;
  s.lineOffsetOffCode = kEssiOffsetOff;
  s.punchOnCode = kEssiPunch;
  s.punchOffCode = kEssiPunchOff;
  s.punchOffsetOnCode = kEssiPunchOffsetOn;
  s.punchOffsetOffCode = kEssiOffsetOff;
}

NCE500PP::NCE500PP(NestPostUi* ui) : BurnyPP(ui) {
  machineKind = kNce500Kind;
  // CutProfile holds the plasma on the overrun only when this flag is set, together with the
  // height freeze setting and a plasma process.
  plasmaByMaterial = true;
  // ESAB controls: the DNC server serves them from this queue.
  settings.jobQName = "ESAB";
  settings.startCode = std::string(kEssiProgramStart) + ",@ProgID@," + std::string(kEssiTextEnd) + "," +
                       std::string(kEssiMetric);
  settings.endCode = kEssiProgramEnd;
  headerMachineCode = 4;
  settings.progIDLen = 9;
}

NCEBurnyPP::NCEBurnyPP(NestPostUi* ui) : NCE500PP(ui) {
  machineKind = kNceBurnyKind;
  // Undoes the flag set by the NCE500PP constructor, which has already run, and so keeps
  // CutProfile from asking for the plasma hold on the overrun.
  plasmaByMaterial = false;
  settings.jobQName = "ESAB";
  settings.startCode = "NONE";
  settings.endCode = kEssiMachineEnd;
  headerMachineCode = 34;
  settings.progIDLen = 9;
}

void BurnyPP::LoadSettings(int n) { LoadPostProcessorSettings(n); }

// Rounds to the nearest tenth, halves upwards: 0.25 gives 0.3 and -0.25 gives -0.2.
double BurnyPP::RoundCoordinate(double value) { return std::floor(value * 10 + 0.5) * 0.1; }

void BurnyPP::LineTo(double x, double y) {
  lastLineTo = {x, y};
  // The move is measured from the written position, not from the last exact target, so each block
  // makes up the rounding of the one before. From 0, a target of 0.14 writes 0.1; the next target
  // of 0.28 leaves 0.18 and writes 0.2, where rounding each step alone would give 0.1 twice.
  double dx = RoundCoordinate(x - current.x);
  double dy = RoundCoordinate(y - current.y);
  const double limit = settings.maxMove;
  auto write = [this](double sx, double sy) {
    current.x += sx;
    current.y += sy;
    LineBlock(sx, sy);
  };
  // The tolerance keeps a move of exactly MaxMove, slightly off in binary, in one block.
  auto exceeds = [limit](double v) { return std::fabs(v) > limit + kCoincidenceTolerance; };
  // A move no tape number holds abandons the run before it is cut into
  // MaxMove steps, which could never add up to it.
  TapeRounded(dx * 10);
  TapeRounded(dy * 10);
  if (!exceeds(dx) && !exceeds(dy)) {
    write(dx, dy);
    return;
  }
  // Equal steps of MaxMove along the longer axis; the rest in the last block.
  const bool alongX = std::fabs(dx) > std::fabs(dy);
  const double longer = alongX ? std::fabs(dx) : std::fabs(dy);
  // With a limit of 1000, a move of (2500, 500) steps by (1000, 200): two such blocks, then a rest
  // of (500, 100). The shorter axis is scaled by the same ratio to stay near the straight line,
  // and its rounding error ends up in the rest.
  const double stepX = alongX ? RoundCoordinate(Sign(dx) * limit) : RoundCoordinate(dx * limit / longer);
  const double stepY = alongX ? RoundCoordinate(dy * limit / longer) : RoundCoordinate(Sign(dy) * limit);
  // The count caps the loop at the whole steps plus one, three in that example, should rounded
  // steps fall short of the limit.
  for (long long guard = TruncatedSaturated<int>(longer / limit) + 1LL; guard > 0 && (exceeds(dx) || exceeds(dy));
       --guard) {
    write(stepX, stepY);
    // Rounding the rest again stops binary errors from building up over many steps.
    dx = RoundCoordinate(dx - stepX);
    dy = RoundCoordinate(dy - stepY);
  }
  write(dx, dy);
}

void BurnyPP::ArcTo(double endX, double endY, double centreX, double centreY, int direction) {
  const Point end{endX, endY};
  const Point centre{centreX, centreY};
  // The chords replace the arc block altogether, so neither the position nor lastLineTo is touched
  // here in that case.
  if (NeedsChords(end, centre) != 0) {
    EmitArcAsChords(end, centre, direction);
    return;
  }
  lastLineTo = end;
  // Rounded from the current position, which itself lies on the written
  // path: rounding never accumulates over a tape.
  const double dx = RoundCoordinate(endX - current.x);
  const double dy = RoundCoordinate(endY - current.y);
  // The centre is given relative to the arc's start, so it must be worked out before current moves
  // to the end.
  const double i = RoundCoordinate(centreX - current.x);
  const double j = RoundCoordinate(centreY - current.y);
  current.x += dx;
  current.y += dy;
  ArcBlock(dx, dy, i, j, direction);
}

void BurnyPP::LineBlock(double dx, double dy) {
  // A move without length writes no block; a move of (12.3, -4) is written as +123-40.
  if (std::fabs(dx) < kCoincidenceTolerance && std::fabs(dy) < kCoincidenceTolerance) return;
  WriteCode(SignedTenths(TapeRounded(dx * 10)) + SignedTenths(TapeRounded(dy * 10)));
  DrawVerifyLine(dx, dy);
}

void BurnyPP::ArcBlock(double dx, double dy, double i, double j, int direction) {
  // Unlike a line, an arc with no displacement is still written, since that is a whole circle: one
  // of radius 5 starting left of its centre gives +0+0+50+0 and then the direction sign.
  WriteCode(SignedTenths(TapeRounded(dx * 10)) + SignedTenths(TapeRounded(dy * 10)) + SignedTenths(TapeRounded(i * 10)) +
            SignedTenths(TapeRounded(j * 10)) + (direction < 0 ? "-" : "+"));
  DrawVerifyArc(dx, dy, i, j, direction);
}

void BurnyPP::KerfOff() {
  // The tool state remembers what was last written, so a repeated request adds no code to the
  // tape.
  if (tool.kerf == 0) return;
  tool.kerf = 0;
  WriteCode(kEssiKerfOff);
}

void BurnyPP::KerfLeft() {
  if (tool.kerf == 1) return;
  // A change of side passes through kerf off: from right to left, the off code comes before the
  // left code. From off, this call writes nothing.
  KerfOff();
  tool.kerf = 1;
  WriteCode(kEssiKerfLeft);
}

void BurnyPP::KerfRight() {
  if (tool.kerf == -1) return;
  KerfOff();
  tool.kerf = -1;
  WriteCode(kEssiKerfRight);
}

void BurnyPP::BeginLoop() { WriteCode(kEssiLoopStart); }

void BurnyPP::EndLoop() {
  WriteCode(kEssiLoopEnd);
  DrawVerifyLoopLabel();
}

// Looping needs both the job's option and a dialect that supports it.
int BurnyPP::IsLoopActive() { return options.looping != 0 && loopingSupported != 0 ? 1 : 0; }

bool BurnyPP::UsesPlasmaCodes() const { return settings.plasmaOverride != 0; }

// A plasma process is enough here to choose the plasma codes, even without the override.
bool NCE500PP::UsesPlasmaCodes() const { return settings.plasmaOverride != 0 || plasmaProcess != 0; }

// Returns to the base rule, so a plasma process alone keeps the plain cutting codes.
bool NCEBurnyPP::UsesPlasmaCodes() const { return settings.plasmaOverride != 0; }

void BurnyPP::ProcessOn() {
  if (tool.process != 0) return;
  tool.process = 1;
  // A new cut starts with no plasma hold recorded from the one before.
  tool.plasmaHold = 0;
  if (UsesPlasmaCodes()) {
    EmitCode(settings.plasmaOnCode);
  } else {
    WriteCode(kEssiCutOn);
  }
}

void BurnyPP::ProcessOff() {
  if (tool.process == 0) return;
  tool.process = 0;
  // The choice is made afresh here, so the settings behind UsesPlasmaCodes must not change while
  // the process is on, or the off code would not match the on code.
  if (UsesPlasmaCodes()) {
    EmitCode(settings.plasmaOffCode);
  } else {
    WriteCode(kEssiCutOff);
  }
}

void NCE500PP::FreezeHeightControl() {
  // Nonzero heightControl means frozen; the pair writes a code only when that state changes.
  if (tool.heightControl != 0) return;
  tool.heightControl = 1;
  // The control holds the torch's height while in rapid traverse.
  WriteCode(kEssiRapidOn);
}

void NCE500PP::ReleaseHeightControl() {
  if (tool.heightControl == 0) return;
  tool.heightControl = 0;
  WriteCode(kEssiRapidOff);
}

void BurnyPP::ProgramStop() { WriteCode(kEssiProgramStop); }

int BurnyPP::Reclamp() {
  const int again = NestPostProcessor::Reclamp();
  if (again != 0) {
    // The tool is made safe and the operator stops to move the plate.
    if (tool.process != 0) ProcessOff();
    KerfOff();
    // KerfOff clears only the written side; the requested side is kept separately and has to be
    // cleared as well.
    wanted.kerfSide = 0;
    // Dispatches to the dialect: NCE500PP and the class derived from it write the rapid code here
    // if the height is not already frozen.
    FreezeHeightControl();
    ProgramStop();
  }
  return again;
}

void BurnyPP::LineOffset(int on) { SwitchLineOffset(*this, on); }

void BurnyPP::LineOn() { SwitchLineOn(*this); }

void BurnyPP::LineOff() { SwitchLineOff(*this); }

void BurnyPP::Punch() {
  WriteCode(settings.punchOnCode);
  DrawVerifyPunch(current);
}

void BurnyPP::PunchOff() { WriteCode(settings.punchOffCode); }

}  // namespace korv
