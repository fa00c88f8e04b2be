// Every development's flat pattern against its edge lengths worked out
// here from the solid alone: the girth the sheet must wrap round, the seam
// where it is closed, and the curved edges that meet the neighbouring
// parts, each within the Accuracy the pattern is sampled to. The values
// come from the shape's geometry (ellipse perimeters of the cut ends, cone
// slant lengths, the outlines of the transformer's ends), not from the
// development code.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "design/shapes/cone_development.h"
#include "design/shapes/cylinder_development.h"
#include "design/shapes/lobster_back.h"
#include "design/shapes/shape_checks.h"
#include "design/shapes/tests/shape_fixtures.h"
#include "design/shapes/transformer_check.h"
#include "design/shapes/transformer_development.h"

namespace korv {
namespace {

using testing::ShapeDoc;
using testing::Vertices;

constexpr double kPi = 3.14159265358979323846;
double Rad(double degrees) { return degrees * kPi / 180; }

// Ramanujan's second approximation; far inside 0.01 mm for these ellipses.
double EllipsePerimeter(double a, double b) {
  const double h = (a - b) * (a - b) / ((a + b) * (a + b));
  return kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

double Length(const Point& a, const Point& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A curve followed by chords that stray at most `a` from it is shorter by
// about a/3 for each radian it turns (a chord c across an arc of radius r
// at the sagitta a falls short by 8a²/3c, and c/r is the angle it spans):
// a closed curve of one turn comes out up to 2π/3 times the Accuracy
// short. `turning` is the turning of the sampled curves a check adds up.
struct Check {
  std::string what;
  double measured;
  double expected;
  double turning = 0;
};

// Length of the polygon's edges whose two ends both pass `keep`.
double EdgesWhere(const std::vector<Point>& v, const std::function<bool(const Point&)>& keep) {
  double sum = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Point& p = v[i];
    const Point& q = v[(i + 1) % v.size()];
    if (keep(p) && keep(q)) sum += Length(p, q);
  }
  return sum;
}

// The edge that starts or ends at `at` and runs along x = at.x.
double EdgeUpFrom(const std::vector<Point>& v, const Point& at) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Point& p = v[i];
    const Point& q = v[(i + 1) % v.size()];
    const bool fromAt = Length(p, at) < 1e-6 || Length(q, at) < 1e-6;
    if (fromAt && std::fabs(p.x - q.x) < 1e-6) return Length(p, q);
  }
  return 0;
}

std::vector<Point> Outline(const ShapeDoc& doc, std::size_t piece = 0) {
  std::vector<Element*> profiles = doc.Profiles();
  EXPECT_GT(profiles.size(), piece);
  return profiles.size() > piece ? Vertices(profiles[piece]) : std::vector<Point>{};
}

// The transformer's one-strip outline, checked and developed at the origin.
std::vector<Point> DevelopTransformerOutline(ShapeDoc& doc, const TransformerParameters& p) {
  ShapeState().transformer = p;
  EXPECT_EQ(ValidateTransformer(ShapeState()), 1);
  EXPECT_EQ(DevelopTransformer(&doc.draw, doc.design, 0, 0), 1);
  return Outline(doc);
}

// Right cylinder of diameter D and length 2D, both ends cut by planes (20°
// and 10°), measured at the high points, which lie at the seam: the girth
// is πD, the seam generator 2D long, and each end an ellipse of semi-axes
// r and r / cos A.
std::vector<Check> RightCylinder(ShapeDoc& doc, double D) {
  RightCylinderParameters& p = ShapeState().rightCylinder;
  p.diameter = D;
  p.length = 2 * D;
  p.angleA = 20;
  p.angleA2 = 10;
  EXPECT_EQ(DevelopRightCylinder(&doc.draw, doc.design, 0, 0), 1);
  const std::vector<Point> v = Outline(doc);
  const testing::Box box = testing::BoxOf(v);
  const double r = D / 2;
  return {{"girth", box.maxY - box.minY, kPi * D},
          {"seam", testing::SpanAcross(v, 0, true), 2 * D},
          {"outline", testing::Perimeter(v),
           EllipsePerimeter(r, r / std::cos(Rad(20))) + EllipsePerimeter(r, r / std::cos(Rad(10))) + 4 * D}};
}

// Oblique cylinder of elliptic section D by D/2, square ends: the girth is
// the ellipse's perimeter, the seam the length.
std::vector<Check> ObliqueCylinder(ShapeDoc& doc, double D) {
  ObliqueCylinderParameters& p = ShapeState().obliqueCylinder;
  p.yDiameter = D;
  p.xDiameter = D / 2;
  p.length = 2 * D;
  p.angleA = p.angleA2 = 0;
  EXPECT_EQ(ValidateObliqueCylinder(ShapeState()), 1);
  EXPECT_EQ(DevelopObliqueCylinder(&doc.draw, doc.design, 0, 0), 1);
  const std::vector<Point> v = Outline(doc);
  const testing::Box box = testing::BoxOf(v);
  const double girth = EllipsePerimeter(D / 2, D / 4);
  return {{"girth", box.maxX - box.minX, girth},
          {"seam", box.maxY - box.minY, 2 * D},
          {"outline", testing::Perimeter(v), 2 * girth + 4 * D}};
}

// Right frustum, base D, top D/2, full height 1.25 D: about the apex the
// base edge is an arc of length πD at the slant R, the top one of πD/2 at
// R/2, and the two seams are the slant between them.
std::vector<Check> RightCone(ShapeDoc& doc, double D) {
  RightConeParameters& p = ShapeState().rightCone;
  p.largeDiameter = D;
  p.smallDiameter = D / 2;
  p.height = 1.25 * D;
  p.fullHeight = 1;
  p.topCutAngle = p.bottomCutAngle = 0;
  EXPECT_EQ(ValidateRightCone(ShapeState()), 1);
  EXPECT_EQ(DevelopRightCone(&doc.draw, doc.design, 0, 0), 1);
  const std::vector<Point> v = Outline(doc);
  const double R = std::hypot(1.25 * D, D / 2);
  auto at = [](double radius) { return [radius](const Point& q) { return std::fabs(std::hypot(q.x, q.y) - radius) < 1e-6; }; };
  const double base = EdgesWhere(v, at(R));
  const double top = EdgesWhere(v, at(R / 2));
  return {{"base", base, kPi * D},
          {"top", top, kPi * D / 2},
          {"seams", testing::Perimeter(v) - base - top, 2 * (R - R / 2)}};
}

// Oblique frustum, base D, top 0.4 D, height 1.6 D, top centre 0.2 D off
// the axis. The apex lies Ha above the base (similar triangles); the seam
// generator at station 0 runs from the base point at distance
// sqrt((e - D/2)² + Ha²) to the top point at 0.4 of that.
std::vector<Check> ObliqueCone(ShapeDoc& doc, double D) {
  ObliqueConeParameters& p = ShapeState().obliqueCone;
  const double d = 0.4 * D, H = 1.6 * D, offset = 0.2 * D;
  p.largeDiameter = D;
  p.smallDiameter = d;
  p.height = H;
  p.offset = offset;
  EXPECT_EQ(ValidateObliqueCone(ShapeState()), 1);
  EXPECT_EQ(DevelopObliqueCone(&doc.draw, doc.design, 0, 0), 1);
  const std::vector<Point> v = Outline(doc);
  const double Ha = H / (D / d - 1) + H;
  const double e = offset / H * Ha;
  const double seamBase = std::hypot(e - D / 2, Ha);
  // Base points lie at least Ha from the apex, top points at most 0.4 of
  // the longest base generator: well apart.
  const double apart = (Ha + 0.4 * std::hypot(e + D / 2, Ha)) / 2;
  auto far = [apart](const Point& q) { return std::hypot(q.x, q.y) > apart; };
  auto near = [apart](const Point& q) { return std::hypot(q.x, q.y) < apart; };
  const double base = EdgesWhere(v, far);
  const double top = EdgesWhere(v, near);
  return {{"base", base, kPi * D},
          {"top", top, kPi * d},
          {"seams", testing::Perimeter(v) - base - top, 2 * seamBase * H / Ha}};
}

// Right-cylinder lobster back of three pieces through 90° on a centre-line
// radius 2D: the middle piece is cut 22.5° at both ends, its seam on the
// inside of the bend is the throat chord 2·(R - r)·tan 22.5°.
std::vector<Check> LobsterBack(ShapeDoc& doc, double D) {
  LobsterBackParameters& p = ShapeState().lobsterBack;
  p.method = kLobsterRightMethod;
  p.seamOption = kSeamInside;
  p.diameter = D;
  p.bendRadius = 2 * D;
  p.bendAngle = 90;
  p.pieces = 3;
  EXPECT_EQ(ValidateLobsterBack(ShapeState()), 1);
  EXPECT_EQ(DevelopLobsterBack(&doc.draw, doc.design, 0, 0), 1);
  const std::vector<Point> v = Outline(doc);
  const testing::Box box = testing::BoxOf(v);
  const double r = D / 2, half = Rad(22.5);
  const double seam = 2 * (2 * D - r) * std::tan(half);
  return {{"girth", box.maxY - box.minY, kPi * D},
          {"seam", testing::SpanAcross(v, box.minY, true), seam},
          {"outline", testing::Perimeter(v), 2 * EllipsePerimeter(r, r / std::cos(half)) + 2 * seam}};
}

// Rectangle over rectangle in one strip: the corner edges (the three fold
// lines and the seam) are the true lengths of the corners' plan offsets at
// the height, and the outline is both rectangles' perimeters and the seam
// twice.
std::vector<Check> RectangleTransformerChecks(ShapeDoc& doc, double D) {
  TransformerParameters p = testing::RectangleTransformerRecord();
  p.topX = 0.4 * D;
  p.topY = 0.3 * D;
  p.bottomX = D;
  p.bottomY = 0.8 * D;
  p.offsetX = 0.1 * D;
  p.offsetY = -0.05 * D;
  p.height = 0.6 * D;
  const std::vector<Point> v = DevelopTransformerOutline(doc, p);
  const double dX = p.bottomX / 2 - p.offsetX - p.topX / 2, dY = p.bottomY / 2 + p.offsetY - p.topY / 2;
  const double eX = p.bottomX - dX - p.topX, eY = p.bottomY - dY - p.topY;
  auto corner = [&](double px, double py) { return std::sqrt(px * px + py * py + p.height * p.height); };
  double folds = 0;
  for (Element* e : doc.OfKind(kLineKind)) {
    if (e->useCount == 0) folds += Length(e->line.start, e->line.end);
  }
  const double seam = corner(dX, dY);
  return {{"fold lines", folds, corner(dX, eY) + corner(eX, eY) + corner(eX, dY)},
          {"outline", testing::Perimeter(v),
           2 * (p.topX + p.topY) + 2 * (p.bottomX + p.bottomY) + 2 * seam}};
}

// Circle over slot in one strip: the top edge is the circle's πD, the
// bottom edge the slot's outline, and the first generator (standing at the
// reference point) the slant of the cone through the slot's end at -90°.
std::vector<Check> CircleToSlot(ShapeDoc& doc, double D) {
  TransformerParameters p = testing::CircleTransformerRecord(kBottomSlot);
  p.topDiameter = D;
  p.bottomDiameter = 0.6 * D;
  p.bottomX = 1.8 * D;
  p.height = 1.2 * D;
  p.offsetX = p.offsetY = 0;
  const std::vector<Point> v = DevelopTransformerOutline(doc, p);
  const double d = p.bottomDiameter, L = p.bottomX, H = p.height, r = D / 2;
  const double A = H * d / (D - d) + H;  // apex below the top plane
  const double e = A * (L - d) / (2 * H);
  const double seam = std::hypot(std::hypot(e, r), A) * H / A;
  const double first = EdgeUpFrom(v, {0, 0});
  return {{"seam", first, seam},
          {"top and bottom edges", testing::Perimeter(v) - 2 * first, kPi * D + kPi * d + 2 * (L - d), 4 * kPi}};
}

// Circle over a rectangle with sharp corners: top πD, bottom the
// rectangle's perimeter.
std::vector<Check> CircleToRectangle(ShapeDoc& doc, double D) {
  TransformerParameters p = testing::CircleTransformerRecord(kBottomRectangle);
  p.topDiameter = D;
  p.bottomX = 1.6 * D;
  p.bottomY = 1.4 * D;
  p.height = 1.2 * D;
  const std::vector<Point> v = DevelopTransformerOutline(doc, p);
  const double first = EdgeUpFrom(v, {0, 0});
  return {{"top and bottom edges", testing::Perimeter(v) - 2 * first, kPi * D + 2 * (p.bottomX + p.bottomY), 2 * kPi}};
}

// Circle over a semi-rectangle with sharp corners: top πD, bottom half a
// circle of the bottom diameter d, its full side d and two half sides d/2.
std::vector<Check> SemiCircleToRectangle(ShapeDoc& doc, double D) {
  TransformerParameters p = testing::CircleTransformerRecord(kBottomSemiRectangle);
  p.topDiameter = D;
  p.bottomDiameter = 1.2 * D;
  p.height = 1.2 * D;
  const std::vector<Point> v = DevelopTransformerOutline(doc, p);
  const double first = EdgeUpFrom(v, {0, 0});
  const double d = p.bottomDiameter;
  return {{"top and bottom edges", testing::Perimeter(v) - 2 * first, kPi * D + kPi * d / 2 + 2 * d, 3 * kPi}};
}

TEST(DevelopmentLengths, EveryKindAgainstItsSolid) {
  struct Case {
    const char* name;
    std::vector<Check> (*develop)(ShapeDoc&, double);
  };
  const Case cases[] = {
      {"right cylinder", RightCylinder},   {"oblique cylinder", ObliqueCylinder},
      {"right cone", RightCone},           {"oblique cone", ObliqueCone},
      {"lobster back", LobsterBack},       {"rectangle transformer", RectangleTransformerChecks},
      {"circle to slot", CircleToSlot},    {"circle to rectangle", CircleToRectangle},
      {"semi-circle to rectangle", SemiCircleToRectangle},
  };
  for (const Case& c : cases) {
    for (double size : {500.0, 1500.0}) {
      for (double accuracy : {0.1, 1.0}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", size " << size << ", accuracy " << accuracy);
        ShapeDoc doc;
        ProgramConfiguration().user.SDLOption.Accuracy = accuracy;
        for (const Check& check : c.develop(doc, size)) {
          EXPECT_NEAR(check.measured, check.expected, accuracy * std::fmax(1.0, check.turning / 3)) << check.what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace korv
