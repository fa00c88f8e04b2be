// The construction tools: trimming, lines, circles and single points.
#include <algorithm>
#include <cmath>

#include "common/frame/pick/pick.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/status_window.h"
#include "common/geom/circle_construct.h"
#include "common/geom/circle_touching.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/geom/trim.h"
#include "common/model/active_set.h"
#include "common/model/tolerances.h"
#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/message_ids.h"
#include "common/resource_ids/prompt_ids.h"
#include "common/view/view_mapping.h"
#include "design/shell/tool_click.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kErrorCantFindLine = 50020;
constexpr int kErrorSameCircleTwice = 50030;
constexpr int kErrorCircleInCircle = 50040;
constexpr int kErrorMustBeLine = 50060;
constexpr int kErrorConcentricTooBig = 50070;
constexpr int kErrorPointInsideCircle = 50680;

// Folds the stored direction into the range from 0 up to but not including 180 degrees, so a line
// gives the same angle whichever way it runs. A direction of -30 becomes 150, and 180 becomes 0.
// The upper test has to follow the lower one: adding 180 to a tiny negative angle can round to
// exactly 180.
double LineDirectionDegrees(const Element* line) {
  double angle = RadiansToDegrees(std::atan2(line->line.sin, line->line.cos));
  if (angle < 0) angle += 180.0;
  if (angle >= 180.0) angle -= 180.0;
  return angle;
}

// Takes two clicks for a segment or arc and three for an unbounded line or full circle. The first
// click keeps the element and the picked spot, moved onto that element, in the tool state, and the
// later steps work from those two values.
void TrimTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    Element* e = PickElement(c, 0);
    if (e == nullptr) return;
    Point p = c.point;
    ProjectPointOnElement(e, p, Tolerance());
    ClearActiveSet(c.dc.sink(), c.design);
    AddToActiveSet(c.dc.sink(), c.design, e, true);
    t.element1 = e;
    t.a = p;
    const PixelPoint px = WorldToScreen(p);
    BeginRubberBand(c.window, px.x, px.y, kFeedbackLine, 0);
    RestoreSnap(c);
    SetCommandStep(1);
    return;
  }
  Element* e = t.element1;
  if (CommandStep() == 1) {
    const bool segment = (e->kind == kLineKind && e->line.segment) || (e->kind == kCircleKind && e->circle.arc);
    if (segment) {
      // On a double click the picked spot itself becomes the cut, and the position of the second
      // click is ignored.
      const Point cut = c.doubleClick ? t.a : c.point;
      if (CutElementToPoint(e, t.a, cut)) {
        c.design.modified = 1;
        HideBand(c);
        InvalidateRect(c.window, nullptr, true);
        PickMode(c);
        Reset();
      } else {
        // This branch leaves the step at 1 with the element and picked spot still held, so the
        // next click tries another cut.
        ShowError(kErrorTrimToCentre);
      }
      return;
    }
    t.b = c.point;
    LineBand(c);
    SetCommandStep(2);
    return;
  }
  // Both differences must be below the tolerance for the points to count as the same, so two
  // points with equal x but clearly different y pass.
  if (std::fabs(c.point.x - t.b.x) < kCoincidenceTolerance && std::fabs(c.point.y - t.b.y) < kCoincidenceTolerance) {
    ShowError(kErrorSamePointTwice);
  } else {
    const int result = KeepElementBetween(e, c.point, t.a, t.b);
    if (result == 1) {
      c.design.modified = 1;
      InvalidateRect(c.window, nullptr, true);
    } else {
      ShowError(result == 0 ? kErrorTrimToCentre : kErrorSamePointTwice);
    }
  }
  // Success and failure both end the operation here, unlike a failed cut in step 1, which keeps
  // waiting for a point.
  PickMode(c);
  Reset();
}

// Works from a single click and keeps nothing in the tool state, so there is no step to advance or
// reset. The projected copy p goes to TrimElement, while c.point stays as it was.
void AutoTrimTool(Click& c) {
  Element* e = PickElement(c, 0);
  if (e == nullptr) return;
  Point p = c.point;
  ProjectPointOnElement(e, p, Tolerance());
  if (TrimElement(c.dc.sink(), c.design, e, p) == 0) {
    ShowError(kErrorOneIntersection);
  } else {
    c.design.modified = 1;
    InvalidateRect(c.window, nullptr, true);
  }
}

// Draws a chain: after each line the step stays at 1 and the end becomes the next start, so clicks
// at A, B and C give the lines AB and BC. Only a line that can't be made ends the chain from
// within.
void LinePointPointTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.a = c.point;
    LineBand(c);
    Marker(c, c.point);
    SetCommandStep(1);
    return;
  }
  Point b = c.point;
  // From here on b, not c.point, is the end: it finishes this line, starts the next one and places
  // the marker. Using the raw click for any of these would break the join between chained lines
  // when the constraint moves the point.
  OrthoConstrainPoint(b, t.a);
  // The band ends where the pointer last was, which a typed point need not
  // be: it comes off before the line is drawn and starts again at its end.
  HideBand(c);
  Element* line = CreateLineTwoPoints(c.design, t.a, b, LineSegment());
  if (line != nullptr) {
    Draw(c, line);
    c.design.modified = 1;
    t.a = b;
    const PixelPoint px = WorldToScreen(b);
    BeginRubberBand(c.window, px.x, px.y, kFeedbackLine, 0);
  } else {
    ShowError(kErrorNotPossible);
    HideBand(c);
    Reset();
  }
  Marker(c, b);
}

// The first click picks the line. The second supplies a point that is passed on together with the
// typed distance, so t.a must be set before the line is made.
void ParallelTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.element1 = PickElement(c, kLineKind);
    if (t.element1 != nullptr) SetCommandStep(1);
    return;
  }
  t.a = c.point;
  ShowPrompt(kPromptParallelDistance);
  double distance = 0;
  // Any non-zero answer is accepted here, negative ones included; only zero means that no line is
  // made.
  if (AskValue(c, kCommandParallelLine, &distance) != 0)
    Made(c, CreateParallelLine(c.design, t.element1, &t.a, distance));
  Reset();
}

// Serves both angle commands. The angle is either used as typed, which finishes the tool on the
// first click, or measured from an existing line, which needs a second click at step 2. Only the
// circle command fills t.element1, and only its constructor reads it.
void AngleLineTool(Click& c, int command) {
  ToolState& t = Tool();
  auto make = [&](double angle) {
    return command == kCommandLinePointAngle ? CreateLinePointAngle(c.design, t.a, angle)
                           : CreateLineCircleAngle(c.design, t.element1, t.a, angle);
  };
  if (CommandStep() == 0) {
    if (command == kCommandLineCircleAngle) {
      t.element1 = PickElement(c, kCircleKind);
      if (t.element1 == nullptr) return;
    }
    t.a = c.point;
    // The prompt number is derived from the command number by adding 10, so renumbering either
    // command or its prompt alone would show the wrong text.
    ShowPrompt(static_cast<unsigned>(command + 10));
    Marker(c, c.point);
    double angle = 0;
    const int answer = AskValue(c, command, &angle);
    t.typedValue = angle;
    if (answer > 0) {
      Made(c, make(angle));
      Reset();
    } else if (answer < 0) {
      // A negative answer asks for a reference line. The typed angle already waits in
      // t.typedValue, because the local variable is gone by the next click.
      PickMode(c);
      SetCommandStep(2);
    } else {
      Reset();
    }
    return;
  }
  Point p = c.point;
  Element* line = FindElementAtPoint(c.design, p, Tolerance(), 0, kLineKind, 0);
  if (line == nullptr) {
    ShowError(kErrorCantFindLine);
    return;
  }
  // The typed angle is added to the direction of the picked line: 30 typed against a line at 45
  // gives 75. The new line still starts from t.a of the first click; this click only chooses the
  // reference.
  Made(c, make(t.typedValue + LineDirectionDegrees(line)));
  RestoreSnap(c);
  Reset();
}

// Each circle is kept with the spot where it was clicked, and both spots go to the constructor.
// The refusals at the second pick return with the step still at 1 and the band showing, so another
// second circle can be chosen.
void CircleCircleLineTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.element1 = PickElement(c, kCircleKind, 0);
    if (t.element1 == nullptr) return;
    t.a = c.point;
    LineBand(c);
    SetCommandStep(1);
    return;
  }
  Element* second = PickElement(c, kCircleKind, 1);
  if (second == nullptr) return;
  if (second == t.element1) {
    ShowError(kErrorSameCircleTwice);
    return;
  }
  const CircleData& c1 = t.element1->circle;
  const CircleData& c2 = second->circle;
  const double d = std::hypot(c1.centre.x - c2.centre.x, c1.centre.y - c2.centre.y);
  // True when the smaller circle lies within the larger one, touching from inside included. With
  // radii 5 and 2, centres 3 apart are refused (3 + 2 = 5), while centres 4 apart pass. Equal
  // circles with a common centre are refused too.
  if (d + std::min(c1.radius, c2.radius) <= std::max(c1.radius, c2.radius)) {
    ShowError(kErrorCircleInCircle);
    return;
  }
  t.b = c.point;
  Element* line = CreateLineCircleCircle(c.design, t.element1, second, t.a, t.b, LineSegment());
  HideBand(c);
  if (Made(c, line)) {
    t.a = line->line.end;
    Marker(c, t.a);
  }
  Reset();
}

// The point comes first, then pick mode is turned on for the circle. A missed pick returns early
// and leaves the band and pick mode in place for another try.
void PointCircleLineTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.a = c.point;
    LineBand(c);
    PickMode(c);
    SetCommandStep(1);
    return;
  }
  Element* circle = PickElement(c, kCircleKind);
  if (circle == nullptr) return;
  t.b = c.point;
  // Snap and band are put back before the distance test, so the refusal and the normal ending both
  // leave them restored. A start point exactly on the circle is refused as well.
  RestoreSnap(c);
  HideBand(c);
  const CircleData& cd = circle->circle;
  if (std::hypot(t.a.x - cd.centre.x, t.a.y - cd.centre.y) <= cd.radius) {
    ShowError(kErrorPointInsideCircle);
    Reset();
    return;
  }
  Element* line = CreateLinePointCircle(c.design, t.a, circle, t.b, LineSegment());
  if (Made(c, line)) {
    t.a = line->line.end;
    Marker(c, t.a);
  }
  Reset();
}

void CentreRadiusTool(Click& c) {
  ToolState& t = Tool();
  t.a = c.point;
  ShowPrompt(kPromptCentreRadius);
  Marker(c, t.a);
  double radius = 0;
  if (AskCircleSize(c, &radius)) {
    if (Made(c, CreateCircle(c.design, t.a, radius))) Marker(c, t.a);
  }
  Reset();
}

// The first click fixes the centre and the second picks the element to touch, a line or a circle.
// The spot of the second click is passed along in t.b.
void CentreTangentTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.a = c.point;
    CircleBand(c);
    PickMode(c);
    Marker(c, t.a);
    SetCommandStep(1);
    return;
  }
  Element* e = PickElement(c, 0);
  if (e == nullptr) return;
  HideBand(c);
  t.b = c.point;
  RestoreSnap(c);
  // The points are read after this call, so the code depends on Reset leaving t.a and t.b as they
  // are.
  Reset();
  Element* circle = CreateCircleCentreTangent(c.design, e, t.a, t.b, ArcSegment());
  if (Made(c, circle)) {
    t.a = circle->circle.centre;
    Marker(c, t.a);
  }
}

// The radius is the distance between the two clicks: a centre at (0, 0) and an edge at (3, 4) give
// 5.
void CentreEdgeTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.a = c.point;
    CircleBand(c);
    Marker(c, t.a);
    SetCommandStep(1);
    return;
  }
  HideBand(c);
  t.b = c.point;
  Element* circle = CreateCircle(c.design, t.a, std::hypot(t.b.x - t.a.x, t.b.y - t.a.y));
  if (Made(c, circle)) t.a = circle->circle.centre;
  Marker(c, t.b);
  Reset();
}

bool BothCircles(const Element* a, const Element* b) {
  return a != nullptr && b != nullptr && a->kind == kCircleKind && b->kind == kCircleKind;
}

// Two picks and a size normally finish the tool. If the constructor reports status 1 instead of a
// circle, the tool moves to step 3 and uses one more click to settle which circle is meant.
void TanTanRadiusTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.element1 = PickElement(c, 0, 0);
    if (t.element1 == nullptr) return;
    t.a = c.point;
    SetCommandStep(1);
    return;
  }
  if (CommandStep() == 1) {
    t.element2 = PickElement(c, 0, 1);
    if (t.element2 == nullptr) return;
    t.b = c.point;
    ShowPrompt(kPromptTanTanRadius);
    double radius = 0;
    if (!AskCircleSize(c, &radius)) {
      Reset();
      return;
    }
    std::int32_t status = 0;
    // Each element must travel with its own click: element2 with t.b and element1 with t.a.
    // Swapping one pair without the other would match a click to the wrong element.
    Element* circle =
        BothCircles(t.element1, t.element2)
            ? CreateCircleTouchingTwoCircles(c.design, t.element2->circle, t.element1->circle, t.b, t.a, nullptr,
                                             radius, &status, ArcSegment())
            : CreateCircleTanTanRadius(c.design, t.element2, t.element1, t.b, t.a, radius, &status, ArcSegment());
    if (circle != nullptr) {
      Made(c, circle);
      t.a = circle->circle.centre;
      Marker(c, t.a);
      Reset();
    } else if (status == 1) {
      SetCommandStep(3);
      ShowPrompt(kPromptTanTanSide);
    } else {
      ShowError(kErrorNotPossible);
      Reset();
    }
    return;
  }
  // The size typed at the previous click was a local variable, so it's taken from the tool state
  // here. The click is now passed where the first attempt passed null.
  Element* circle = CreateCircleTouchingTwoCircles(c.design, t.element2->circle, t.element1->circle, t.b, t.a,
                                                   &c.point, Tool().rememberedRadius, nullptr, ArcSegment());
  if (Made(c, circle)) {
    t.b = circle->circle.centre;
    Marker(c, t.b);
  }
  Reset();
}

void LineLineLineTool(Click& c) {
  ToolState& t = Tool();
  Point p = c.point;
  // The search accepts elements of any kind, so that hitting a circle can be told apart from
  // hitting nothing. Either error leaves the step alone, and the same pick can be repeated.
  Element* line = FindElementAtPoint(c.design, p, Tolerance(), 0, 0, CommandStep() == 0 ? 0 : 1);
  if (line == nullptr) {
    ShowError(kErrorNoElement);
    return;
  }
  if (line->kind != kLineKind) {
    ShowError(kErrorMustBeLine);
    return;
  }
  if (CommandStep() == 0) {
    t.element1 = line;
    t.a = c.point;
    SetCommandStep(1);
  } else if (CommandStep() == 1) {
    t.element2 = line;
    t.b = c.point;
    SetCommandStep(2);
  } else {
    Made(c, CreateCircleLineLineLine(c.design, t.element1, t.element2, line, t.a, t.b, c.point, ArcSegment()));
    Reset();
  }
}

// Both commands share the first two clicks and part at the third, where withRadius decides whether
// a size is also asked for.
void ThreePointTool(Click& c, bool withRadius) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.a = c.point;
    Marker(c, t.a);
    SetCommandStep(1);
    return;
  }
  if (CommandStep() == 1) {
    t.b = c.point;
    Marker(c, t.b);
    SetCommandStep(2);
    return;
  }
  if (!withRadius) {
    Marker(c, c.point);
    // As in CentreTangentTool, t.a and t.b are read after the reset and must survive it.
    Reset();
    Made(c, CreateCirclePointPointPoint(c.design, t.a, t.b, c.point, ArcSegment()));
    return;
  }
  ShowPrompt(kPromptPointPointRadius);
  double radius = 0;
  const bool ok = AskCircleSize(c, &radius);
  Reset();
  if (ok) Made(c, CreateCirclePointPointRadius(c.design, t.a, t.b, c.point, radius, ArcSegment()));
}

void ConcentricTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.element1 = PickElement(c, kCircleKind);
    if (t.element1 != nullptr) SetCommandStep(1);
    return;
  }
  t.a = c.point;
  ShowPrompt(kPromptConcentricDistance);
  // A distance that gives no circle shows the error and asks again, without a new click. The loop
  // ends when a circle is made or the answer is zero.
  for (;;) {
    double distance = 0;
    if (AskValue(c, kCommandCircleConcentric, &distance) == 0) break;
    Element* circle = CreateConcentricCircle(c.design, t.element1, &t.a, distance);
    if (circle != nullptr) {
      Made(c, circle);
      break;
    }
    ShowError(kErrorConcentricTooBig);
  }
  Reset();
}

// Pick mode stays on from the first click until the tool finishes, so each way out after a
// successful pick has to restore the snap, including the cancelled size.
void PointTanRadiusTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.a = c.point;
    PickMode(c);
    Marker(c, t.a);
    SetCommandStep(1);
    return;
  }
  if (CommandStep() == 1) {
    t.element1 = PickElement(c, 0);
    if (t.element1 == nullptr) return;
    t.b = c.point;
    ShowPrompt(kPromptPointTanRadius);
    double radius = 0;
    if (!AskCircleSize(c, &radius)) {
      RestoreSnap(c);
      Reset();
      return;
    }
    std::int32_t status = 0;
    // For a picked circle the point is turned into circle data, which lets the two-circle
    // constructor handle this case. For a line the point is passed directly.
    Element* circle =
        t.element1->kind == kCircleKind
            ? CreateCircleTouchingTwoCircles(c.design, PointCircle(t.a), t.element1->circle, t.a, t.b, nullptr,
                                             radius, &status, ArcSegment())
            : CreateCirclePointTanRadius(c.design, t.a, t.element1, t.b, radius, &status, ArcSegment());
    if (circle != nullptr) {
      Made(c, circle);
      t.a = circle->circle.centre;
      Marker(c, t.a);
    } else if (status == 1) {
      // Returns without restoring the snap or resetting, because the element, both points and the
      // step are needed by the click that chooses the side. The code after the step 1 block does
      // that clean-up.
      SetCommandStep(3);
      ShowPrompt(kPromptPointTanSide);
      return;
    } else {
      ShowError(kErrorNotPossible);
    }
    RestoreSnap(c);
    Reset();
    return;
  }
  Made(c, CreateCircleTouchingTwoCircles(c.design, PointCircle(t.a), t.element1->circle, t.a, t.b, &c.point,
                                          Tool().rememberedRadius, nullptr, ArcSegment()));
  RestoreSnap(c);
  Reset();
}

}  // namespace

// Returns true when the command belongs to this group, even if the click made nothing, and false
// without touching the click otherwise. A new tool needs a case here to be reached.
bool RunConstructionTool(Click& c, int command) {
  switch (command) {
    case kCommandTrimExtend: TrimTool(c); return true;
    case kCommandAutoTrim: AutoTrimTool(c); return true;
    case kCommandPointSingle:
      Made(c, CreatePoint(c.design, c.point));
      Marker(c, c.point);
      Reset();
      return true;
    case kCommandLinePointPoint: LinePointPointTool(c); return true;
    case kCommandParallelLine: ParallelTool(c); return true;
    case kCommandLinePointAngle: case kCommandLineCircleAngle: AngleLineTool(c, command); return true;
    case kCommandLineCircleCircle: CircleCircleLineTool(c); return true;
    case kCommandLinePointCircle: PointCircleLineTool(c); return true;
    case kCommandCircleCentreRadius: CentreRadiusTool(c); return true;
    case kCommandCircleCentreTangent: CentreTangentTool(c); return true;
    case kCommandCircleCentreEdge: CentreEdgeTool(c); return true;
    case kCommandCircleTanTanRadius: TanTanRadiusTool(c); return true;
    case kCommandCircleLineLineLine: LineLineLineTool(c); return true;
    case kCommandCirclePointPointPoint: ThreePointTool(c, false); return true;
    case kCommandCirclePointPointRadius: ThreePointTool(c, true); return true;
    case kCommandCircleConcentric: ConcentricTool(c); return true;
    case kCommandCirclePointTanRadius: PointTanRadiusTool(c); return true;
    default: return false;
  }
}

}  // namespace korv
