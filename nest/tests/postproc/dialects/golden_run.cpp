#include "nest/tests/postproc/dialects/golden_run.h"

#include <cmath>

namespace korv::testing {

void GoldenRun::Record(bool arc, const Point& end, const Point& centre, int direction) {
  const bool moved = std::fabs(end.x - at_.x) >= 0.0005 || std::fabs(end.y - at_.y) >= 0.0005;
  if (moved || arc) path_.push_back({arc, end, centre, direction, cutting_, cutting_ ? kerf_ : 0});
  at_ = end;
}

void GoldenRun::EndOperation() {
  pp_.EndOperation();
  cutting_ = false;
}

void GoldenRun::BeginCut(int kerf) {
  pp_.BeginCut(static_cast<signed char>(kerf));
  cutting_ = true;
  kerf_ = kerf;
}

void GoldenRun::MoveTo(double x, double y) {
  pp_.MoveTo(x, y);
  Record(false, {x + offset_.x, y + offset_.y}, {}, 0);
}

void GoldenRun::MoveBy(double dx, double dy) {
  pp_.MoveBy(dx, dy);
  Record(false, {at_.x + dx, at_.y + dy}, {}, 0);
}

void GoldenRun::ArcMoveTo(double x, double y, double cx, double cy, int direction) {
  pp_.ArcMoveTo(x, y, cx, cy, direction);
  Record(true, {x + offset_.x, y + offset_.y}, {cx + offset_.x, cy + offset_.y}, direction);
}

void GoldenRun::ArcMoveBy(double dx, double dy, double cdx, double cdy, int direction) {
  const Point start = at_;
  pp_.ArcMoveBy(dx, dy, cdx, cdy, direction);
  Record(true, {start.x + dx, start.y + dy}, {start.x + cdx, start.y + cdy}, direction);
}

// The height hold of a profile element, as the cut sequence asks for it.
void GoldenRun::Hold(int on) {
  if (pp_.settings.heightControlFreeze != 0) pp_.SetPlasmaHold(on);
}

void GoldenRun::CutPart(const Point& at, bool first) {
  // The hole: pierce, quarter-arc lead onto the circle, the whole circle.
  EndOperation();
  MoveTo(at.x + 60, at.y + 40);
  if (first && pp_.IsLoopActive() != 0) {
    pp_.loopOffset = {60, 40};
    pp_.GuardedBeginLoop();
  }
  BeginCut(1);
  ArcMoveBy(10, 10, 0, 10, 1);
  Hold(0);
  if (pp_.settings.arcSplitting != 0) ArcMoveTo(at.x + 30, at.y + 50, at.x + 50, at.y + 50, 1);
  ArcMoveTo(at.x + 70, at.y + 50, at.x + 50, at.y + 50, 1);
  EndOperation();

  // The square: pierce outside, line lead onto its left side, once round
  // counter-clockwise back to the entry point; the top held.
  MoveTo(at.x - 10, at.y + 50);
  BeginCut(-1);
  MoveBy(10, 0);
  const int holds[] = {0, 0, 0, 1, 0};
  const Point corners[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}};
  for (int i = 0; i < 5; ++i) {
    Hold(holds[i]);
    MoveTo(at.x + corners[i].x, at.y + corners[i].y);
  }
  EndOperation();
}

void GoldenRun::CutGroup(const Point& at) {
  pp_.SetInstanceOffset(at.x, at.y);
  offset_ = at;
  EndOperation();
  MoveTo(0, 0);
  BeginCut(0);
  MoveBy(50, 0);
  ArcMoveBy(50, 0, 25, 0, -1);
  EndOperation();
  MoveBy(0, 50);
  BeginCut(-1);
  MoveBy(-100, 0);
  pp_.SetInstanceOffset(0, 0);
  offset_ = {0, 0};
}

// "!AB" of height 12 at angle 0 at (400, 300), written by the control.
void GoldenRun::MarkText() {
  EndOperation();
  MoveTo(400, 300 - 12 * 5.0 / 6);
  pp_.GuardedReleaseHeight();
  pp_.BeginLineMarking();
  pp_.WriteTextMarkSize(12 * 2.0 / 3);
  pp_.WriteTextMarkAngle(0);
  pp_.WriteTextMarkBracket(1);
  pp_.WriteTapeLine(" AB", 1);
  pp_.WriteTextMarkBracket(0);
  EndOperation();
  pp_.GuardedLineOffset(0);
}

void GoldenRun::Pass(const GoldenOptions& options) {
  EndOperation();
  MoveTo(kOrigin.x, kOrigin.y);  // the start marker
  if (options.gridParts > 0) {
    for (int n = 0; n < options.gridParts; ++n) {
      const Point at{100 + (n % 20) * 140.033, 100 + (n / 20) * 140.047};
      CutPart(at, n == 0);
    }
    return;
  }
  CutPart({100, 100}, true);
  if (options.looping) {
    // The last instance only closes the loop at its own pierce point.
    EndOperation();
    MoveTo(300 + pp_.loopOffset.x, 100 + pp_.loopOffset.y);
    pp_.GuardedEndLoop();
    return;
  }
  BeginCut(0);  // the feed move
  MoveTo(100, 260);
  EndOperation();
  MoveTo(400, 100);  // the stop marker
  pp_.GuardedProgramStop();
  if (options.text) MarkText();
  CutGroup({600, 100});
  EndOperation();
}

namespace {

Stroke Straight(const Point& a, const Point& b) { return {false, a, b, {}, 0}; }

// The part at `at`: its square and round hole, their leads, its steel.
void AddPart(NestCuts& nest, const Point& at) {
  auto p = [&at](double x, double y) { return Point{at.x + x, at.y + y}; };
  const Stroke hole{true, p(70, 50), p(70, 50), p(50, 50), 1};
  OracleProfile square{"the square at " + std::to_string(at.x), {}, 0};
  const Point corners[] = {p(0, 50), p(0, 0), p(100, 0), p(100, 100), p(0, 100)};
  for (int i = 0; i < 5; ++i) square.strokes.push_back(Straight(corners[i], corners[(i + 1) % 5]));
  nest.profiles.push_back({"the hole at " + std::to_string(at.x), {hole}, 0});
  nest.profiles.push_back(square);
  nest.allowed.push_back({true, p(60, 40), p(60, 40), p(60, 50), 1});
  nest.allowed.push_back(Straight(p(-10, 50), p(0, 50)));
  std::vector<Stroke> steel = square.strokes;
  steel.push_back(hole);
  nest.steel.push_back(steel);
}

}  // namespace

NestCuts GoldenRun::Nest(const GoldenOptions& options, double plateLength, double clampIncrement) {
  NestCuts nest;
  nest.plateX = plateLength;
  nest.plateY = 1500;
  nest.clampIncrement = clampIncrement;
  nest.origin = kOrigin;
  if (options.gridParts > 0) {
    for (int n = 0; n < options.gridParts; ++n) AddPart(nest, {100 + (n % 20) * 140.033, 100 + (n / 20) * 140.047});
    return nest;
  }
  AddPart(nest, {100, 100});
  // The looping tape's second part is the loop's repeat on the control.
  if (options.looping) return nest;
  nest.allowed.push_back(Straight({100, 150}, {100, 260}));
  nest.stops.push_back({400, 100});
  // The group: a line and a half circle, a rapid up, a line back.
  nest.profiles.push_back({"the group's first cut",
                           {Straight({600, 100}, {650, 100}), {true, {650, 100}, {700, 100}, {675, 100}, -1}},
                           0});
  nest.profiles.push_back({"the group's second cut", {Straight({700, 150}, {600, 150})}, 0});
  nest.steel.push_back({Straight({600, 100}, {700, 100}), Straight({700, 100}, {700, 150}),
                        Straight({700, 150}, {600, 150}), Straight({600, 150}, {600, 100})});
  return nest;
}

void GoldenRun::Run(const GoldenOptions& options) {
  pp_.startCorner = kStartUser;
  pp_.origin = pp_.current = pp_.lastLineTo = pp_.lastMoveEnd = kOrigin;
  pp_.outsideWindow = pp_.settings.plateClampIncX > 0 && pp_.IsInClampWindow(kOrigin.x) == 0 ? 1 : 0;
  pp_.options.looping = options.looping ? 1 : 0;
  pp_.tool.outputMode = kModeNone;
  at_ = kOrigin;
  pp_.StartProgram();
  do {
    Pass(options);
  } while (pp_.Reclamp() != 0);
  if (pp_.IsLoopActive() == 0) {
    pp_.FinishAtHome();
    cutting_ = false;
    if (pp_.settings.moveHome != 0) Record(false, pp_.origin, {}, 0);
  }
  pp_.WriteEndCode();
  pp_.EndProgram();
}

}  // namespace korv::testing
