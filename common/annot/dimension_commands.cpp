/*
 * Turns successive clicks into finished dimensions, with a preview while the text position is
 * still open. Each command is given a step number and returns the next one; what earlier steps
 * picked waits in one per-program state shared by the commands, so a step relies on the earlier
 * steps of the same command. The last step erases the preview, creates the element and draws it if
 * there is a sink.
 */
#include "common/annot/dimension_commands.h"

#include <cmath>

#include "common/annot/dimensions.h"
#include "common/geom/intersect.h"
#include "common/geom/predicates.h"
#include "common/program/program_state.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

namespace {

// What the commands keep between clicks.
struct DimensionCommandState {
  // For a linear dimension these are the two measured points; for an angle they are the picks
  // projected onto the two lines.
  Point first{};
  Point second{};
  Point vertex{};
  // Borrowed from the design between the picking and the placing click, then cleared.
  const Element* circle = nullptr;
  const Element* firstLine = nullptr;
  const Element* secondLine = nullptr;
};

DimensionCommandState& State() { return ProgramMember<DimensionCommandState>(); }

void ShowError(DesignDatabase& design, int id) {
  if (design.program != nullptr && design.program->status != nullptr) {
    design.program->status->ShowError(id);
  }
}

void Draw(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (dc != nullptr && element != nullptr) dc->DrawElement(design, *element, kPenByState);
}

// Shared body of the radius and diameter commands: step 0 picks the circle, any other step places
// the text.
int CircleCommand(int step, DrawSink* dc, DesignDatabase& design, const Point& point,
                  bool diameter) {
  FrameServices& frame = Frame();
  DimensionCommandState& s = State();
  if (step == 0) {
    const Element* circle = frame.FindElementAtPoint(design, point, kCircleKind, 0);
    if (circle == nullptr) {
      ShowError(design, kErrorNoElement);
      return 0;
    }
    s.circle = circle;
    Pixel centre = frame.WorldToScreen(circle->circle.centre);
    // The preview works in whole pixels: radius 10.3 at scale 2.5 is 25.75, rounded to 26.
    int radius = static_cast<int>(std::lround(circle->circle.radius * frame.Scale()));
    if (diameter) {
      frame.PreviewDiameterDimension(centre, radius);
    } else {
      frame.PreviewRadiusDimension(centre, radius);
    }
    return 1;
  }
  frame.EraseRubberBand();
  // A placing click with no picked circle creates nothing and starts the command again.
  if (s.circle == nullptr) return 0;
  Element* dim = diameter ? CreateDiameterDimension(design, s.circle, point)
                          : CreateRadiusDimension(design, s.circle, point);
  Draw(dc, design, dim);
  s.circle = nullptr;
  return 0;
}

}  // namespace

int DimensionLineCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                         const Point& point) {
  FrameServices& frame = Frame();
  DimensionCommandState& s = State();
  switch (step) {
    case 0:
      s.first = point;
      frame.BeginRubberBand(kBandLine, frame.WorldToScreen(point));
      return 1;
    case 1:
      // A second click on the first point would measure nothing, so the command stays at step 1
      // with its first point and rubber band kept.
      if (PointsCoincide(point, s.first, kCoincidenceTolerance) != 0) return 1;
      s.second = point;
      frame.EraseRubberBand();
      frame.PreviewLineDimension(frame.WorldToScreen(s.first), pixel);
      return 2;
    default: {
      frame.EraseRubberBand();
      Element* dim = CreateLineDimension(design, s.first, s.second, point);
      Draw(dc, design, dim);
      return 0;
    }
  }
}

int DimensionRadiusCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel&,
                           const Point& point) {
  return CircleCommand(step, dc, design, point, false);
}

int DimensionDiameterCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel&,
                             const Point& point) {
  return CircleCommand(step, dc, design, point, true);
}

int DimensionAngleCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel&,
                          const Point& point) {
  FrameServices& frame = Frame();
  DimensionCommandState& s = State();
  switch (step) {
    case 0: {
      const Element* line = frame.FindElementAtPoint(design, point, kLineKind, 0);
      if (line == nullptr) {
        ShowError(design, kErrorNoElement);
        return 0;
      }
      s.firstLine = line;
      s.first = point;
      // The projected pick records which side of the vertex was clicked, and with it which of the
      // angles between the lines is meant.
      ProjectPointOnElement(line, s.first, -1.0);
      return 1;
    }
    case 1: {
      const Element* line = frame.FindElementAtPoint(design, point, kLineKind, 1);
      if (line == nullptr) {
        ShowError(design, kErrorNoElement);
        // Staying at step 1 keeps the first line, so only the second has to be picked again.
        return 1;
      }
      if (s.firstLine == nullptr) return 0;
      Point vertex{};
      // Parallel lines have no vertex to measure around; the state is left untouched and another
      // second line can be picked.
      if (IntersectLineLine(s.firstLine->line, line->line, vertex) == kCrossNone) {
        ShowError(design, kErrorParallelAngle);
        return 1;
      }
      s.secondLine = line;
      s.vertex = vertex;
      s.second = point;
      ProjectPointOnElement(line, s.second, -1.0);
      // Gives the direction from the vertex to a pick: vertex (1,1) and pick (4,5) are 5 apart,
      // giving (0.6, 0.8). A pick on the vertex gives a zero vector instead of a division by zero.
      auto unit = [&](const Point& p) {
        double length = std::hypot(p.x - vertex.x, p.y - vertex.y);
        return length == 0.0 ? Point{0, 0}
                             : Point{(p.x - vertex.x) / length, (p.y - vertex.y) / length};
      };
      frame.PreviewAngleDimension(frame.WorldToScreen(vertex), unit(s.first), unit(s.second));
      return 2;
    }
    default: {
      frame.EraseRubberBand();
      Element* dim = CreateAngleDimension(design, s.first, s.second, point, s.vertex);
      Draw(dc, design, dim);
      return 0;
    }
  }
}

}  // namespace korv
