/*
 * Turns the numbers in ShapeState().standard into closed profiles in a design database. A builder
 * works out its corner points, creates a profile, adds lines and arcs counter-clockwise, closes it
 * and, for rectangles and segments, may then round the corners. The record is shared working
 * state: the cone builder overwrites the segment's numbers and calls the segment builder, and the
 * DXF import lends the ellipse builder its own numbers for one call. The Check functions work on
 * plain arguments and leave the record alone, so they can run before values are stored.
 */
#include "design/shapes/standard_profiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "common/profile_edit/corners.h"
#include "common/settings/settings.h"
#include "design/shapes/layout_helpers.h"

namespace korv {

namespace {

// Messages of the standard-profile dialogs' checks.
constexpr const char kLengthMessage[] = "Length must be greater than zero.";
constexpr const char kHeightMessage[] = "Height must be greater than zero.";
constexpr const char kCornerRadiusMessage[] = "Corner Radius is too large.";
constexpr const char kNegativeCornerRadiusMessage[] = "Corner Radius can not be less than zero.";
constexpr const char kCentreDistanceMessage[] = "Centre Distance must be greater than zero.";
constexpr const char kWidthMessage[] = "Width must be greater than zero.";
constexpr const char kSmallDiameterMessage[] = "Small Diameter must be at least zero.";
constexpr const char kLargeDiameterMessage[] = "Large Diameter must be greater than Small Diameter.";
constexpr const char kConeHeightMessage[] = "Height must be greater then zero.";
constexpr const char kPiecesMessage[] = "Number of Pieces must be an integer greater than zero.";
constexpr const char kOuterDiameterMessage[] = "Outer Diameter must be greater then zero.";
constexpr const char kInnerBelowOuterMessage[] = "Inner Diameter must be less than Outer Diameter.";
constexpr const char kInnerDiameterMessage[] = "Inner Diameter must be greater then zero.";
constexpr const char kAnglePositiveMessage[] = "Angle must be greater then zero.";
constexpr const char kAngleBelowFullMessage[] = "Angle must be less than 360 degrees.";
constexpr const char kRadiusEndsMessage[] = "Can't have Radiused Ends with zero Inner Diameter.";

// Returns null when the line cannot be created; the callers may keep that null in their corner
// lists, since FilletEach skips it.
Element* AddLineElement(DesignDatabase& design, Element* profile, const Point& a, const Point& b) {
  Element* line = CreateLineTwoPoints(design, a, b, 1);
  if (line == nullptr) return nullptr;
  Element* pe = AddProfileElement(design, profile, line, a, b, kProfileElemKind, 0);
  pe->pfElem.direction = 1;
  return pe;
}

// The points from and to shape the arc counter-clockwise about the centre, while start and end
// give the order in which the profile walks it. They differ for an arc walked backwards, which
// takes direction -1.
Element* AddArcElement(DesignDatabase& design, Element* profile, const Point& centre, const Point& from,
                       const Point& to, double radius, const Point& start, const Point& end, int direction) {
  Element* arc = CreateArcThreePoints(design, centre, from, to, radius);
  if (arc == nullptr) return nullptr;
  Element* pe = AddProfileElement(design, profile, arc, start, end, kProfileElemKind, 0);
  pe->pfElem.direction = static_cast<std::int8_t>(direction);
  return pe;
}

void Close(DesignDatabase& design, Element* profile, const Point& at) {
  CloseProfile(nullptr, design, profile, &at, kCoincidenceTolerance);
}

void FilletEach(DesignDatabase& design, Element* profile, const std::vector<Element*>& corners, double radius) {
  for (Element* corner : corners) {
    if (corner != nullptr) InsertFilletArc(nullptr, design, profile, corner, radius);
  }
}

// The parameter of the ellipse point whose polar angle matches station u.
double EllipseStationParameter(double u, double primary, double secondary) {
  // With sizes 200 and 100, an s of 45 degrees gives atan2(35.4, 70.7), about 26.6 degrees.
  // Stations thus crowd towards the ends of the longer axis, where the ellipse curves most.
  double s = u - PI / 2;
  double polar = std::atan2(secondary / 2 * std::sin(s), primary / 2 * std::cos(s));
  if (polar < 0) polar += 2 * PI;
  // atan2 loses whole turns, so they are put back from s: between 2 pi and 4 pi one turn is added,
  // between -2 pi and 0 one is taken off. The clipping of partial ellipses compares these values
  // and needs them to keep rising.
  return polar + 2 * PI * (std::trunc((s + 2 * PI) / (2 * PI)) - 1);
}

}  // namespace

bool RectangleCentreDatum() { return ProgramConfiguration().user.StandardMacros.RectDatum; }
bool SlotCentreDatum() { return ProgramConfiguration().user.StandardMacros.SlotDatum; }
void SetRectangleCentreDatum(bool centre) { ProgramConfiguration().user.StandardMacros.RectDatum = centre; }
void SetSlotCentreDatum(bool centre) { ProgramConfiguration().user.StandardMacros.SlotDatum = centre; }

Element* BuildRectangleProfile(DesignDatabase& design, double x, double y) {
  const StandardProfileParameters& s = ShapeState().standard;
  double a = DegreesToRadians(s.rectAngle);
  double c = std::cos(a), sn = std::sin(a);
  double L = s.rectLength, H = s.rectHeight;
  Point B{x, y};
  // Steps back from the centre by half the length and half the height, both turned by the angle. A
  // 100 by 50 rectangle at angle 0 centred on (0, 0) starts at (-50, -25).
  if (RectangleCentreDatum()) B = {x - (L / 2 * c - H / 2 * sn), y - (H / 2 * c + L / 2 * sn)};
  Point corners[4] = {B, {B.x + L * c, B.y + L * sn}, {B.x + L * c - H * sn, B.y + L * sn + H * c},
                      {B.x - H * sn, B.y + H * c}};
  Element* profile = CreateProfile(design);
  std::vector<Element*> elements;
  for (int i = 0; i < 4; ++i) elements.push_back(AddLineElement(design, profile, corners[i], corners[(i + 1) % 4]));
  Close(design, profile, corners[0]);
  // Rounding waits until the outline is closed, because one corner lies between the last side and
  // the first.
  if (s.rectCornerRadius > 0) FilletEach(design, profile, elements, s.rectCornerRadius);
  return profile;
}

Element* BuildSlotProfile(DesignDatabase& design, double x, double y) {
  const StandardProfileParameters& s = ShapeState().standard;
  double a = DegreesToRadians(s.slotAngle);
  double c = std::cos(a), sn = std::sin(a);
  double D = s.slotDistance, w = s.slotWidth / 2;
  Point c1{x, y};
  // Half the centre distance along the slot's axis is enough here, as c1 already lies on that
  // axis.
  if (SlotCentreDatum()) c1 = {x - D / 2 * c, y - D / 2 * sn};
  Point c2{c1.x + D * c, c1.y + D * sn};
  // The four tangent points lie half a width to either side of the axis. For distance 100, width
  // 50, angle 0 and c1 at (0, 0) they are (0, -25), (100, -25), (100, 25) and (0, 25), so the slot
  // is 150 long overall.
  Point pa{c1.x + w * sn, c1.y - w * c};
  Point pb{c2.x + w * sn, c2.y - w * c};
  Point pc{c2.x - w * sn, c2.y + w * c};
  Point pd{c1.x - w * sn, c1.y + w * c};
  Element* profile = CreateProfile(design);
  AddLineElement(design, profile, pa, pb);
  AddArcElement(design, profile, c2, pb, pc, w, pb, pc, 1);
  AddLineElement(design, profile, pc, pd);
  AddArcElement(design, profile, c1, pd, pa, w, pd, pa, 1);
  Close(design, profile, pa);
  return profile;
}

Element* BuildCircleProfile(DesignDatabase& design, double x, double y, double radius) {
  if (std::fabs(radius) <= kCoincidenceTolerance) radius = ShapeState().standard.ellipsePrimary / 2;
  // The circle comes before the profile, so a failure here leaves no empty profile behind.
  Element* circle = CreateCircle(design, {x, y}, radius);
  if (circle == nullptr) return nullptr;
  Element* profile = CreateProfile(design);
  Point start{x + radius, y};
  Element* pe = AddProfileElement(design, profile, circle, start, start, kProfileElemKind, 0);
  pe->pfElem.direction = 1;
  Close(design, profile, start);
  return profile;
}

Element* BuildSegmentProfile(DesignDatabase& design, double x, double y) {
  const StandardProfileParameters& s = ShapeState().standard;
  double ro = s.segmentOuterRadius, ri = s.segmentInnerRadius;
  double a = DegreesToRadians(s.segmentAngle) / 2;
  double sa = std::sin(a), ca = std::cos(a);
  // The datum (x, y) is the left end of the inner arc, p, and the ring's centre z lies below it.
  // Radii 150 and 100 with 90 degrees put z at (70.7, -70.7) from the datum, q at (141.4, 0), t at
  // (176.8, 35.4) and u at (-35.4, 35.4).
  Point z{x + ri * sa, y - ri * ca};
  Point p{x, y};
  Point q{x + 2 * ri * sa, y};
  Point t{z.x + ro * sa, z.y + ro * ca};
  Point u{z.x - ro * sa, z.y + ro * ca};
  Element* profile = CreateProfile(design);
  std::vector<Element*> elements;
  // With no inner radius p and q fall together on z, and the outline becomes a sector of two lines
  // and one arc. Otherwise the inner arc is walked from p to q, clockwise, to keep the whole
  // outline counter-clockwise.
  if (ri >= kCoincidenceTolerance) elements.push_back(AddArcElement(design, profile, z, q, p, ri, p, q, -1));
  elements.push_back(AddLineElement(design, profile, q, t));
  elements.push_back(AddArcElement(design, profile, z, t, u, ro, t, u, 1));
  elements.push_back(AddLineElement(design, profile, u, p));
  Close(design, profile, p);
  // Half the ring's width, 25 for radii 150 and 100, gives both fillets at an end the same centre,
  // so they join into one round end.
  if (s.segmentRadiusEnds) FilletEach(design, profile, elements, (ro - ri) / 2);
  return profile;
}

Element* BuildConeDevelopmentProfile(DesignDatabase& design, double x, double y) {
  StandardProfileParameters& s = ShapeState().standard;
  double d = s.coneSmallDiameter, D = s.coneLargeDiameter, H = s.coneHeight;
  int n = s.conePieces > 0 ? s.conePieces : 1;
  double h = (D - d) / 2;
  double slant = Hypot2(h, H);
  double ri = (d / 2) / std::sin(std::atan(h / H));
  double ro = ri + slant;
  s.segmentOuterRadius = ro;
  s.segmentInnerRadius = ri;
  // The arc at ro must be as long as the large end's circumference; dividing by n leaves the share
  // of one piece.
  s.segmentAngle = RadiansToDegrees((PI * D / ro) / n);
  // The cone shares the segment's record, so round ends left on from an earlier segment would
  // otherwise appear on the pattern.
  s.segmentRadiusEnds = 0;
  return BuildSegmentProfile(design, x, y);
}

// Height above the major axis of the first station after the axis end, using the same angle
// conversion as EllipseStationParameter.
double EllipseStepSize(double major, double minor, double delta) {
  return (minor / 2) * std::sin(std::atan2((minor / 2) * std::sin(delta), (major / 2) * std::cos(delta)));
}

int EllipseSegmentCount(double primary, double secondary) {
  double M = std::max(primary, secondary), m = std::min(primary, secondary);
  if (!(m > 0)) return 16;
  // The cap keeps the conversion to int in range for very thin ellipses; the clamp below already
  // holds the count at 72 from a ratio of 8 on.
  double ratio = std::min(M / m, 100.0);
  int n = 8 * static_cast<int>(std::trunc(ratio)) + 8;
  // The count stays a multiple of 8 from 16 to 72, which centres arcs on all four axis ends. Steps
  // of 3 or less lower it by 8 at a time: 200 by 100 keeps 24 with a step of about 6.6, while 20
  // by 10 drops to 16.
  n = std::clamp(n, 16, 72);
  while (n >= 17 && EllipseStepSize(M, m, 2 * PI / n) <= 3.0) n -= 8;
  return n;
}

Element* BuildEllipseProfile(DesignDatabase& design, double x, double y) {
  const StandardProfileParameters& s = ShapeState().standard;
  double P = s.ellipsePrimary, S = s.ellipseSecondary;
  if (!(P > 0) || !(S > 0)) return nullptr;
  int n = EllipseSegmentCount(P, S);
  double delta = 2 * PI / n;
  Element* profile = s.ellipseElementsOnly ? nullptr : CreateProfile(design);
  double theta = DegreesToRadians(s.ellipseAngle);
  double ct = std::cos(theta), st = std::sin(theta);
  auto point = [&](double t) {
    double px = std::cos(t) * P / 2, py = std::sin(t) * S / 2;
    return Point{x + px * ct - py * st, y + px * st + py * ct};
  };
  double start = s.ellipseStart, end = s.ellipseEnd;
  // An end at or before the start means the range runs through the zero parameter: 270 to 90
  // degrees becomes 270 to 450. The walk therefore covers two turns for partial ellipses.
  if (s.ellipsePartial && end <= start) end += 2 * PI;
  double limit = (s.ellipsePartial ? 4 * PI : 2 * PI) - delta;
  Point first{};
  bool haveFirst = false;
  // Each arc spans two steps, so a full ellipse gets n / 2 arcs, the first centred on the primary
  // axis. The small margin stops rounding from adding one more arc at the end.
  for (double sv = -delta; sv < limit - 1e-12; sv += 2 * delta) {
    double t0 = EllipseStationParameter(PI / 2 + sv, P, S);
    double t1 = EllipseStationParameter(PI / 2 + sv + delta, P, S);
    double t2 = EllipseStationParameter(PI / 2 + sv + 2 * delta, P, S);
    if (s.ellipsePartial) {
      bool whole = t0 > start && t2 < end;
      if (!whole) {
        if (t0 > end || t2 < start) continue;
        if (t0 < start) t0 = start;
        if (t2 > end) t2 = end;
        // A clipped arc needs a new middle point, since the old station may lie outside the
        // shortened range.
        t1 = (t0 + t2) / 2;
      }
      // Three points this close together would not define a usable circle.
      if (t2 - t0 < kRoundingTolerance) continue;
    }
    Point a = point(t0), m = point(t1), b = point(t2);
    Element* arc = CreateCirclePointPointPoint(design, a, m, b, 1);
    // In elements-only mode the arc is already in the design and stays there without a profile
    // element.
    if (arc == nullptr || profile == nullptr) continue;
    Element* pe = AddProfileElement(design, profile, arc, a, b, kProfileElemKind, 0);
    pe->pfElem.direction = static_cast<std::int8_t>(ElementDirectionFrom(a, pe));
    if (!haveFirst) {
      first = a;
      haveFirst = true;
    }
  }
  if (profile == nullptr) return nullptr;
  // No arc was added, so the empty profile is removed from the design again.
  if (profile->profile.first == nullptr) {
    ReleaseElement(design, profile);
    return nullptr;
  }
  Close(design, profile, first);
  return profile;
}

int AddDxfEllipse(DesignDatabase* design, const DxfEllipseRecord* record) {
  if (design == nullptr || record == nullptr) return 0;
  StandardProfileParameters& s = ShapeState().standard;
  StandardProfileParameters kept = s;
  s.ellipseElementsOnly = true;
  s.ellipseAngle = RadiansToDegrees(std::atan2(record->majorY, record->majorX));
  // The record holds semi-axes, the builder expects full sizes.
  s.ellipsePrimary = 2 * record->majorLength;
  s.ellipseSecondary = 2 * record->minorLength;
  s.ellipsePartial = record->partial != 0;
  if (s.ellipsePartial) {
    s.ellipseStart = record->startParameter;
    s.ellipseEnd = record->endParameter;
  }
  BuildEllipseProfile(*design, record->centreX, record->centreY);
  // The flags must not stay set: the next ordinary ellipse would come out as loose arcs or only in
  // part.
  s.ellipseElementsOnly = false;
  s.ellipsePartial = false;
  s.ellipsePrimary = kept.ellipsePrimary;
  s.ellipseSecondary = kept.ellipseSecondary;
  s.ellipseAngle = kept.ellipseAngle;
  return 1;
}

StandardCheck CheckRectangleValues(double length, double height, double cornerRadius) {
  if (length <= 0) return {kLengthMessage, kStandardFirstField};
  if (height <= 0) return {kHeightMessage, kStandardSecondField};
  if (cornerRadius < 0) return {kNegativeCornerRadiusMessage, kStandardCornerField};
  // Equality passes: a radius of 25 on a height of 50 rounds the ends completely.
  if (2 * cornerRadius > height || 2 * cornerRadius > length) return {kCornerRadiusMessage, kStandardCornerField};
  return {};
}

StandardCheck CheckSlotValues(double distance, double width) {
  if (distance <= 0) return {kCentreDistanceMessage, kStandardFirstField};
  if (width <= 0) return {kWidthMessage, kStandardSecondField};
  return {};
}

StandardCheck CheckConeValues(double small, double large, double height, int pieces) {
  if (small < 0) return {kSmallDiameterMessage, kStandardConeSmallField};
  // A small diameter of 0 is a full cone and passes, but equal diameters would be a cylinder,
  // which BuildConeDevelopmentProfile cannot divide for.
  if (large <= small) return {kLargeDiameterMessage, kStandardConeLargeField};
  if (height <= 0) return {kConeHeightMessage, kStandardSecondField};
  if (pieces <= 0) return {kPiecesMessage, kStandardConePiecesField};
  return {};
}

// Takes diameters, whereas the stored segment holds radii. The first failure decides the message
// and the field to focus.
StandardCheck CheckSegmentValues(double outerDiameter, double innerDiameter, double angle, bool radiusEnds) {
  if (outerDiameter <= 0) return {kOuterDiameterMessage, kStandardFirstField};
  if (innerDiameter >= outerDiameter) return {kInnerBelowOuterMessage, kStandardSecondField};
  if (innerDiameter <= 0) return {kInnerDiameterMessage, kStandardSecondField};
  if (angle <= 0) return {kAnglePositiveMessage, kStandardAngleField};
  if (angle >= 360) return {kAngleBelowFullMessage, kStandardAngleField};
  // Zero and negative diameters have already been turned away, so this catches tiny positive ones,
  // for which the inner arc may be missing.
  if (radiusEnds && std::fabs(innerDiameter / 2) <= kCoincidenceTolerance) {
    return {kRadiusEndsMessage, kStandardRadiusEndsBox};
  }
  return {};
}

}  // namespace korv
