// Straight and circular moves with the clamp window, relative lead moves,
// arcs split into chords, pre-piercing, the plate outline trace, the home
// move and the base reclamp.
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/geom/numeric.h"
#include "common/model/tolerances.h"
#include "nest/postproc/clamp_geometry.h"
#include "common/model/element.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv {

namespace {

}  // namespace

void NestPostProcessor::StartProgram() {
  WriteTapeHeader();
  EmitCode(settings.startCode);
  if (options.tracePlateOutline != 0) TracePlateOutline();
}

bool NestPostProcessor::LastClampPosition() const {
  return nest_ == nullptr || !(clampShift_ + settings.plateClampIncX < nest_->nest.size[0]);
}

ClampWindow NestPostProcessor::CurrentClampWindow() const {
  return ClampWindow{ClampLeft(), settings.plateClampIncX, LastClampPosition()};
}

int NestPostProcessor::IsInClampWindow(double x) const { return CurrentClampWindow().Contains(x) ? 1 : 0; }

void NestPostProcessor::MoveTo(double x, double y) {
  x += instanceOffset.x;
  y += instanceOffset.y;
  if (Reclamping()) {
    ClipStraightMove(x, y);
  } else {
    LineTo(x, y);
  }
  lastMoveEnd = {x, y};
}

bool NestPostProcessor::ToolWanted() const { return wanted.process != 0 || wanted.lineMarking != 0; }

void NestPostProcessor::ClipStraightMove(double x, double y) {
  const ClampWindow window = CurrentClampWindow();
  const Point target{x, y};
  if (leaveDeferred_) {
    // The cut stands on the right boundary with the tool still on. Heading
    // back into the window, it never left; any other way it leaves here.
    leaveDeferred_ = false;
    if (!(x <= lastMoveEnd.x - kCoincidenceTolerance)) {
      LeaveClampWindow();
      outsideWindow = 1;
    }
  }
  for (;;) {
    if (outsideWindow == 0) {
      if (window.Contains(x)) {
        LineTo(x, y);
        return;
      }
      const Point clip = window.ClipStraight(lastMoveEnd, target, false);
      if (ToolWanted()) LineTo(clip.x, clip.y);
      // A cut that ends on the clamp line ahead may turn straight back:
      // the next move tells whether it leaves, so a vertex on the line is
      // not pierced again.
      if (ToolWanted() && window.OnRightBoundary(x)) {
        leaveDeferred_ = true;
        return;
      }
      LeaveClampWindow();
      break;
    }
    if (window.Contains(x)) {
      // A cut that comes from the left only as far as the window's left
      // boundary touches it at one point: it enters only if it goes on
      // into the window from there.
      if (ToolWanted() && window.OnLeftBoundary(x) && lastMoveEnd.x <= window.Left() - kCoincidenceTolerance) break;
      const Point clip = window.ClipStraight(lastMoveEnd, target, true);
      LeaveClampWindow();
      FreezeHeightControl();
      if (ToolWanted()) LineTo(clip.x, clip.y);
      outsideWindow = 0;
      EnterClampWindow();
      LineTo(x, y);
      return;
    }
    if (!window.Crosses(lastMoveEnd.x, x)) break;
    const Point entry = window.ClipStraight(lastMoveEnd, target, true);
    LeaveClampWindow();
    FreezeHeightControl();
    LineTo(entry.x, entry.y);
    EnterClampWindow();
    lastMoveEnd = entry;
    outsideWindow = 0;
  }
  outsideWindow = 1;
}

void NestPostProcessor::FlushDeferredLeave() {
  if (!leaveDeferred_) return;
  leaveDeferred_ = false;
  LeaveClampWindow();
  outsideWindow = 1;
}

void NestPostProcessor::ArcMoveTo(double endX, double endY, double centreX, double centreY, int direction) {
  const Point end{endX + instanceOffset.x, endY + instanceOffset.y};
  const Point centre{centreX + instanceOffset.x, centreY + instanceOffset.y};
  if (Reclamping()) {
    ClipArcMove(end, centre, direction);
  } else {
    ArcTo(end.x, end.y, centre.x, centre.y, direction);
  }
  lastMoveEnd = end;
}

void NestPostProcessor::ClipArcMove(const Point& end, const Point& centre, int direction) {
  const ClampWindow window = CurrentClampWindow();
  // From a cut standing on the right boundary the arc goes on inside, or
  // leaves at its start.
  leaveDeferred_ = false;
  // Each turn enters or leaves once; an arc crosses the two boundaries at
  // most four times.
  for (int turn = 0; turn < 8; ++turn) {
    const ClampArc arc{lastMoveEnd, end, centre, direction};
    if (outsideWindow != 0) {
      if (ArcMinX(arc) > window.RightLimit() ||
          ArcMaxX(arc) < window.Left() + kCoincidenceTolerance) {
        return;
      }
      const std::optional<Point> entry = window.ClipArc(arc, true);
      if (!entry) return;
      LeaveClampWindow();
      FreezeHeightControl();
      LineTo(entry->x, entry->y);
      EnterClampWindow();
      lastMoveEnd = *entry;
      outsideWindow = 0;
      continue;
    }
    if (ArcMinX(arc) > window.Left() - kCoincidenceTolerance && ArcMaxX(arc) < window.Right() + kCoincidenceTolerance) {
      ArcTo(end.x, end.y, centre.x, centre.y, direction);
      return;
    }
    const std::optional<Point> exit = window.ClipArc(arc, false);
    if (!exit) {
      ArcTo(end.x, end.y, centre.x, centre.y, direction);
      return;
    }
    // An arc that leaves at its start cuts nothing here: an arc back to
    // its own start would be a whole circle on the control.
    const bool atStart = std::fabs(exit->x - lastMoveEnd.x) < kCoincidenceTolerance &&
                         std::fabs(exit->y - lastMoveEnd.y) < kCoincidenceTolerance;
    if (ToolWanted() && !atStart) ArcTo(exit->x, exit->y, centre.x, centre.y, direction);
    LeaveClampWindow();
    lastMoveEnd = *exit;
    outsideWindow = 1;
  }
}

void NestPostProcessor::MoveBy(double dx, double dy) {
  if (std::fabs(dx) < kCoincidenceTolerance && std::fabs(dy) < kCoincidenceTolerance) return;
  MoveTo(lastMoveEnd.x + dx - instanceOffset.x, lastMoveEnd.y + dy - instanceOffset.y);
}

void NestPostProcessor::ArcMoveBy(double dx, double dy, double centreDx, double centreDy, int direction) {
  if (std::fabs(dx) < kCoincidenceTolerance && std::fabs(dy) < kCoincidenceTolerance) return;
  const Point end{lastMoveEnd.x + dx, lastMoveEnd.y + dy};
  const Point centre{lastMoveEnd.x + centreDx, lastMoveEnd.y + centreDy};
  if (NeedsChords(end, centre) != 0) {
    // The chords are not clipped: a cut stopped on the boundary stops.
    FlushDeferredLeave();
    EmitArcAsChords(end, centre, direction);
    lastMoveEnd = end;
    return;
  }
  ArcMoveTo(end.x - instanceOffset.x, end.y - instanceOffset.y, centre.x - instanceOffset.x,
            centre.y - instanceOffset.y, direction);
}

int NestPostProcessor::NeedsChords(const Point& end, const Point& centre) const {
  return PointDistance(end, centre) > settings.maxRadius ? 1 : 0;
}

void NestPostProcessor::EmitArcAsChords(const Point& end, const Point& centre, int direction) {
  const Point start = lastLineTo;
  const double r = PointDistance(end, centre);
  double height = settings.chordHeight;
  // A chord height at or above the radius has no chord of that sagitta.
  if (height >= r) height = 0.25;
  const double cosine = r > 0 ? std::clamp((r - height) / r, -1.0, 1.0) : 1.0;
  const double step = 2 * std::acos(cosine);
  if (!(step > 0)) {
    LineTo(end.x, end.y);
    return;
  }
  const int sense = direction < 0 ? -1 : 1;
  const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
  const double a1 = std::atan2(end.y - centre.y, end.x - centre.x);
  double sweep = SweepAngle(a0, a1, sense);
  if (sweep == 0) sweep = TWO_PI;
  const int count = static_cast<int>(sweep / step);
  Point p = start;
  for (int i = 0; i < count; ++i) {
    Point next;
    RotatePointAbout(p, next, centre, sense * step);
    p = next;
    LineTo(p.x, p.y);
  }
  LineTo(end.x, end.y);
}

void NestPostProcessor::PierceAt(double x, double y) {
  const double r = settings.prePierceRadius;
  EndOperation();
  MoveTo(x + r, y);
  if (settings.lowPowerPrePierceCutting != 0) GuardedLowPowerCut();
  // Only -1 and 1 name a side: a larger setting is no side, whatever its
  // low byte says.
  const int kerf = settings.prePierceKerf;
  BeginCut(static_cast<signed char>(kerf == -1 || kerf == 1 ? kerf : 0));
  if (settings.arcSplitting != 0) ArcMoveTo(x - r, y, x, y, 1);
  ArcMoveTo(x + r, y, x, y, 1);
  EndOperation();
}

void NestPostProcessor::TracePlateOutline() {
  const double X = nest_->nest.size[0];
  const double Y = nest_->nest.size[1];
  const double ox = origin.x;
  const double oy = origin.y;
  EndOperation();
  const double distances[4] = {std::fabs(oy), std::fabs(X - ox), std::fabs(Y - oy), std::fabs(ox)};
  int edge = 0;
  for (int i = 1; i < 4; ++i) {
    if (distances[i] < distances[edge]) edge = i;
  }
  Point first[4] = {{ox, 0}, {X, oy}, {ox, Y}, {0, oy}};
  Point start = first[edge];
  if (ox < X && oy < 0) {
    edge = 0;
    start = {std::max(ox, 0.0), 0};
  } else if (oy < Y && ox > X) {
    edge = 1;
    start = {X, std::max(oy, 0.0)};
  } else if (ox > 0 && oy > Y) {
    edge = 2;
    start = {std::min(ox, X), Y};
  } else if (oy > 0 && ox < 0) {
    edge = 3;
    start = {0, std::min(oy, Y)};
  }
  const Point corners[4] = {{X, 0}, {X, Y}, {0, Y}, {0, 0}};
  MoveTo(start.x, start.y);
  for (int i = 0; i < 4; ++i) {
    MoveTo(corners[edge].x, corners[edge].y);
    edge = (edge + 1) % 4;
  }
  MoveTo(start.x, start.y);
  MoveTo(ox, oy);
  GuardedReleaseHeight();
  GuardedProgramStop();
}

void NestPostProcessor::FinishAtHome() {
  EndOperation();
  if (settings.moveHome != 0) MoveTo(origin.x, origin.y);
}

int NestPostProcessor::Reclamp() {
  FlushDeferredLeave();
  const double inc = settings.plateClampIncX;
  if (!(inc > 0) || LastClampPosition()) return 0;
  clampShift_ += inc;
  const Point from = current;
  origin.x += inc;
  current.x += inc;
  lastLineTo.x += inc;
  ui()->ShowReclampShift(from, current);
  return 1;
}

}  // namespace korv
