#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "common/model/tolerances.h"
#include "common/profile/profile_area.h"
#include "design/shapes/curved_transformers.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/tests/shape_fixtures.h"
#include "design/shapes/transformer_check.h"
#include "design/shapes/transformer_development.h"
#include "design/shapes/transformer_strip.h"

namespace korv {
namespace {

using testing::ShapeDoc;
using testing::Vertices;

enum Variant { kCircleToRectangle = 2, kCircleToSlot = 3, kSemiCircle = 4 };

TransformerParameters Record(Variant variant) {
  return testing::CircleTransformerRecord(variant == kCircleToRectangle ? kBottomRectangle
                                          : variant == kCircleToSlot    ? kBottomSlot
                                                                        : kBottomSemiRectangle);
}

// Runs the check and the variant's development with the generators kept.
std::vector<LaidGenerator> DevelopCurved(ShapeDoc& doc, const TransformerParameters& record, double accuracy = 0.1) {
  ShapeState().transformer = record;
  EXPECT_EQ(ValidateTransformer(ShapeState()), 1) << ShapeState().developmentError;
  if (!ShapeState().transformerCopy) return {};
  TransformerRun run;
  run.dc = &doc.draw;
  run.design = &doc.design;
  run.x = 50;
  run.y = 70;
  run.gap = 10;
  run.accuracy = accuracy;
  std::vector<LaidGenerator> laid;
  const TransformerParameters& w = *ShapeState().transformerCopy;
  switch (GetTransformerVariant(w)) {
    case 2:
      DevelopCircleToRectangle(w, run, &laid);
      break;
    case 3:
      DevelopCircleToSlot(w, run, &laid);
      break;
    default:
      DevelopSemiCircleToRectangle(w, run, &laid);
      break;
  }
  return laid;
}

double Flat(const Point& a, const Point& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// How the outline steps between two generators are laid: not checked, as
// their 3D chords (whole-degree triangles), or unrolled from the cone the
// stretch lies on (adaptive stations): then a step is never shorter than
// its chord and, for steps of up to 40 degrees, at most 2% longer.
enum class Steps { kUnchecked, kChords, kUnrolled };

// Each generator keeps its true 3D length in the flat pattern, and so do
// the outline steps between generators as `steps` says.
void ExpectTrueLengths(const std::vector<LaidGenerator>& laid, Steps steps) {
  ASSERT_FALSE(laid.empty());
  for (std::size_t i = 0; i < laid.size(); ++i) {
    const LaidGenerator& g = laid[i];
    ASSERT_NEAR(Flat(g.flatBottom, g.flatTop), Distance3D(g.bottom, g.top), 0.01) << i;
    if (steps == Steps::kUnchecked || i == 0 || laid[i - 1].piece != g.piece) continue;
    const LaidGenerator& h = laid[i - 1];
    double top = Distance3D(h.top, g.top), bottom = Distance3D(h.bottom, g.bottom);
    if (steps == Steps::kChords) {
      ASSERT_NEAR(Flat(h.flatTop, g.flatTop), top, 0.01) << i;
      ASSERT_NEAR(Flat(h.flatBottom, g.flatBottom), bottom, 0.01) << i;
    } else {
      ASSERT_GE(Flat(h.flatTop, g.flatTop), top - 0.01) << i;
      ASSERT_LE(Flat(h.flatTop, g.flatTop), top * 1.02 + 0.01) << i;
      ASSERT_GE(Flat(h.flatBottom, g.flatBottom), bottom - 0.01) << i;
      ASSERT_LE(Flat(h.flatBottom, g.flatBottom), bottom * 1.02 + 0.01) << i;
    }
  }
}

TEST(CurvedTransformers, GeneratorsAndOutlineStepsKeepTheirTrueLengths) {
  struct Case {
    const char* name;
    Variant variant;
    double bendRadius;
    double inclined;
    int sideCut;
    int pieces;
  };
  const Case cases[] = {
      {"circle to rectangle, sharp corners", kCircleToRectangle, 0, 0, 0, 1},
      {"circle to rectangle, bend radius 40", kCircleToRectangle, 40, 0, 1, 2},
      {"circle to rectangle inclined 20 degrees", kCircleToRectangle, 40, 20, 0, 4},
      {"circle to rectangle inclined -15, sharp", kCircleToRectangle, 0, -15, 1, 1},
      {"circle to slot", kCircleToSlot, 0, 0, 0, 1},
      {"circle to slot, side cut", kCircleToSlot, 0, 0, 1, 2},
      {"semi-circle to rectangle", kSemiCircle, 0, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeDoc doc;
    TransformerParameters record = Record(c.variant);
    record.bendRadius = c.bendRadius;
    record.inclinedAngle = c.inclined;
    record.sideCut = c.sideCut;
    record.pieces = c.pieces;
    std::vector<LaidGenerator> laid = DevelopCurved(doc, record);
    ExpectTrueLengths(laid, c.variant == kCircleToRectangle ? Steps::kChords : Steps::kUnrolled);
    EXPECT_EQ(static_cast<int>(doc.Profiles().size()), c.pieces);
  }
  // The semi-circle's flat sides carry the bend allowance, so only the
  // generators keep their lengths there.
  ShapeDoc doc;
  TransformerParameters record = Record(kSemiCircle);
  record.thickness = 2;
  record.bendRadius = 30;
  ExpectTrueLengths(DevelopCurved(doc, record), Steps::kUnchecked);
}

// The top outline of a one-piece circle to rectangle: from the first top
// point to the last one.
double TopOutlineLength(const ShapeDoc& doc, const std::vector<LaidGenerator>& laid) {
  std::vector<Point> v = Vertices(doc.Profiles().front());
  Point last{laid.back().flatTop.x + 50, laid.back().flatTop.y + 70};
  double length = 0;
  for (std::size_t i = 1; i + 1 < v.size(); ++i) {
    length += Flat(v[i], v[i + 1]);
    if (Flat(v[i + 1], last) < 1e-6) return length;
  }
  ADD_FAILURE() << "the last top point is not on the outline";
  return 0;
}

TEST(CurvedTransformers, TopCurveIsTheCircumferenceWithinAccuracy) {
  for (double accuracy : {0.0, 0.1, 1.0}) {
    SCOPED_TRACE(accuracy);
    ShapeDoc doc;
    TransformerParameters record = Record(kCircleToRectangle);
    std::vector<LaidGenerator> laid = DevelopCurved(doc, record, accuracy);
    double circumference = PI * 500;
    double top = TopOutlineLength(doc, laid);
    EXPECT_LE(top, circumference);
    // Whole-degree chords lose 0.02 mm of the 1570.8; each coarser chord
    // loses at most (8/3)·s²/c of its arc, s the Accuracy.
    EXPECT_GT(top, circumference - 0.03 - 60 * accuracy * accuracy);
    std::vector<Point> v = Vertices(doc.Profiles().front());
    if (accuracy == 0) {
      EXPECT_GT(v.size(), 360u) << "every degree of the top circle is kept";
    } else {
      EXPECT_LT(v.size(), 200u) << "the flat curve is reduced within the Accuracy";
    }
  }
}

TEST(CurvedTransformers, SharpCornersAreFansAroundTheCorners) {
  ShapeDoc doc;
  TransformerParameters record = Record(kCircleToRectangle);
  std::vector<LaidGenerator> laid = DevelopCurved(doc, record);
  std::set<std::pair<long, long>> bottoms;
  for (const LaidGenerator& g : laid) bottoms.insert({std::lround(g.bottom.x * 1000), std::lround(g.bottom.y * 1000)});
  EXPECT_EQ(bottoms.size(), 4u) << "every generator ends in a corner";
  // Four fold lines inside the one piece at the flat sides' far edges, and
  // three at the quadrant ends before them.
  std::size_t folds = 0;
  for (Element* e : doc.OfKind(kLineKind)) folds += e->useCount == 0;
  EXPECT_EQ(folds, 7u);
}

// The farthest any generator end of `fine` lies from the first profile of
// `coarse` (both laid from the reference point 50, 70).
double FarthestFromOutline(const std::vector<LaidGenerator>& fine, const ShapeDoc& coarse) {
  std::vector<Point> outline = Vertices(coarse.Profiles().front());
  double worst = 0;
  for (const LaidGenerator& g : fine) {
    for (const Point& end : {g.flatTop, g.flatBottom}) {
      Point p{end.x + 50, end.y + 70};
      double nearest = 1e9;
      for (std::size_t i = 0; i < outline.size(); ++i) {
        nearest = std::min(nearest, DistanceToSegment(p, outline[i], outline[(i + 1) % outline.size()]));
      }
      worst = std::max(worst, nearest);
    }
  }
  return worst;
}

// The slot's conical faces are walked with adaptive stations on the top
// circle: whole degrees at Accuracy 0; otherwise three whole degrees, then
// steps from the developed curve, the last station on the tangent point.
// The cones develop exactly, so the fine pattern's top points must lie
// within the Accuracy of the coarse outline.
TEST(CurvedTransformers, SlotConesWalkAdaptiveStations) {
  ShapeDoc fineDoc, coarseDoc;
  TransformerParameters record = Record(kCircleToSlot);
  std::vector<LaidGenerator> fine = DevelopCurved(fineDoc, record, 0);
  std::vector<LaidGenerator> coarse = DevelopCurved(coarseDoc, record, 0.1);
  // The top's angle at each generator whose top moved, in walking order.
  auto steps = [](const std::vector<LaidGenerator>& laid) {
    std::vector<double> out;
    for (std::size_t i = 1; i < laid.size(); ++i) {
      const Point3D& a = laid[i - 1].top;
      const Point3D& b = laid[i].top;
      if (Distance3D(a, b) < 1e-9) continue;
      double step = (std::atan2(b.y, b.x) - std::atan2(a.y, a.x)) * 180 / PI;
      out.push_back(std::remainder(step, 360.0));
    }
    return out;
  };
  std::vector<double> fineSteps = steps(fine);
  ASSERT_EQ(fineSteps.size(), 360u) << "two faces of 180 whole degrees";
  for (double step : fineSteps) ASSERT_NEAR(step, 1, 1e-6);
  std::vector<double> coarseSteps = steps(coarse);
  ASSERT_GT(coarseSteps.size(), 6u);
  EXPECT_LT(coarseSteps.size(), 120u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(coarseSteps[i], 1, 1e-6) << i;
  EXPECT_GT(*std::max_element(coarseSteps.begin(), coarseSteps.end()), 3);
  double total = 0;
  for (double step : coarseSteps) total += step;
  EXPECT_NEAR(total, 360, 1e-6) << "each face ends on its tangent point";

  double worst = FarthestFromOutline(fine, coarseDoc);
  EXPECT_LE(worst, 0.1 + 1e-6);
  EXPECT_GT(worst, 0.01) << "the coarse outline does cut the curve";
  // Unrolled, the top keeps the circle's length but for what the chords cut.
  for (auto* run : {&fineDoc, &coarseDoc}) {
    double top = TopOutlineLength(*run, run == &fineDoc ? fine : coarse);
    EXPECT_LE(top, PI * 500 + 1e-6);
    EXPECT_GT(top, PI * 500 - 0.03 - 60 * 0.1 * 0.1);
  }
}

// The semi-circle's stretches are fans about a fixed end: walked with
// adaptive stations they still follow the whole-degree pattern within the
// Accuracy, whatever section the seam starts on.
TEST(CurvedTransformers, SemiCircleStretchesFollowTheFinePattern) {
  for (int seam : {0, 90, 180, 270}) {
    SCOPED_TRACE(seam);
    ShapeDoc fineDoc, coarseDoc;
    TransformerParameters record = Record(kSemiCircle);
    record.seamAngle = seam;
    std::vector<LaidGenerator> fine = DevelopCurved(fineDoc, record, 0);
    std::vector<LaidGenerator> coarse = DevelopCurved(coarseDoc, record, 0.1);
    EXPECT_LT(coarse.size() * 3, fine.size()) << "far fewer stations";
    EXPECT_LE(FarthestFromOutline(fine, coarseDoc), 0.1 + 1e-6);
  }
}

TEST(CurvedTransformers, PiecesStartOnTheLastEdgeMovedByTheGap) {
  struct Case {
    Variant variant;
    int pieces;
    int sideCut;
  };
  for (const Case& c : {Case{kCircleToRectangle, 4, 0}, Case{kCircleToRectangle, 2, 1}, Case{kCircleToSlot, 4, 0},
                        Case{kCircleToSlot, 2, 1}, Case{kSemiCircle, 4, 0}, Case{kSemiCircle, 2, 0}}) {
    SCOPED_TRACE(::testing::Message() << "variant " << c.variant << " pieces " << c.pieces);
    ShapeDoc doc;
    TransformerParameters record = Record(c.variant);
    record.pieces = c.pieces;
    record.sideCut = c.sideCut;
    std::vector<LaidGenerator> laid = DevelopCurved(doc, record);
    EXPECT_EQ(static_cast<int>(doc.Profiles().size()), c.pieces);
    int splits = 0;
    for (std::size_t i = 1; i < laid.size(); ++i) {
      if (laid[i].piece == laid[i - 1].piece) continue;
      ++splits;
      const LaidGenerator& a = laid[i - 1];
      const LaidGenerator& b = laid[i];
      EXPECT_NEAR(Flat(a.flatBottom, b.flatBottom), 10, 1e-9);
      EXPECT_NEAR(Flat(a.flatTop, b.flatTop), 10, 1e-9);
      EXPECT_NEAR(DistanceToSegment(b.flatBottom, a.flatBottom, a.flatTop), 10, 1e-9) << "at right angles";
    }
    EXPECT_EQ(splits, c.pieces - 1);
  }
}

// With the side cut a piece begins and ends at the middle of a flat side.
TEST(CurvedTransformers, SideCutsRunThroughTheMiddleOfAFlatSide) {
  {
    SCOPED_TRACE("circle to slot, two pieces");
    ShapeDoc doc;
    TransformerParameters record = Record(kCircleToSlot);
    record.sideCut = 1;
    record.pieces = 4;       // limited to 2
    record.seamAngle = 180;  // the side cut's seam is 90
    std::vector<LaidGenerator> laid = DevelopCurved(doc, record);
    ASSERT_EQ(doc.Profiles().size(), 2u);
    for (std::size_t i = 0; i < laid.size(); ++i) {
      bool first = i == 0 || laid[i - 1].piece != laid[i].piece;
      bool last = i + 1 == laid.size() || laid[i + 1].piece != laid[i].piece;
      if (!first && !last) continue;
      EXPECT_NEAR(laid[i].bottom.x, 0, 1e-9) << i;
      EXPECT_NEAR(std::fabs(laid[i].bottom.y), 150, 1e-9) << i;
      EXPECT_NEAR(laid[i].top.x, 0, 1e-6) << "the top tangent point";
    }
    // The half triangle is a right triangle on the side's middle.
    const LaidGenerator& g = laid[0];
    const LaidGenerator& h = laid[1];
    double legBottom = Flat(g.flatBottom, h.flatBottom);
    EXPECT_NEAR(legBottom, (900 - 300) / 2.0, 1e-6);
    EXPECT_NEAR(Flat(g.flatTop, g.flatBottom) * Flat(g.flatTop, g.flatBottom) + legBottom * legBottom,
                Flat(h.flatTop, h.flatBottom) * Flat(h.flatTop, h.flatBottom), 1e-3);
  }
  {
    SCOPED_TRACE("semi-circle, one piece of fifteen sections");
    ShapeDoc doc;
    TransformerParameters record = Record(kSemiCircle);
    record.sideCut = 1;
    record.pieces = 2;  // the side cut makes one piece
    std::vector<LaidGenerator> laid = DevelopCurved(doc, record);
    ASSERT_EQ(doc.Profiles().size(), 1u);
    // It starts and ends on the foot of the full side's altitude.
    EXPECT_NEAR(laid.front().bottom.x, -150, 1e-9);
    EXPECT_NEAR(laid.back().bottom.x, -150, 1e-9);
    EXPECT_NEAR(laid.front().bottom.y, laid.back().bottom.y, 1e-9);
    EXPECT_GT(std::fabs(laid.front().bottom.y), 0) << "the top is offset, so the foot is not the side's middle";
    EXPECT_LT(std::fabs(laid.front().bottom.y), 150);
    // The full side is walked twice (both halves), every other section once:
    // its top point faces the side at both ends.
    EXPECT_NEAR(laid.front().top.x, laid.back().top.x, 1e-9);
  }
}

TEST(CurvedTransformers, ClosedProfilesForEverySeamAndAccuracy) {
  for (Variant variant : {kCircleToRectangle, kCircleToSlot, kSemiCircle}) {
    for (int seam : {0, 90, 180, 270, 360}) {
      for (double accuracy : {0.0, 0.1}) {
        for (int sideCut : {0, 1}) {
          for (int pieces : {1, 2, 4}) {
            SCOPED_TRACE(::testing::Message() << "variant " << variant << " seam " << seam << " accuracy " << accuracy
                                              << " side cut " << sideCut << " pieces " << pieces);
            ShapeDoc doc;
            TransformerParameters record = Record(variant);
            record.seamAngle = seam;
            record.sideCut = sideCut;
            record.pieces = pieces;
            record.bendRadius = variant == kCircleToRectangle && pieces == 2 ? 25 : 0;
            std::vector<LaidGenerator> laid = DevelopCurved(doc, record, accuracy);
            std::vector<Element*> profiles = doc.Profiles();
            ASSERT_FALSE(profiles.empty());
            double area = 0;
            for (Element* p : profiles) {
              EXPECT_EQ(p->profile.flags, kProfileComplete);
              std::vector<Point> v = Vertices(p);
              for (const Point& q : v) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
              area += testing::ShoelaceArea(v);
            }
            for (Element* e : doc.OfKind(kLineKind)) {
              ASSERT_TRUE(std::isfinite(e->line.start.x) && std::isfinite(e->line.end.y));
            }
            EXPECT_GT(area, 0);
          }
        }
      }
    }
  }
}

TEST(CurvedTransformers, SeamsTurnTheSameSurface) {
  // The same surface whatever the seam: the pieces' areas add up alike.
  for (Variant variant : {kCircleToRectangle, kCircleToSlot, kSemiCircle}) {
    std::vector<double> areas;
    for (int seam : {0, 90, 180, 270, 360}) {
      ShapeDoc doc;
      TransformerParameters record = Record(variant);
      record.seamAngle = seam;
      DevelopCurved(doc, record, 0);
      double area = 0;
      for (Element* p : doc.Profiles()) area += testing::ShoelaceArea(Vertices(p));
      areas.push_back(area);
    }
    for (double a : areas) EXPECT_NEAR(a, areas.front(), areas.front() * 1e-4) << variant;
  }
}

// The semi-circle's seam is the dialog's plus 180: the strip starts on the
// generator of its starting section.
TEST(CurvedTransformers, SemiCircleSeamsPickTheirStartingSection) {
  struct Case {
    int seam;
    Point3D bottom;  // the first generator's bottom end
  };
  const Case cases[] = {
      {0, {0, 150, 0}},        // 180: section 3, the half circle's end
      {90, {0, -150, 0}},      // 270: section 14, from the half circle's other end
      {180, {-150, -150, 0}},  // 360: section 1, the full side's first corner
      {270, {-150, 150, 0}},   // 90: section 2, the half side from the corner
      {360, {0, 150, 0}},      // 540 - 360 = 180: as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seam);
    ShapeDoc doc;
    TransformerParameters record = Record(kSemiCircle);
    record.seamAngle = c.seam;
    std::vector<LaidGenerator> laid = DevelopCurved(doc, record);
    ASSERT_FALSE(laid.empty());
    EXPECT_NEAR(laid.front().bottom.x, c.bottom.x, 1e-6);
    EXPECT_NEAR(laid.front().bottom.y, c.bottom.y, 1e-6);
    EXPECT_NEAR(laid.back().bottom.x, c.bottom.x, 1e-6) << "the strip closes where it began";
    EXPECT_NEAR(laid.back().bottom.y, c.bottom.y, 1e-6);
  }
}

// The semi-circle relieves the bottom end of each flat side triangle; a
// relief takes material away.
TEST(CurvedTransformers, SemiCircleReliefsAtTheFlatSides) {
  ShapeDoc plain, relieved;
  TransformerParameters record = Record(kSemiCircle);
  record.sideCut = 1;
  DevelopCurved(plain, record);
  record.cornerRelief = 1;
  record.reliefSize = 6;
  ShapeState().transformer = record;
  ASSERT_EQ(ValidateTransformer(ShapeState()), 1);
  ASSERT_EQ(DevelopTransformer(&relieved.draw, relieved.design, 0, 0), 1);
  ASSERT_EQ(relieved.Profiles().size(), 1u);
  Element* profile = relieved.Profiles().front();
  int arcs = 0;
  for (Element* e = profile->profile.first; e != nullptr; e = e->next) arcs += e->kind == kFilletElem2Kind;
  EXPECT_EQ(arcs, 3) << "the full side's far half, the half sides";
  EXPECT_LT(std::fabs(GetProfileArea(profile)), std::fabs(GetProfileArea(plain.Profiles().front())) - 3 * 20);
}

// A zero top diameter passes the check: the top is one point, every
// generator a fan from it, and the pattern stays finite and closed.
TEST(CurvedTransformers, ZeroTopDiameterIsAPyramid) {
  for (int pieces : {1, 4}) {
    ShapeDoc doc;
    TransformerParameters record = Record(kCircleToRectangle);
    record.topDiameter = 0;
    record.pieces = pieces;
    std::vector<LaidGenerator> laid = DevelopCurved(doc, record);
    ExpectTrueLengths(laid, Steps::kChords);
    ASSERT_EQ(static_cast<int>(doc.Profiles().size()), pieces);
    double area = 0;
    for (Element* p : doc.Profiles()) {
      EXPECT_EQ(p->profile.flags, kProfileComplete);
      std::vector<Point> v = Vertices(p);
      for (const Point& q : v) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
      area += testing::ShoelaceArea(v);
    }
    // Four triangles from the apex over the sides.
    Point3D apex{400 - 60, 350 - 40, 600};
    double expected = 0;
    const Point3D corners[] = {{800, 0, 0}, {800, 700, 0}, {0, 700, 0}, {0, 0, 0}};
    for (int k = 0; k < 4; ++k) {
      const Point3D& a = corners[k];
      const Point3D& b = corners[(k + 1) % 4];
      double ab = Distance3D(a, b), pa = Distance3D(apex, a), pb = Distance3D(apex, b);
      double s = (ab + pa + pb) / 2;
      expected += std::sqrt(s * (s - ab) * (s - pa) * (s - pb));
    }
    EXPECT_NEAR(area, expected, 0.01);
  }
}

TEST(CurvedTransformers, AltitudeFootSplitsTheBase) {
  struct Case {
    double a, b, c, fromA, altitude;
  };
  const Case cases[] = {
      {5, 5, 8, 4, 3},             // isosceles: the middle
      {3, 5, 4, 0, 3},             // right angle at a's end
      {3, 6, 4, 2, 4.3011626335},  // the foot beyond a's end: the middle is taken
  };
  for (const Case& c : cases) {
    AltitudeFoot f = SplitAtAltitudeFoot(c.a, c.b, c.c);
    EXPECT_NEAR(f.fromA, c.fromA, 1e-12);
    EXPECT_NEAR(f.fromA + f.fromB, c.c, 1e-12);
    EXPECT_NEAR(f.altitude, c.altitude, 1e-9);
  }
}

TEST(CurvedTransformers, TopCircleStationsAndTheirCorners) {
  CornerCircles corners;
  const double centres[4][2] = {{90, 10}, {90, 70}, {10, 70}, {10, 10}};
  for (int k = 0; k < 4; ++k) {
    corners.corners[k].x = centres[k][0];
    corners.corners[k].y = centres[k][1];
    corners.corners[k].radius = 10;
  }
  Circle3D top;
  top.x = 50;
  top.y = 40;
  top.z = 100;
  top.radius = 20;
  // A boundary gives both corners of the pair and their middle: at 0 the
  // straight part of the side x = 100.
  TopStation s = TopCircleStation(corners, top, 0);
  EXPECT_TRUE(s.boundary);
  EXPECT_NEAR(s.first.x, 100, 1e-6);
  EXPECT_NEAR(s.first.y, 10, 1e-6);
  EXPECT_NEAR(s.second.y, 70, 1e-6);
  EXPECT_NEAR(s.middle.y, 40, 1e-6);
  EXPECT_NEAR(s.top.x, 70, 1e-6);
  // Inside a quadrant: the corner it is fanned around.
  s = TopCircleStation(corners, top, PI / 4);
  EXPECT_FALSE(s.boundary);
  EXPECT_NEAR(s.second.x, 90 + 10 * std::cos(PI / 4), 1e-6);
  EXPECT_NEAR(s.second.y, 70 + 10 * std::sin(PI / 4), 1e-6);
  s = TopCircleStation(corners, top, PI);
  EXPECT_TRUE(s.boundary);
  EXPECT_NEAR(s.first.y, 70, 1e-6) << "pair c2, c3 on the side x = 0";
  EXPECT_NEAR(s.second.y, 10, 1e-6);
  s = TopCircleStation(corners, top, TWO_PI);
  EXPECT_TRUE(s.boundary);
  EXPECT_NEAR(s.first.y, 10, 1e-6) << "exactly 2 pi is the pair c0, c1 again";
}

}  // namespace
}  // namespace korv
