// Random constructions: each either reports no solution or returns geometry
// that satisfies its definition within 0.0005 mm; nothing non-finite ever
// enters the document.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>

#include "common/geom/circle_construct.h"
#include "common/geom/intersect.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/design_database.h"
#include "geom_fixtures.h"

namespace korv {
namespace {

// Feeds pseudo-random points, radii and angles to the line, circle and intersection routines and
// measures each result against its geometric definition instead of against stored coordinates. A
// null or zero return counts as "no solution", and in several places the inputs must then prove
// that none was possible. The line and circle tests let one database grow over all rounds and walk
// it once at the end, while the intersection test works on plain structs. Each test draws from a
// single engine with a fixed seed, so adding, removing or moving a draw changes the inputs that
// follow it.
constexpr double kTol = kCoincidenceTolerance;
constexpr int kRounds = 3000;

class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  double Coord() { return std::uniform_real_distribution<double>(-100, 100)(engine_); }
  double Radius() { return std::uniform_real_distribution<double>(0.5, 50)(engine_); }
  double Angle() { return std::uniform_real_distribution<double>(-360, 360)(engine_); }
  // Braced initialisers evaluate left to right, so x is drawn before y.
  Point P() { return {Coord(), Coord()}; }
  // Reaches four times the 0.0005 tolerance on either side of zero, so cases built with it fall
  // just inside, just outside and right on the limit.
  double Small() { return std::uniform_real_distribution<double>(-0.002, 0.002)(engine_); }
  // A point at a distance from another, in a random direction.
  Point At(const Point& from, double distance) {
    // The distance may come in slightly negative, as when two nearly equal radii are subtracted
    // and Small() is added; the point then lands on the opposite side at the same absolute
    // distance.
    double a = std::uniform_real_distribution<double>(0, 2 * M_PI)(engine_);
    return {from.x + distance * std::cos(a), from.y + distance * std::sin(a)};
  }
  // Sometimes a point close to another, to reach the degenerate branches.
  Point Near(const Point& p) {
    // One draw in four takes the tiny spread. It is the half-width of a square, so such points lie
    // up to about 0.0014 apart, some within the tolerance and some beyond it.
    double s = std::uniform_int_distribution<int>(0, 3)(engine_) == 0 ? 0.001 : 20.0;
    std::uniform_real_distribution<double> d(-s, s);
    return {p.x + d(engine_), p.y + d(engine_)};
  }

 private:
  std::mt19937 engine_;
};

// LineSide carries a sign for the side of the line; the checks here care only about the distance,
// so it is dropped.
double DistanceToLine(const Point& p, const LineData& l) { return std::fabs(LineSide(p, l)); }

// Tests the full ring, not the disc and not the stretch between an arc's start and end.
bool OnCircleOf(const Point& p, const Point& centre, double radius) {
  return std::fabs(PointDistance(p, centre) - std::fabs(radius)) <= kTol;
}

// Tangent to a circle: centre distance is the sum or the difference of radii.
bool TangentTo(const CircleData& made, const CircleData& given) {
  double dist = PointDistance(made.centre, given.centre);
  // The sum is contact from outside, the difference is one circle inside the other, whichever is
  // larger. A made radius of 10 against a given radius of 1 passes at centre distance 11 or 9, so
  // this does not tell which kind of contact was chosen.
  return std::fabs(dist - (made.radius + given.radius)) <= kTol ||
         std::fabs(dist - std::fabs(made.radius - given.radius)) <= kTol;
}

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Walks the element list and skips kinds other than lines and circles. The derived line values are
// checked as well as the end points, because they can go bad on their own. A failed ASSERT leaves
// only this function, so one call reports the first bad element at most.
void ExpectDocumentFinite(const DesignDatabase& d) {
  for (const Element* e = d.first; e != nullptr; e = e->next) {
    if (e->kind == kLineKind) {
      const LineData& l = e->line;
      ASSERT_TRUE(Finite(l.start) && Finite(l.end) && std::isfinite(l.d) && std::isfinite(l.t1) &&
                  std::isfinite(l.t2) && std::isfinite(l.sin) && std::isfinite(l.cos));
    } else if (e->kind == kCircleKind) {
      const CircleData& c = e->circle;
      ASSERT_TRUE(Finite(c.centre) && Finite(c.start) && Finite(c.end) && std::isfinite(c.radius));
    }
  }
}

// The element is linked into the database before its circle is filled in, so the final finiteness
// walk covers the test's inputs as well as the constructed results.
Element* CircleElement(DesignDatabase& d, Point c, double r) {
  Element* e = AppendElement(d, kCircleKind);
  e->circle = testing::Full(c, r);
  return e;
}

// Builds the line with Endless, unlike the helper of the same name in construct_test.cpp, which
// uses Segment; the unnamed namespaces keep the two apart.
Element* LineElement(DesignDatabase& d, Point a, Point b) {
  Element* e = AppendElement(d, kLineKind);
  e->line = testing::Endless(a, b);
  return e;
}

TEST(ConstructionPropertyTest, Lines) {
  Random rnd(11);
  DesignDatabase d;
  ConstructDesign(d);
  for (int i = 0; i < kRounds; ++i) {
    Point a = rnd.P();
    Point b = rnd.Near(a);
    if (Element* l = CreateLineTwoPoints(d, a, b, 1)) {
      EXPECT_LE(DistanceToLine(a, l->line), kTol);
      EXPECT_LE(DistanceToLine(b, l->line), kTol);
    } else {
      // Refusing is allowed only for points that coincide within the tolerance.
      EXPECT_LE(PointDistance(a, b), kTol);
    }

    Element* c1 = CircleElement(d, rnd.P(), rnd.Radius());
    Element* c2 = CircleElement(d, rnd.Near(c1->circle.centre), rnd.Radius());
    Point pick1 = rnd.Near(c1->circle.centre);
    Point pick2 = rnd.Near(c2->circle.centre);
    if (Element* t = CreateLineCircleCircle(d, c1, c2, pick1, pick2, 1)) {
      EXPECT_NEAR(DistanceToLine(c1->circle.centre, t->line), c1->circle.radius, kTol);
      EXPECT_NEAR(DistanceToLine(c2->circle.centre, t->line), c2->circle.radius, kTol);
      EXPECT_TRUE(OnCircleOf(t->line.start, c1->circle.centre, c1->circle.radius));
      EXPECT_TRUE(OnCircleOf(t->line.end, c2->circle.centre, c2->circle.radius));
    } else {
      // Common tangents are missing only when one circle lies within the other. With radii 10 and
      // 4, a null result is accepted up to a centre distance of 6; at 8 the circles overlap but
      // still have outer tangents, so null would fail.
      EXPECT_LE(PointDistance(c1->circle.centre, c2->circle.centre),
                std::fabs(c1->circle.radius - c2->circle.radius));
    }

    Point from = rnd.Near(c1->circle.centre);
    if (Element* t = CreateLinePointCircle(d, from, c1, pick1, 0)) {
      EXPECT_LE(DistanceToLine(from, t->line), kTol);
      EXPECT_NEAR(DistanceToLine(c1->circle.centre, t->line), c1->circle.radius, kTol);
    } else {
      // No tangent exists from a point inside the circle, and a point on it is refused too, hence
      // the comparison includes equality.
      EXPECT_LE(PointDistance(from, c1->circle.centre), c1->circle.radius);
    }

    Point pick = rnd.P();
    double angle = rnd.Angle();
    // Dereferenced without a null check, since a circle has a tangent at every angle. The call
    // overwrites pick with the touch point, which is why pick can be expected on the line
    // afterwards.
    Element* at = CreateLineCircleAngle(d, c2, pick, angle);
    EXPECT_NEAR(DistanceToLine(c2->circle.centre, at->line), c2->circle.radius, kTol);
    EXPECT_LE(DistanceToLine(pick, at->line), kTol);

    Point side = rnd.P();
    double distance = rnd.Radius();
    Element* par = CreateParallelLine(d, at, &side, distance);
    // The side point decides the sign of the shift, so only its size is compared.
    EXPECT_NEAR(std::fabs(par->line.d - at->line.d), distance, 1e-9);
  }
  ExpectDocumentFinite(d);
}

TEST(ConstructionPropertyTest, Intersections) {
  Random rnd(23);
  for (int i = 0; i < kRounds; ++i) {
    LineData l1 = testing::Endless(rnd.P(), rnd.P());
    LineData l2 = testing::Segment(rnd.P(), rnd.P());
    CircleData c1 = testing::Full(rnd.P(), rnd.Radius());
    // In about a quarter of the rounds the centres nearly coincide, which leaves hardly any
    // direction between them to compute a crossing from.
    CircleData c2 = testing::Full(rnd.Near(c1.centre), rnd.Radius());
    Point p = rnd.P();
    if (IntersectLineLine(l1, l2, p) != 0) {
      EXPECT_LE(DistanceToLine(p, l1), kTol);
      EXPECT_LE(DistanceToLine(p, l2), kTol);
    }
    // Redrawn because the previous call may have left its result in p.
    p = rnd.P();
    if (IntersectLineArc(l1, c1, p) != 0) {
      EXPECT_LE(DistanceToLine(p, l1), kTol);
      EXPECT_TRUE(OnCircleOf(p, c1.centre, c1.radius));
    }
    p = rnd.P();
    if (IntersectArcArc(c1, c2, p) != 0) {
      EXPECT_TRUE(OnCircleOf(p, c1.centre, c1.radius));
      EXPECT_TRUE(OnCircleOf(p, c2.centre, c2.radius));
    }
    // Nearly touching circles, outside and inside, and a nearly tangent line.
    CircleData c3 = testing::Full(rnd.At(c1.centre, c1.radius + c2.radius + rnd.Small()), c2.radius);
    // With radii 30 and 12 the centres end up about 18 apart here and about 42 for c3. Such
    // crossings are very sensitive: two circles of radius 10 with centres 19.998 apart already
    // cross 0.14 off the centre line.
    CircleData c4 = testing::Full(rnd.At(c1.centre, std::fabs(c1.radius - c2.radius) + rnd.Small()),
                                  c2.radius);
    for (const CircleData& other : {c3, c4}) {
      p = rnd.P();
      if (IntersectArcArc(c1, other, p) != 0) {
        EXPECT_TRUE(OnCircleOf(p, c1.centre, c1.radius));
        // Seventeen significant digits reproduce a double exactly, so a failing case can be
        // rebuilt from the message.
        EXPECT_TRUE(OnCircleOf(p, other.centre, other.radius))
            << std::setprecision(17) << c1.centre.x << "," << c1.centre.y << " R" << c1.radius
            << " | " << other.centre.x << "," << other.centre.y << " R" << other.radius << " -> "
            << p.x << "," << p.y << " D " << PointDistance(c1.centre, other.centre) << " err "
            << PointDistance(p, other.centre) - other.radius << " err1 "
            << PointDistance(p, c1.centre) - c1.radius;
      }
    }
    Point foot = rnd.At(c1.centre, c1.radius + rnd.Small());
    // The second point is the foot plus the radius vector turned by 90 degrees, which makes the
    // line perpendicular to the radius. For centre (0, 0) and foot (5, 0) it is (5, 5), giving the
    // line x = 5, whose distance from the centre is that of the foot.
    LineData grazing = testing::Endless(foot, {foot.x - (foot.y - c1.centre.y), foot.y + (foot.x - c1.centre.x)});
    p = rnd.P();
    if (IntersectLineArc(grazing, c1, p) != 0) {
      EXPECT_LE(DistanceToLine(p, grazing), kTol);
      EXPECT_TRUE(OnCircleOf(p, c1.centre, c1.radius));
    }
    Point q{};
    if (IntersectCircleCircleBoth(c1, c2, p, q) != 0) {
      for (const Point& x : {p, q}) {
        EXPECT_TRUE(OnCircleOf(x, c1.centre, c1.radius));
        EXPECT_TRUE(OnCircleOf(x, c2.centre, c2.radius));
      }
    }
    if (IntersectLineCircleBoth(l1, c1, p, q) != 0) {
      for (const Point& x : {p, q}) {
        EXPECT_TRUE(OnCircleOf(x, c1.centre, c1.radius));
        EXPECT_LE(DistanceToLine(x, l1), kTol);
      }
    }
  }
}

TEST(ConstructionPropertyTest, Circles) {
  Random rnd(37);
  DesignDatabase d;
  ConstructDesign(d);
  for (int i = 0; i < kRounds; ++i) {
    Point p1 = rnd.P();
    Point p2 = rnd.Near(p1);
    // Chained from p2, so the first two points, the last two or all three may nearly coincide.
    Point p3 = rnd.Near(p2);
    if (Element* c = CreateCirclePointPointPoint(d, p1, p2, p3, 1)) {
      for (const Point& p : {p1, p2, p3}) {
        EXPECT_TRUE(OnCircleOf(p, c->circle.centre, c->circle.radius))
            << p1.x << "," << p1.y << " " << p2.x << "," << p2.y << " " << p3.x << "," << p3.y;
      }
    }

    double r = rnd.Radius();
    Point side = rnd.P();
    if (Element* c = CreateCirclePointPointRadius(d, p1, p2, side, r, 0)) {
      EXPECT_TRUE(OnCircleOf(p1, c->circle.centre, r));
      EXPECT_TRUE(OnCircleOf(p2, c->circle.centre, r));
    } else {
      // Null is accepted for points farther apart than the diameter or for coinciding ones. The
      // tolerance widens the first limit: for radius 5, refusal is allowed from just over 9.9995.
      EXPECT_TRUE(PointDistance(p1, p2) > 2 * r - kTol || PointDistance(p1, p2) < kTol);
    }

    Element* l0 = LineElement(d, rnd.P(), rnd.P());
    Element* l1 = LineElement(d, rnd.P(), rnd.P());
    Element* l2 = LineElement(d, rnd.P(), rnd.P());
    Element* k1 = CircleElement(d, rnd.P(), rnd.Radius());
    Element* k2 = CircleElement(d, rnd.Near(k1->circle.centre), rnd.Radius());
    Point a = rnd.P();
    Point b = rnd.P();
    Point c = rnd.P();

    if (Element* e = CreateCircleTanTanRadius(d, l0, l1, a, b, r, nullptr, 1)) {
      EXPECT_NEAR(DistanceToLine(e->circle.centre, l0->line), r, kTol);
      EXPECT_NEAR(DistanceToLine(e->circle.centre, l1->line), r, kTol);
      // Start belongs to the second line and end to the first, the reverse of the argument order.
      EXPECT_LE(DistanceToLine(e->circle.start, l1->line), kTol);
      EXPECT_LE(DistanceToLine(e->circle.end, l0->line), kTol);
    }
    if (Element* e = CreateCircleTanTanRadius(d, l0, k1, a, b, r, nullptr, 1)) {
      EXPECT_NEAR(DistanceToLine(e->circle.centre, l0->line), r, kTol);
      EXPECT_TRUE(TangentTo(e->circle, k1->circle));
      // Which of the two ends lies on the line depends on the configuration, so both are only
      // required to lie on the new circle.
      EXPECT_TRUE(OnCircleOf(e->circle.start, e->circle.centre, r));
      EXPECT_TRUE(OnCircleOf(e->circle.end, e->circle.centre, r));
    }
    std::int32_t status = -1;
    if (Element* e = CreateCircleTanTanRadius(d, k1, k2, a, b, r, &status, 1)) {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(TangentTo(e->circle, k1->circle));
      EXPECT_TRUE(TangentTo(e->circle, k2->circle));
      EXPECT_TRUE(OnCircleOf(e->circle.start, k1->circle.centre, k1->circle.radius));
      EXPECT_TRUE(OnCircleOf(e->circle.end, k2->circle.centre, k2->circle.radius));
    }
    // Circles whose gap nearly fits the new circle's diameter, and a line
    // that nearly grazes the offset circle.
    double r3 = rnd.Radius();
    // For radii 10 and 5 and a new radius of 20 the centres are about 55 apart, so the rings of
    // possible centres, 30 and 25, barely touch or barely miss.
    Element* k3 = CircleElement(d, rnd.At(k1->circle.centre, k1->circle.radius + r3 + 2 * r + rnd.Small()), r3);
    if (Element* e = CreateCircleTanTanRadius(d, k1, k3, a, b, r, &status, 0)) {
      EXPECT_TRUE(TangentTo(e->circle, k1->circle));
      EXPECT_TRUE(TangentTo(e->circle, k3->circle));
    }
    // With a given radius of 10 and a new one of 5, the line passes about 20 from the centre;
    // shifted inwards by 5 it grazes the ring of radius 15 on which the new centre must lie.
    Point foot = rnd.At(k1->circle.centre, k1->circle.radius + 2 * r + rnd.Small());
    Element* grazing = LineElement(d, foot, {foot.x - (foot.y - k1->circle.centre.y),
                                             foot.y + (foot.x - k1->circle.centre.x)});
    if (Element* e = CreateCircleTanTanRadius(d, grazing, k1, foot, k1->circle.centre, r, nullptr, 0)) {
      EXPECT_NEAR(DistanceToLine(e->circle.centre, grazing->line), r, kTol);
      EXPECT_TRUE(TangentTo(e->circle, k1->circle));
    }
    if (Element* e = CreateCircleTangentTwoCircles(d, k1, k2, a, b, c, r, 0)) {
      EXPECT_TRUE(TangentTo(e->circle, k1->circle));
      EXPECT_TRUE(TangentTo(e->circle, k2->circle))
          << std::setprecision(17) << k1->circle.centre.x << "," << k1->circle.centre.y << " R"
          << k1->circle.radius << " | " << k2->circle.centre.x << "," << k2->circle.centre.y << " R"
          << k2->circle.radius << " | a " << a.x << "," << a.y << " b " << b.x << "," << b.y
          << " side " << c.x << "," << c.y << " r " << r << " -> " << e->circle.centre.x << ","
          << e->circle.centre.y;
    }
    if (Element* e = CreateCirclePointCircleRadius(d, p1, k1, a, c, r, 0)) {
      EXPECT_TRUE(OnCircleOf(p1, e->circle.centre, r));
      EXPECT_TRUE(TangentTo(e->circle, k1->circle));
    }
    if (Element* e = CreateCirclePointTanRadius(d, p1, k1, a, r, &status, 0)) {
      EXPECT_TRUE(OnCircleOf(p1, e->circle.centre, r));
      EXPECT_TRUE(TangentTo(e->circle, k1->circle));
    }
    if (Element* e = CreateCirclePointTanRadius(d, p1, l0, a, r, &status, 0)) {
      EXPECT_TRUE(OnCircleOf(p1, e->circle.centre, r));
      EXPECT_NEAR(DistanceToLine(e->circle.centre, l0->line), r, kTol);
    }
    if (Element* e = CreateCircleLineLineLine(d, l0, l1, l2, a, b, c, 1)) {
      double radius = e->circle.radius;
      for (Element* l : {l0, l1, l2}) {
        EXPECT_NEAR(DistanceToLine(e->circle.centre, l->line), radius, kTol);
      }
      EXPECT_LE(DistanceToLine(e->circle.start, l0->line) * DistanceToLine(e->circle.start, l2->line),
                kTol);
    }
    Element* around = CreateCircleCentreTangent(d, k1, p1, a, 0);
    // A touching circle exists about any centre, so null is a failure here, and ASSERT stops
    // before the pointer is used.
    ASSERT_NE(around, nullptr);
    EXPECT_TRUE(TangentTo(around->circle, k1->circle));
    Element* onLine = CreateCircleCentreTangent(d, l0, p1, a, 0);
    EXPECT_NEAR(DistanceToLine(p1, l0->line), onLine->circle.radius, kTol);
    Point sidePoint = rnd.P();
    // The offset runs from -24.5 to 25, so it can ask for more shrinking than the radius allows;
    // null is accepted then. The centre must match exactly, not just within tolerance.
    if (Element* e = CreateConcentricCircle(d, k1, &sidePoint, rnd.Radius() - 25)) {
      EXPECT_EQ(e->circle.centre, k1->circle.centre);
      EXPECT_GE(e->circle.radius, 0);
    }
  }
  ExpectDocumentFinite(d);
}

}  // namespace
}  // namespace korv
