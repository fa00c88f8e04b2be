/*
 * Builds wire models from shape parameters and checks their facet counts, edge kinds and point
 * coordinates. Each test fills a ShapeWireModel through a builder and reads its first `count`
 * facets; Kinds and CountKinds reduce those facets to kind sequences that compare in one step. The
 * expected ring counts rest on 36 facets for a full turn, so one facet covers 10 degrees. Several
 * expected coordinates lean on the default values of the parameter structs, so changing a default
 * moves those numbers.
 */
#include "design/shapes/wire_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace korv {
namespace {

std::vector<std::uint32_t> Kinds(const WireFacet& f) {
  std::vector<std::uint32_t> k;
  for (int i = 0; i < f.pointCount; ++i) k.push_back(f.points[i].kind);
  return k;
}

using K = std::vector<std::uint32_t>;
const K kRing{1, 2, 1, 2};
const K kFlat{1, 5, 1, 5};

// Compares whole sequences, so length and order matter: {2, 1, 2, 1} does not count as kRing.
int CountKinds(const ShapeWireModel& m, const K& kinds) {
  int n = 0;
  for (int i = 0; i < m.count; ++i) n += Kinds(m.facets[i]) == kinds;
  return n;
}

TEST(WireModel, RingsSpanFromSeamToFinish) {
  struct Case {
    double seam, finish;
    int facets;
  };
  // Only whole 10-degree steps become facets. Equal angles mean a full ring, 350 to 20 runs
  // through 0 and spans 30 degrees for 3 facets, and spans of 5 or 9 degrees give none.
  for (const Case& c : {Case{0, 0, 36}, Case{0, 180, 18}, Case{350, 20, 3}, Case{10, 15, 0}, Case{90, 99, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.seam << " to " << c.finish);
    ShapeWireModel m;
    RightCylinderParameters p;
    p.seamAngle = c.seam;
    p.finishAngle = c.finish;
    BuildRightCylinderModel(p, m);
    ASSERT_EQ(m.count, c.facets);
    if (c.facets == 36) {
      EXPECT_EQ(CountKinds(m, kRing), 36) << "a full ring has no open ends";
    }
    // The lower bound matters for the empty cases: with 0 facets the last index below would be -1.
    if (c.facets > 0 && c.facets < 36) {
      // An open ring's two end generators are outlines.
      EXPECT_EQ(Kinds(m.facets[0]), (K{1, 2, 1, 1}));
      // Entry 3 turns to 1 in the first facet and entry 1 in the last, so entry 3 faces the seam
      // and entry 1 the finish.
      EXPECT_EQ(Kinds(m.facets[c.facets - 1]), (K{1, 1, 1, 2}));
    }
  }
}

TEST(WireModel, CylinderEndsAndConeRims) {
  {
    // A plane end at angle 0 is square: every left rim point at one x.
    ShapeWireModel m;
    RightCylinderParameters p;
    p.angleA = 0;
    p.angleA2 = 30;
    BuildRightCylinderModel(p, m);
    float x = m.facets[0].points[0].x;
    float right = m.facets[0].points[2].x;
    for (int i = 0; i < m.count; ++i) {
      EXPECT_FLOAT_EQ(m.facets[i].points[0].x, x);
      right = std::max(right, m.facets[i].points[2].x);
    }
    // tan(30°)·500 is about 288.7, so the square end is expected at -(1000 - 288.7) / 2, about
    // -355.7: the cut at one end also shifts the other.
    EXPECT_FLOAT_EQ(x, -(1000 - std::tan(30 * 3.141592654 / 180) * 500) / 2) << "the right end's allowance";
    EXPECT_GT(right, -x) << "the cut end reaches beyond half the length";
  }
  {
    ShapeWireModel m;
    ObliqueCylinderParameters p;
    p.seamAngle = 90;  // not used: always a full ring
    BuildObliqueCylinderModel(p, m);
    EXPECT_EQ(m.count, 36);
  }
  {
    // Uncut right cone: the two circles at -h/2 and +h/2; d = 0 gives the apex.
    ShapeWireModel m;
    RightConeParameters p;
    p.topCutAngle = p.bottomCutAngle = 0;
    p.smallDiameter = 0;
    p.fullHeight = 0;
    BuildRightConeModel(p, m);
    ASSERT_EQ(m.count, 36);
    for (int i = 0; i < m.count; ++i) {
      const WireFacet& f = m.facets[i];
      // Point 0 lies on the small circle and point 2 on the large one, whose expected radius is
      // 400.
      EXPECT_FLOAT_EQ(f.points[0].y, -500);
      EXPECT_FLOAT_EQ(f.points[0].x, 0);
      EXPECT_FLOAT_EQ(f.points[2].y, 500);
      EXPECT_NEAR(std::hypot(f.points[2].x, f.points[2].z), 400, 1e-3);
    }
    // A cut top rim lies between the circles, never beyond them.
    p.smallDiameter = 400;
    p.topCutAngle = 30;
    BuildRightConeModel(p, m);
    for (int i = 0; i < m.count; ++i) {
      // The extra 0.001 absorbs float rounding for points lying exactly on a circle.
      EXPECT_GE(m.facets[i].points[0].y, -500.001f);
      EXPECT_LE(m.facets[i].points[0].y, 500.001f);
    }
  }
  {
    ShapeWireModel m;
    ObliqueConeParameters p;
    p.finishAngle = 90;
    BuildObliqueConeModel(p, m);
    EXPECT_EQ(m.count, 9);
  }
}

TEST(WireModel, TransformerFacetsAndEdgeKinds) {
  TransformerParameters rect;
  rect.topShape = kTopRectangle;
  rect.bottomShape = kBottomRectangle;
  TransformerParameters circleRect;
  circleRect.bottomShape = kBottomRectangle;
  TransformerParameters slot;
  TransformerParameters semi;
  semi.bottomShape = kBottomSemiRectangle;
  struct Case {
    const char* name;
    TransformerParameters p;
    double bendRadius;
    void (*build)(const TransformerParameters&, ShapeWireModel&);
    int facets;
    int flat;
    int folds;  // kind-5 generators of curved facets
  };
  // Apart from the sharp rectangles, each count is the flat faces plus 36 curved facets: 4 + 36 =
  // 40, 2 + 36 = 38, 3 + 36 = 39. The folds are then twice the flat faces, as each flat face is
  // bordered by two.
  const Case cases[] = {
      {"rectangles, sharp", rect, 0, BuildRectangleTransformerModel, 4, 4, 0},
      {"rectangles, bend radius", rect, 50, BuildRectangleTransformerModel, 40, 4, 8},
      {"circle to rectangle, sharp", circleRect, 0, BuildCircleToRectangleModel, 40, 4, 8},
      {"circle to rectangle, rounded", circleRect, 40, BuildCircleToRectangleModel, 40, 4, 8},
      {"circle to rectangle, inclined", circleRect, 40, BuildInclinedCircleToRectangleModel, 40, 4, 8},
      {"circle to slot", slot, 0, BuildCircleToSlotModel, 38, 2, 4},
      {"semi-circle to rectangle", semi, 20, BuildSemiCircleToRectangleModel, 39, 3, 6},
  };
  // Taken by value because the bend radius and angle are written into it; the table and circleRect
  // keep their own values.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.p.bendRadius = c.bendRadius;
    c.p.inclinedAngle = 25;
    ShapeWireModel m;
    c.build(c.p, m);
    EXPECT_EQ(m.count, c.facets);
    EXPECT_EQ(CountKinds(m, kFlat), c.flat);
    int folds = 0;
    for (int i = 0; i < m.count; ++i) {
      K k = Kinds(m.facets[i]);
      if (k == kFlat) continue;
      EXPECT_EQ(k[0], 1u);
      EXPECT_EQ(k[2], 1u);
      // Entries 1 and 3 are the generators, so a curved facet can add up to two folds; flat faces
      // were skipped above.
      folds += (k[1] == 5) + (k[3] == 5);
    }
    EXPECT_EQ(folds, c.folds);
  }
  // The inclined bottom keeps its +x side at +H/2 and brings the -x side
  // nearer the top circle by sin(i)·X.
  ShapeWireModel m;
  circleRect.inclinedAngle = -30;
  BuildInclinedCircleToRectangleModel(circleRect, m);
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < m.count; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (m.facets[i].points[j].y < -400) continue;  // the top circle, at -500
      low = std::min(low, m.facets[i].points[j].y);
      high = std::max(high, m.facets[i].points[j].y);
    }
  }
  EXPECT_FLOAT_EQ(high, 500);
  // sin(30°) is 0.5 and X is 1000, so the near side is expected at 500 - 500 = 0.
  EXPECT_NEAR(low, 500 - 0.5 * 1000, 1e-3);
}

TEST(WireModel, LobsterPiecesFillTheModel) {
  struct Case {
    int method;
    int pieces;
    int facets;
  };
  // Each piece takes 36 facets: 3 pieces give 108 and 10 give exactly 360, while 11 would need 396
  // and stop at 360.
  for (const Case& c : {Case{kLobsterObliqueMethod, 3, 108}, Case{kLobsterRightMethod, 3, 108},
                        Case{kLobsterObliqueMethod, 10, 360}, Case{kLobsterRightMethod, 11, 360}}) {
    SCOPED_TRACE(::testing::Message() << c.method << " " << c.pieces);
    LobsterBackParameters p;
    p.method = c.method;
    p.pieces = c.pieces;
    ShapeWireModel m;
    if (c.method == kLobsterObliqueMethod) {
      BuildObliqueLobsterModel(p, m);
    } else {
      BuildRightLobsterModel(p, m);
    }
    EXPECT_EQ(m.count, c.facets) << "facets beyond 360 are dropped";
  }
  // Neighbouring pieces meet on their joint: piece 0's first rim is piece
  // 1's second.
  LobsterBackParameters p;
  ShapeWireModel m;
  BuildObliqueLobsterModel(p, m);
  for (int i = 0; i < 36; ++i) {
    const WirePoint& a = m.facets[i].points[1];
    // Piece 1 starts at facet 36, so facet i of one piece is paired with facet i of the next.
    const WirePoint& b = m.facets[36 + i].points[2];
    EXPECT_NEAR(a.x, b.x, 1e-2);
    EXPECT_NEAR(a.y, b.y, 1e-2);
    EXPECT_NEAR(a.z, b.z, 1e-2);
  }
}

TEST(WireModel, AddFacetRefusesBeyondCapacity) {
  ShapeWireModel m;
  WireFacet f;
  f.pointCount = 4;
  for (int i = 0; i < kWireModelCapacity; ++i) ASSERT_EQ(AddFacet(m, f), 1);
  // A full model answers 0 and keeps its count, so a caller can detect the dropped facet.
  EXPECT_EQ(AddFacet(m, f), 0);
  EXPECT_EQ(m.count, kWireModelCapacity);
  ClearModel(m);
  EXPECT_EQ(m.count, 0);
  EXPECT_EQ(m.orderCount, 0);
}

}  // namespace
}  // namespace korv
