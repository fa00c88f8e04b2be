// Which corner a flat pattern gets where: a relief (an arc about the corner
// point that takes the material round it away) where a transformer asks
// for bend-corner reliefs, a fillet (an arc tangent to both sides) where a
// standard profile asks for rounded corners, and no corner element at all
// where a development rounds nothing. Checked by the geometry of each
// corner element, not by its kind number alone, and for outlines walked
// either way round.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <algorithm>
#include <vector>
#include <string>

#include "common/model/tolerances.h"
#include "common/profile/profile_area.h"
#include "design/shapes/cone_development.h"
#include "design/shapes/cylinder_development.h"
#include "design/shapes/lobster_back.h"
#include "design/shapes/profile_builder.h"
#include "design/shapes/shape_checks.h"
#include "design/shapes/standard_profiles.h"
#include "design/shapes/tests/shape_fixtures.h"
#include "design/shapes/transformer_check.h"
#include "design/shapes/transformer_development.h"

namespace korv {
namespace {

using testing::ShapeDoc;

// Distance of p from the endless line under a profile element.
double OffLine(const Element* onLine, const Point& p) {
  const LineData& l = onLine->pfElem.base->line;
  double dx = l.end.x - l.start.x, dy = l.end.y - l.start.y;
  return std::fabs((p.x - l.start.x) * dy - (p.y - l.start.y) * dx) / std::hypot(dx, dy);
}

bool OnLineKind(const Element* e) { return e != nullptr && e->pfElem.base != nullptr && e->pfElem.base->kind == kLineKind; }

struct CornerCount {
  int reliefs = 0;
  int fillets = 0;
  int others = 0;  // chamfers and overcuts: no development makes them
};

// Counts the corner elements of every profile and checks each one's shape:
// a relief's arc is centred where its two straight neighbours meet, a
// fillet's arc touches both of them.
CornerCount CheckCorners(const ShapeDoc& doc, double radius) {
  CornerCount count;
  for (Element* profile : doc.Profiles()) {
    for (Element* e = profile->profile.first; e != nullptr; e = e->next) {
      if (e->kind == kProfileElemKind) continue;
      Element* before = e->prev != nullptr ? e->prev : profile->profile.last;
      Element* after = e->next != nullptr ? e->next : profile->profile.first;
      if (e->kind != kFilletElemKind && e->kind != kFilletElem2Kind) {
        ++count.others;
        continue;
      }
      const CircleData& arc = e->pfElem.base->circle;
      EXPECT_NEAR(arc.radius, radius, 1e-9);
      if (!OnLineKind(before) || !OnLineKind(after)) continue;
      if (e->kind == kFilletElem2Kind) {
        ++count.reliefs;
        EXPECT_NEAR(OffLine(before, arc.centre), 0, 1e-6) << "a relief is centred on its corner";
        EXPECT_NEAR(OffLine(after, arc.centre), 0, 1e-6) << "a relief is centred on its corner";
      } else {
        ++count.fillets;
        EXPECT_NEAR(OffLine(before, arc.centre), radius, 1e-6) << "a fillet touches its sides";
        EXPECT_NEAR(OffLine(after, arc.centre), radius, 1e-6) << "a fillet touches its sides";
      }
    }
  }
  return count;
}

// Pieces with the side cut, relieved at their fold-line ends.
TransformerParameters RectangleTransformerWith(int pieces, double relief) {
  TransformerParameters p = testing::RectangleTransformerRecord();
  p.pieces = pieces;
  p.sideCut = 1;
  p.cornerRelief = relief > 0 ? 1 : 0;
  p.reliefSize = relief;
  return p;
}

TransformerParameters CurvedTransformer(int bottomShape, double bendRadius, double relief) {
  TransformerParameters p = testing::CircleTransformerRecord(bottomShape);
  p.bendRadius = bendRadius;
  p.sideCut = 1;
  p.cornerRelief = relief > 0 ? 1 : 0;
  p.reliefSize = relief;
  return p;
}

void DevelopTransformerRecord(ShapeDoc& doc, const TransformerParameters& record) {
  ShapeState().transformer = record;
  ASSERT_EQ(ValidateTransformer(ShapeState()), 1);
  ASSERT_EQ(DevelopTransformer(&doc.draw, doc.design, 0, 0), 1);
}

TEST(DevelopmentCorners, EachShapeGetsTheCornersItAsksFor) {
  struct Case {
    std::string name;
    std::function<void(ShapeDoc&)> build;
    double radius;
    bool reliefs;  // some reliefs, and only reliefs
    bool fillets;  // some fillets, and only fillets
  };
  const Case cases[] = {
      {"right cylinder",
       [](ShapeDoc& d) {
         ShapeState().rightCylinder.angleA = 30;
         ASSERT_EQ(DevelopRightCylinder(&d.draw, d.design, 0, 0), 1);
       },
       0, false, false},
      {"oblique cylinder", [](ShapeDoc& d) { ASSERT_EQ(DevelopObliqueCylinder(&d.draw, d.design, 0, 0), 1); }, 0,
       false, false},
      {"right cone",
       [](ShapeDoc& d) {
         ASSERT_EQ(ValidateRightCone(ShapeState()), 1);
         ASSERT_EQ(DevelopRightCone(&d.draw, d.design, 0, 0), 1);
       },
       0, false, false},
      {"oblique cone",
       [](ShapeDoc& d) {
         ASSERT_EQ(ValidateObliqueCone(ShapeState()), 1);
         ASSERT_EQ(DevelopObliqueCone(&d.draw, d.design, 0, 0), 1);
       },
       0, false, false},
      {"lobster back",
       [](ShapeDoc& d) {
         ASSERT_EQ(ValidateLobsterBack(ShapeState()), 1);
         ASSERT_EQ(DevelopLobsterBack(&d.draw, d.design, 0, 0), 1);
       },
       0, false, false},
      {"rectangle transformer without relief",
       [](ShapeDoc& d) { DevelopTransformerRecord(d, RectangleTransformerWith(1, 0)); }, 0, false, false},
      {"rectangle transformer, 4 pieces, relief 8",
       [](ShapeDoc& d) { DevelopTransformerRecord(d, RectangleTransformerWith(4, 8)); }, 8, true, false},
      {"rectangle transformer, 1 strip, relief 8",
       [](ShapeDoc& d) { DevelopTransformerRecord(d, RectangleTransformerWith(1, 8)); }, 8, true, false},
      {"circle to rectangle with bent corners",
       [](ShapeDoc& d) { DevelopTransformerRecord(d, CurvedTransformer(kBottomRectangle, 40, 0)); }, 0, false, false},
      {"semi-circle to rectangle, relief 6",
       [](ShapeDoc& d) { DevelopTransformerRecord(d, CurvedTransformer(kBottomSemiRectangle, 0, 6)); }, 6, true,
       false},
      {"standard rectangle with corner radius",
       [](ShapeDoc& d) {
         ShapeState().standard.rectCornerRadius = 5;
         BuildRectangleProfile(d.design, 10, 20);
       },
       5, false, true},
      {"standard rectangle turned half round",
       [](ShapeDoc& d) {
         ShapeState().standard.rectCornerRadius = 5;
         ShapeState().standard.rectAngle = 180;
         BuildRectangleProfile(d.design, 10, 20);
       },
       5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeDoc doc;
    c.build(doc);
    ASSERT_FALSE(doc.Profiles().empty());
    CornerCount count = CheckCorners(doc, c.radius);
    EXPECT_EQ(count.others, 0);
    EXPECT_EQ(count.reliefs > 0, c.reliefs);
    EXPECT_EQ(count.fillets > 0, c.fillets);
  }
}

// A relief that does not fit beside its neighbours (a side shorter than the
// relief, or the first chord of a curve followed closely) leaves its corner
// sharp; the development counts it, so that the command can say so.
TEST(DevelopmentCorners, ReliefsThatDoNotFitAreCounted) {
  struct Case {
    const char* name;
    TransformerParameters record;
    double accuracy;
    int recorded;  // relief corners the development records
    bool refused;
  };
  const Case cases[] = {
      {"rectangle, 4 pieces, relief 8", RectangleTransformerWith(4, 8), 0.1, 8, false},
      {"rectangle, 4 pieces, relief wider than half a side", RectangleTransformerWith(4, 250), 0.1, 8, true},
      {"semi-circle, relief 6", CurvedTransformer(kBottomSemiRectangle, 0, 6), 0.1, 3, false},
      {"semi-circle, relief 6, curve followed at whole degrees", CurvedTransformer(kBottomSemiRectangle, 0, 6), 0, 3,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeDoc doc;
    ProgramConfiguration().user.SDLOption.Accuracy = c.accuracy;
    ShapeState().refusedReliefs = 99;
    DevelopTransformerRecord(doc, c.record);
    CornerCount count = CheckCorners(doc, c.record.reliefSize);
    EXPECT_EQ(count.reliefs + ShapeState().refusedReliefs, c.recorded);
    EXPECT_EQ(ShapeState().refusedReliefs > 0, c.refused) << ShapeState().refusedReliefs;
  }
}

// The builder's recorded corners are reliefs whichever way the outline
// runs: the arc takes away the part of its disc that lies in the material,
// a quarter at a square corner, a half on a straight edge, three quarters
// at a re-entrant corner.
TEST(DevelopmentCorners, BuilderReliefsTakeMaterialAwayEitherWayRound) {
  const double r = 2;
  const double pi = 3.141592653589793;
  struct Case {
    const char* name;
    Point at;
    double disc;  // share of the disc inside the material
  };
  // An L of 20 by 20 with a 10 by 10 notch; (20, 5) lies on a straight side.
  const std::vector<Point> outline = {{0, 0}, {20, 0}, {20, 5}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
  const Case cases[] = {
      {"square corner", {20, 0}, 0.25},
      {"straight edge", {20, 5}, 0.5},
      {"re-entrant corner", {10, 10}, 0.75},
  };
  for (bool clockwise : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (clockwise ? ", clockwise" : ", counter-clockwise"));
      ShapeDoc doc;
      DevelopmentProfileBuilder b = CreateProfileBuilder(doc.design, 0, 0, r);
      StartBuilderProfile(b);
      std::vector<Point> path = outline;
      if (clockwise) std::reverse(path.begin(), path.end());
      for (std::size_t i = 0; i < path.size(); ++i) AddBuilderLine(b, path[i], path[(i + 1) % path.size()]);
      ASSERT_EQ(RecordBuilderCornerAt(b, c.at), 1);
      Element* profile = FinishBuilderProfile(b);
      ASSERT_NE(profile, nullptr);
      CornerCount count = CheckCorners(doc, r);
      EXPECT_EQ(count.reliefs, 1);
      EXPECT_EQ(count.fillets + count.others, 0);
      EXPECT_NEAR(std::fabs(GetProfileArea(profile)), 300 - c.disc * pi * r * r, 1e-6);
    }
  }
}

}  // namespace
}  // namespace korv
