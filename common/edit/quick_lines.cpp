/*
 * Builds construction lines straight from mouse clicks and draws them on the given sink. Each
 * command receives its step and the clicked world point, and returns the step for the next click,
 * with 0 once it has finished. Only the rectangle needs two clicks, so its first corner stays in
 * program state between the calls. The profile element command creates nothing; it brings back the
 * line or circle that lies under the picked element.
 */
#include "common/edit/quick_lines.h"

#include <algorithm>

#include "common/geom/line_construct.h"
#include "common/model/active_point.h"
#include "common/program/program_state.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

namespace {

// Half the length of the stored points of a construction line; they only
// fix its direction.
constexpr double kConstructionHalfLength = 100.0;

// A null sink or a null line is passed over, so callers hand on the result of CreateLineTwoPoints
// unchecked.
void DrawLine(DrawSink* dc, DesignDatabase& design, Element* line) {
  if (dc != nullptr && line != nullptr) dc->DrawElement(design, *line, kPenByState);
}

// The clicked point becomes the middle of the stored pair: a click at x 30 stores x -70 and x 130,
// both at the clicked y.
Element* Horizontal(DrawSink* dc, DesignDatabase& design, const Point& p) {
  Element* line = CreateLineTwoPoints(design, {p.x - kConstructionHalfLength, p.y},
                                      {p.x + kConstructionHalfLength, p.y}, 0);
  DrawLine(dc, design, line);
  return line;
}

Element* Vertical(DrawSink* dc, DesignDatabase& design, const Point& p) {
  Element* line = CreateLineTwoPoints(design, {p.x, p.y - kConstructionHalfLength},
                                      {p.x, p.y + kConstructionHalfLength}, 0);
  DrawLine(dc, design, line);
  return line;
}

void RedrawMarker(DrawSink* dc, DesignDatabase& design) {
  if (design.marker != nullptr) DrawMarkerCircle(*design.marker, dc, true);
}

void MoveMarker(DrawSink* dc, DesignDatabase& design, const Point& p) {
  if (design.marker != nullptr) DrawActivePointMarker(*design.marker, dc, p);
}

// First corner in world coordinates, written at step 0 and read at step 1 of RectangleCommand.
struct RectangleState {
  Point first{};
};

RectangleState& Rectangle() { return ProgramMember<RectangleState>(); }

}  // namespace

int HorizontalLineCommand(int, DrawSink* dc, DesignDatabase& design, const Pixel&,
                          const Point& point) {
  Horizontal(dc, design, point);
  RedrawMarker(dc, design);
  return 0;
}

int VerticalLineCommand(int, DrawSink* dc, DesignDatabase& design, const Pixel&,
                        const Point& point) {
  Vertical(dc, design, point);
  RedrawMarker(dc, design);
  return 0;
}

int NormalLinePairCommand(int, DrawSink* dc, DesignDatabase& design, const Pixel&,
                          const Point& point) {
  Horizontal(dc, design, point);
  Vertical(dc, design, point);
  MoveMarker(dc, design, point);
  return 0;
}

// Step 0 keeps the corner and starts the band, step 1 erases the band before the sides are drawn,
// and other steps return 0 with nothing changed.
int RectangleCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                     const Point& point) {
  FrameServices& frame = Frame();
  if (step == 0) {
    Rectangle().first = point;
    frame.BeginRubberBand(kBandRectangle, pixel);
    MoveMarker(dc, design, point);
    return 1;
  }
  if (step != 1) return 0;
  frame.EraseRubberBand();
  const Point& a = Rectangle().first;
  // The corners may be clicked in any order: (50, 10) and (20, 40) give x 20 to 50 and y 10 to 40.
  double x0 = std::min(a.x, point.x);
  double x1 = std::max(a.x, point.x);
  double y0 = std::min(a.y, point.y);
  double y1 = std::max(a.y, point.y);
  // The first corner is repeated at the end, so that pairs i and i + 1 yield all four sides.
  const Point corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  for (int i = 0; i < 4; ++i) {
    DrawLine(dc, design, CreateLineTwoPoints(design, corners[i], corners[i + 1], 1));
  }
  MoveMarker(dc, design, point);
  return 0;
}

int LineFromProfileElementCommand(int, DrawSink* dc, DesignDatabase& design, const Pixel&,
                                  const Point& point) {
  Element* element = Frame().SnapToAnyProfile(design, point);
  // The kind is tested before pfElem is read. A miss or another kind leaves base null and ends in
  // the error message.
  Element* base = element != nullptr && IsProfileElementKind(element->kind) ? element->pfElem.base
                                                                            : nullptr;
  if (base == nullptr || (base->kind != kLineKind && base->kind != kCircleKind)) {
    if (design.program != nullptr && design.program->status != nullptr) {
      design.program->status->ShowError(kErrorNoElement);
    }
    return 0;
  }
  // The base element is already there, so it is only unhidden, and the field cleared next depends
  // on whether it is a line or a circle.
  base->hidden = 0;
  if (base->kind == kLineKind) {
    base->line.segment = 0;
  } else {
    base->circle.arc = 0;
  }
  design.modified = 1;
  DrawLine(dc, design, base);
  return 0;
}

}  // namespace korv
