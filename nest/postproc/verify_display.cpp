// The verify display: the tool path drawn over the nest while a tape is
// written, and the steps the user takes through it.
#include <cmath>

#include "common/model/element.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv {

namespace {

}  // namespace

// Without a verify stop no window is opened.
void NestPostProcessor::OpenVerifyDialog() {
  if (VerifyWaits()) ui_->OpenVerify(*this);
}

int NestPostProcessor::PumpMessages() { return ui_->PumpVerify(*this); }

// A result of 0 means the user cancelled. The exception then unwinds the whole run, so callers
// must not leave anything half changed that only a normal return would put right.
void NestPostProcessor::PumpOrAbandon() {
  if (PumpMessages() == 0) throw PostProcessAbort{};
}

// Expects current to have moved already and finds the start by going back: at (100, 50) with a
// step of (30, 0) the line begins at (70, 50).
void NestPostProcessor::DrawVerifyLine(double dx, double dy) {
  ui_->DrawPathLine(current - Point{dx, dy}, current, tool.process);
}

void NestPostProcessor::DrawVerifySegment(const Point& from, const Point& to) {
  ui_->DrawPathLine(from, to, tool.process != 0 || tool.lineMarking != 0 ? 1 : 0);
}

// As with the line, current is already the end point. The centre offset i, j counts from the
// start: at (10, 0) with dx 20 and i 10, the start is (-10, 0), the centre (0, 0) and the radius
// 10.
void NestPostProcessor::DrawVerifyArc(double dx, double dy, double i, double j, int direction) {
  const int cutting = tool.process != 0 || tool.lineMarking != 0 ? 1 : 0;
  Point start = current - Point{dx, dy};
  Point end = current;
  const Point centre = start + Point{i, j};
  const double radius = std::hypot(i, j);
  // Equal ends mean a full turn; as an arc they would not tell it from no movement.
  if (std::fabs(start.x - end.x) < kCoincidenceTolerance && std::fabs(start.y - end.y) < kCoincidenceTolerance) {
    ui_->DrawPathCircle(centre, radius, cutting);
    return;
  }
  // The display draws counter-clockwise.
  if (direction == -1) std::swap(start, end);
  ui_->DrawPathArc(centre, start, end, radius, cutting);
}

void NestPostProcessor::DrawVerifyPunch(const Point& point) { ui_->DrawPathPunch(point); }

void NestPostProcessor::DrawVerifyLoopLabel() { ui_->DrawPathText(current, "LOOP", 0); }

void NestPostProcessor::DrawVerifyElement(Element* entity, int pen, const Point& offset) {
  ui_->DrawNestEntity(entity, pen, offset);
}

}  // namespace korv
