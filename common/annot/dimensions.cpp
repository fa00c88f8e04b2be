/*
 * Builds dimension elements and keeps value, direction and text box in step with the anchor. A
 * creator allocates the element, stores the measured geometry, arranges it around the anchor and
 * measures its text; Finish then links it into an open container and marks the design modified.
 * Moving a text repeats the arranging and measuring, while a style change needs only the measuring
 * that RefreshDimensions does. Text extents come from the frame services in pixels and are
 * converted to world units before they become boxes.
 */
#include "common/annot/dimensions.h"

#include <algorithm>
#include <cmath>

#include "common/annot_core/anchors.h"
#include "common/annot_core/frame_services.h"
#include "common/geom/numeric.h"
#include "common/model/containers.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr unsigned char kDegreeMark = 186;
constexpr unsigned char kDiameterMark = 216;

// A text size of 0 means none has been chosen yet, so it is set before anything is measured with
// it. With an open container the element is only allocated here and joins it in Finish; otherwise
// it goes into the design's list at once.
Element* NewDimension(DesignDatabase& design, int kind) {
  if (design.dimensionStyle.textSize == 0.0) InitDimensionTextSize(design);
  if (design.container != nullptr) return AllocateElement(design, kind);
  return AppendElement(design, kind);
}

// A complete dimension joins the current container.
Element* Finish(DesignDatabase& design, Element* dimension) {
  // Without a container NewDimension has already appended the element, so there is nothing left to
  // link.
  if (design.container != nullptr) AppendToContainer(design, dimension);
  design.modified = 1;
  return dimension;
}

// Measures the text exactly as DimensionValueText formats it, prefix or degree mark included. The
// result holds width in x and height in y; pixelWidth may be null when the caller does not keep
// the width.
Point TextSizeWorld(const DesignDatabase& design, double value, int kind, unsigned flags,
                    int* pixelWidth) {
  std::string text = DimensionValueText(design, value, kind);
  Pixel px = Frame().MeasureTextPixels(text, design.dimensionStyle.textSize, 0.0, flags);
  if (pixelWidth != nullptr) *pixelWidth = px.x;
  return {FramePixelsToWorld(px.x), FramePixelsToWorld(px.y)};
}

// The box of a text centred on the anchor along a direction, standing to its
// left.
void CentredBox(const Point& anchor, const Point& direction, const Point& size, double box[4]) {
  // The direction turned a quarter turn counter-clockwise: (1,0) gives (0,1), so the text of a
  // horizontal dimension stands above its anchor.
  Point normal{-direction.y, direction.x};
  double half = size.x / 2.0;
  Point corners[4] = {
      {anchor.x - direction.x * half, anchor.y - direction.y * half},
      {anchor.x + direction.x * half, anchor.y + direction.y * half},
      {anchor.x - direction.x * half + normal.x * size.y,
       anchor.y - direction.y * half + normal.y * size.y},
      {anchor.x + direction.x * half + normal.x * size.y,
       anchor.y + direction.y * half + normal.y * size.y},
  };
  // The box is kept as minimum x, minimum y, maximum x, maximum y, whatever the direction. Anchor
  // (10,5) and size (4,2) give 8, 5, 12, 7 along (1,0), and 8, 3, 10, 7 along (0,1). It must start
  // from a real corner, since starting from zero would stretch it to the origin.
  box[0] = box[2] = corners[0].x;
  box[1] = box[3] = corners[0].y;
  for (const Point& c : corners) {
    box[0] = std::min(box[0], c.x);
    box[1] = std::min(box[1], c.y);
    box[2] = std::max(box[2], c.x);
    box[3] = std::max(box[3], c.y);
  }
}

// Measures according to the ortho mode in force at the call, so moving a text under another mode
// can change its value. For points (0,0) and (3,4), mode 1 gives 3, mode 2 gives 4, mode 3 takes
// the larger, 4, and the default gives the true distance, 5.
void LineValueAndDirection(DimLineData& d) {
  double dx = d.firstPoint.x - d.secondPoint.x;
  double dy = d.firstPoint.y - d.secondPoint.y;
  switch (Frame().OrthoMode()) {
    case 1:
      d.value = std::fabs(dx);
      d.direction = {1, 0};
      break;
    case 2:
      d.value = std::fabs(dy);
      d.direction = {0, 1};
      break;
    case 3:
      // Equal distances count as vertical.
      if (std::fabs(dy) < std::fabs(dx)) {
        d.value = std::fabs(dx);
        d.direction = {1, 0};
      } else {
        d.value = std::fabs(dy);
        d.direction = {0, 1};
      }
      break;
    default: {
      d.value = PointDistance(d.firstPoint, d.secondPoint);
      double a = QuadrantAtan(dx, dy);
      d.direction = {std::cos(a), std::sin(a)};
      // A direction within tolerance of straight up or straight down is stored as exactly (0,1),
      // so vertical dimensions read the same way whichever point came first.
      if (std::fabs(d.direction.y - 1.0) < kCoincidenceTolerance ||
          std::fabs(d.direction.y + 1.0) < kCoincidenceTolerance) {
        d.direction = {0, 1};
      }
      break;
    }
  }
}

// Coinciding points give a zero vector rather than a division by zero.
Point UnitFrom(const Point& from, const Point& to) {
  double length = PointDistance(from, to);
  if (length == 0.0) return {0, 0};
  return {(to.x - from.x) / length, (to.y - from.y) / length};
}

// Needs vertex and anchor already stored. The anchor's distance from the vertex becomes the arc
// radius, and p1 and p2 count only as directions: with vertex (0,0), anchor (0,5) and p1 (2,0),
// the first arm ends at (5,0).
void ArrangeAngle(DimAngleData& d, const Point& p1, const Point& p2) {
  d.radius = PointDistance(d.vertex, d.anchor);
  Point u1 = UnitFrom(d.vertex, p1);
  Point u2 = UnitFrom(d.vertex, p2);
  d.armStart = {d.vertex.x + d.radius * u1.x, d.vertex.y + d.radius * u1.y};
  d.armEnd = {d.vertex.x + d.radius * u2.x, d.vertex.y + d.radius * u2.y};
  double a1 = Atan2Positive(u1.x, u1.y);
  double a2 = Atan2Positive(u2.x, u2.y);
  d.angle = SweepAngle(a1, a2, 0);
  // Shift selects the other way round the vertex: 60 degrees becomes 300. It is read at each
  // arrangement, so it also acts when an existing text is moved.
  if (Frame().ShiftHeld()) d.angle = kFullTurnForLargeAngle - d.angle;
  if (SweepAngle(a1, a2, 1) != d.angle) std::swap(d.armStart, d.armEnd);
}

}  // namespace

std::string DimensionValueText(const DesignDatabase& design, double value, int kind) {
  // The stored number of places may be far larger, since ApplyDimensionOptions only keeps it
  // within 32 bits; the limit for formatting is applied here. With 2 places a radius of 12.5 reads
  // "R 12.50".
  int places = std::clamp(design.dimensionStyle.decimalPlaces, 0, 50);
  std::string number = FormatC("%.*f", places, value);
  switch (kind) {
    case kDimLineKind:
      return number;
    case kDimRadiusKind:
      return "R " + number;
    case kDimAngleKind:
      return number + static_cast<char>(kDegreeMark);
    case kDimDiameterKind:
      return std::string(1, static_cast<char>(kDiameterMark)) + " " + number;
    default:
      return {};
  }
}

Element* CreateLineDimension(DesignDatabase& design, const Point& firstPoint,
                             const Point& secondPoint, const Point& anchor) {
  Element* dim = NewDimension(design, kDimLineKind);
  dim->dimLine.firstPoint = firstPoint;
  dim->dimLine.secondPoint = secondPoint;
  // Value and direction are computed from the two points, so these must be stored first.
  RecomputeLineDimension(design, dim, anchor);
  return Finish(design, dim);
}

// Copies centre and radius and keeps no link to the circle, so a later change of the circle does
// not reach the dimension.
Element* CreateRadiusDimension(DesignDatabase& design, const Element* circle, const Point& anchor) {
  Element* dim = NewDimension(design, kDimRadiusKind);
  dim->dimRadius.centre = circle->circle.centre;
  dim->dimRadius.value = circle->circle.radius;
  RecomputeRadiusDimension(design, dim, anchor);
  return Finish(design, dim);
}

Element* CreateDiameterDimension(DesignDatabase& design, const Element* circle,
                                 const Point& anchor) {
  Element* dim = NewDimension(design, kDimDiameterKind);
  dim->dimRadius.centre = circle->circle.centre;
  // The doubled radius is what is stored, 8 for a radius of 4, so the text and measuring code use
  // it as it is.
  dim->dimRadius.value = 2.0 * circle->circle.radius;
  RecomputeDiameterDimension(design, dim, anchor);
  return Finish(design, dim);
}

Element* CreateAngleDimension(DesignDatabase& design, const Point& firstPoint,
                              const Point& secondPoint, const Point& anchor, const Point& vertex) {
  Element* dim = NewDimension(design, kDimAngleKind);
  dim->dimAngle.anchor = anchor;
  dim->dimAngle.vertex = vertex;
  // Calls ArrangeAngle directly, because RecomputeAngleDimension takes its directions from arm
  // ends that a new element does not have yet.
  ArrangeAngle(dim->dimAngle, firstPoint, secondPoint);
  MeasureAngleDimension(design, dim);
  return Finish(design, dim);
}

// Picks the recompute step by kind and ignores elements that are not dimensions. Unlike the
// creators, this path does not set the modified flag.
void MoveDimensionText(DesignDatabase& design, Element* dimension, const Point& point) {
  switch (dimension->kind) {
    case kDimLineKind:
      RecomputeLineDimension(design, dimension, point);
      break;
    case kDimRadiusKind:
      RecomputeRadiusDimension(design, dimension, point);
      break;
    case kDimAngleKind:
      RecomputeAngleDimension(design, dimension, point);
      break;
    case kDimDiameterKind:
      RecomputeDiameterDimension(design, dimension, point);
      break;
    default:
      break;
  }
}

void RecomputeLineDimension(DesignDatabase& design, Element* dimension, const Point& anchor) {
  dimension->dimLine.anchor = anchor;
  LineValueAndDirection(dimension->dimLine);
  MeasureLineDimension(design, dimension);
}

void RecomputeRadiusDimension(DesignDatabase& design, Element* dimension, const Point& anchor) {
  DimRadiusData& d = dimension->dimRadius;
  d.anchor = anchor;
  // Points from the text towards the centre: anchor (3,4) and centre (0,0) give (-0.6, -0.8). The
  // value stays as it was when the dimension was made.
  d.direction = UnitFrom(anchor, d.centre);
  MeasureRadiusDimension(design, dimension);
}

void RecomputeDiameterDimension(DesignDatabase& design, Element* dimension, const Point& anchor) {
  DimRadiusData& d = dimension->dimRadius;
  d.anchor = anchor;
  d.direction = UnitFrom(anchor, d.centre);
  MeasureDiameterDimension(design, dimension);
}

void RecomputeAngleDimension(DesignDatabase& design, Element* dimension, const Point& anchor) {
  DimAngleData& d = dimension->dimAngle;
  // The present arm ends still give the directions of the arms, so the original picks need not be
  // kept.
  Point p1 = d.armStart;
  Point p2 = d.armEnd;
  d.anchor = anchor;
  ArrangeAngle(d, p1, p2);
  MeasureAngleDimension(design, dimension);
}

void MeasureLineDimension(DesignDatabase& design, Element* dimension) {
  DimLineData& d = dimension->dimLine;
  Point size = TextSizeWorld(design, d.value, kDimLineKind, kTextLayoutCentred, nullptr);
  CentredBox(d.anchor, d.direction, size, d.textBox);
}

void MeasureRadiusDimension(DesignDatabase& design, Element* dimension) {
  DimRadiusData& d = dimension->dimRadius;
  int pixels = 0;
  Point size = TextSizeWorld(design, d.value, kDimRadiusKind, kTextLayoutCentred, &pixels);
  // Radius and diameter dimensions also keep the width in pixels, beside the box in world units.
  d.textPixels = pixels;
  CentredBox(d.anchor, d.direction, size, d.textBox);
}

void MeasureDiameterDimension(DesignDatabase& design, Element* dimension) {
  DimRadiusData& d = dimension->dimRadius;
  int pixels = 0;
  Point size = TextSizeWorld(design, d.value, kDimDiameterKind, kTextLayoutCentred, &pixels);
  d.textPixels = pixels;
  CentredBox(d.anchor, d.direction, size, d.textBox);
}

// The angle is stored in radians and shown in degrees. Unlike the other kinds, its text is not
// turned or centred: the box has its lower left corner on the anchor.
void MeasureAngleDimension(DesignDatabase& design, Element* dimension) {
  DimAngleData& d = dimension->dimAngle;
  Point size =
      TextSizeWorld(design, RadiansToDegrees(d.angle), kDimAngleKind, kTextLayoutFlags, nullptr);
  d.textBox[0] = d.anchor.x;
  d.textBox[1] = d.anchor.y;
  d.textBox[2] = d.anchor.x + size.x;
  d.textBox[3] = d.anchor.y + size.y;
}

// Values, directions and anchors stay as they are; only boxes and pixel widths change, so the
// current ortho mode and Shift have no effect here.
void RefreshDimensions(DesignDatabase& design) {
  Element* first = design.container != nullptr ? design.container->nest.first : design.first;
  for (Element* e = first; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kDimLineKind:
        MeasureLineDimension(design, e);
        break;
      case kDimRadiusKind:
        MeasureRadiusDimension(design, e);
        break;
      case kDimAngleKind:
        MeasureAngleDimension(design, e);
        break;
      case kDimDiameterKind:
        MeasureDiameterDimension(design, e);
        break;
      default:
        break;
    }
  }
}

void InitDimensionTextSize(DesignDatabase& design) {
  FrameServices& frame = Frame();
  Point lowerLeft{};
  Point upperRight{};
  frame.ComputeElementExtents(design, lowerLeft, upperRight);
  double height = upperRight.y - lowerLeft.y;
  int areaHeight = frame.DrawingAreaHeight();
  double size = 0.0;
  if (height > 0.0 && height < 1e19 && areaHeight > 0) {
    // Scales the configured pixel size by world units per pixel with the whole design fitted to
    // the drawing area's height: height 510, area 400 and setting 12 give 15.3, rounded up to 16.
    size = std::ceil(height / areaHeight * frame.settings.dimensionTextSize);
  }
  // An empty or flat design has no height to scale by: the pixel size at
  // the current zoom stands in, so the size never stays "not chosen".
  if (!(size > 0.0)) size = FramePixelsToWorld(frame.settings.dimensionTextSize);
  design.dimensionStyle.textSize = size;
}

// "%g" shows six significant digits, so 0.1234567 appears as 0.123457, and OK stores the number as
// shown.
DimensionOptionsText LoadDimensionOptions(const DesignDatabase& design) {
  const DimensionStyle& s = design.dimensionStyle;
  return {FormatC("%g", s.textSize),       FormatC("%g", s.arrowSize),
          FormatC("%g", s.arrowAngle),     FormatC("%g", s.leaderOffset),
          FormatC("%g", s.leaderExtension), FormatC("%d", s.decimalPlaces)};
}

void ApplyDimensionOptions(DesignDatabase& design, const DimensionOptionsText& fields) {
  DimensionStyle& s = design.dimensionStyle;
  auto field = [](const std::string& text) { return StrToDoubleC(text.substr(0, 80)); };
  auto nonNegative = [](double v) { return v < 0.0 ? 0.0 : v; };
  s.textSize = field(fields.textSize);
  // An entry below 1, including 0 or a negative number, asks for a size worked out from the
  // design.
  if (s.textSize < 1.0) InitDimensionTextSize(design);
  s.arrowSize = nonNegative(field(fields.arrowSize));
  s.arrowAngle = nonNegative(field(fields.arrowAngle));
  s.leaderOffset = nonNegative(field(fields.leaderOffset));
  s.leaderExtension = nonNegative(field(fields.leaderExtension));
  long places = AtoiC(fields.decimalPlaces.substr(0, 80));
  s.decimalPlaces = static_cast<std::int32_t>(std::clamp(places, 0L, 2147483647L));
  // Follows the assignments above so that the format is rebuilt from the new number of places.
  // Text boxes are not measured here; DimensionOptionsCommand does that afterwards.
  BuildNumberFormat(design);
  design.modified = 1;
}

bool ToggleShowDimensions() {
  ShowDimensions() = !ShowDimensions();
  return ShowDimensions();
}

}  // namespace korv
