// Skeleton cut lines: where the sets put them and in which order, how parts
// interrupt them, which pieces are delivered, and on random nests that no
// delivered piece comes closer to a part than the internal clearance.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <vector>

#include "common/component/component.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/settings/settings.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_definition.h"
#include "nest/skeleton/skeleton_cutter.h"
#include "nest/skeleton/skeleton_parameters.h"

namespace korv::testing {
namespace {

struct Piece {
  Point a, b;
};
void PrintTo(const Piece& piece, std::ostream* out) {
  *out << "(" << piece.a.x << ", " << piece.a.y << ") -> (" << piece.b.x << ", " << piece.b.y << ")";
}

class SkeletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramConfiguration() = Configuration{};
    ConstructDesign(design);
    header = CreateNestHeader(design);
    header->nest.size[0] = 3000;
    header->nest.size[1] = 1500;
    BuildPlateOutline(design);
    SetSkeletonDefaults(p);
    p.nest = header;
  }
  void TearDown() override { DestroyDesign(design); }

  Element* Polygon(const std::vector<Point>& corners) {
    Element* profile = CreateProfile(design);
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
      Point b = corners[(i + 1) % n];
      JoinElementToProfile(nullptr, design, profile, CreateLineTwoPoints(design, corners[i], b, 1), b, true);
    }
    CloseProfile(nullptr, design, profile, &corners[0], kPlateCloseTolerance);
    return profile;
  }
  Element* Rectangle(double x, double y, double w, double h) {
    return Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
  }
  Element* CircleProfile(Point centre, double r) {
    Element* profile = CreateProfile(design);
    Element* circle = CreateCircle(design, centre, r);
    const Point at{centre.x + r, centre.y};
    AddProfileElement(design, profile, circle, at, at, kProfileElemKind, 0);
    profile->profile.flags = kProfileComplete;
    return profile;
  }
  // A component of the profiles (the first the major, the rest minors),
  // placed at `at` turned by `angle`.
  Element* Part(std::vector<Element*> profiles, Point at, double angle = 0) {
    Element* component = CreateComponent(design, "c:", "job1", "p.cmp", "", 0);
    LeadInRecord in{};
    in.type = 123;
    LeadOutRecord out{};
    out.type = kLeadOutNone;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
      CreateComponentElement(design, component, profiles[i], i == 0 ? kRoleClosedMajor : kRoleMinor, &in, &out);
    }
    return CreatePlacedInstance(design, component, at, angle, 1, 0, 0, 0);
  }

  std::vector<Piece> Pieces() {
    SkeletonCutter cutter(design, p);
    std::vector<Piece> out;
    Piece piece;
    while (cutter.NextSkeletonCut(piece.a, piece.b) != 0) out.push_back(piece);
    return out;
  }
  // Lines of a set on the plate without parts.
  std::vector<Piece> Lines() {
    SkeletonCutter cutter(design, p);
    std::vector<Piece> out;
    for (const SkeletonCutLine& l : cutter.Lines()) out.push_back({l.start, l.end});
    return out;
  }

  DesignDatabase design;
  Element* header = nullptr;
  SkeletonParameters p{};
};

MATCHER_P4(Runs, x1, y1, x2, y2, "") {
  return std::fabs(arg.a.x - x1) < 1e-6 && std::fabs(arg.a.y - y1) < 1e-6 && std::fabs(arg.b.x - x2) < 1e-6 &&
         std::fabs(arg.b.y - y2) < 1e-6;
}
using ::testing::ElementsAre;

TEST_F(SkeletonTest, SetsPlaceTheirLinesInZigZag) {
  p.horizontalFlags = kSkeletonSetOn;
  p.horizontalQuantity = 2;
  EXPECT_THAT(Lines(), ElementsAre(Runs(1000, 15, 1000, 1485), Runs(2000, 1485, 2000, 15)));

  // Two lines end at the bottom, where the crossing set starts, right to
  // left because the other set is on.
  p.verticalFlags = kSkeletonSetOn;
  p.verticalQuantity = 1;
  EXPECT_THAT(Lines(), ElementsAre(Runs(1000, 15, 1000, 1485), Runs(2000, 1485, 2000, 15),
                                   Runs(2985, 750, 15, 750)));

  // Three lines end at the top: the crossing set runs downwards.
  p.horizontalQuantity = 3;
  p.verticalQuantity = 2;
  EXPECT_THAT(Lines(), ElementsAre(Runs(750, 15, 750, 1485), Runs(1500, 1485, 1500, 15), Runs(2250, 15, 2250, 1485),
                                   Runs(2985, 1000, 15, 1000), Runs(15, 500, 2985, 500)));

  // Alone, the crossing set starts left to right.
  p.horizontalFlags = 0;
  EXPECT_THAT(Lines(), ElementsAre(Runs(15, 500, 2985, 500), Runs(2985, 1000, 15, 1000)));

  // By size the last line may lie on the plate's edge.
  p.verticalFlags = 0;
  p.horizontalFlags = kSkeletonSetOn | kSkeletonBySize;
  p.horizontalSize = 1000;
  EXPECT_THAT(Lines(), ElementsAre(Runs(1000, 15, 1000, 1485), Runs(2000, 1485, 2000, 15), Runs(3000, 15, 3000, 1485)));

  // Sets whose count comes out 0 make nothing.
  p.horizontalSize = 3001;
  EXPECT_TRUE(Lines().empty());
  p.horizontalFlags = kSkeletonSetOn;
  p.horizontalQuantity = 0;
  EXPECT_TRUE(Lines().empty());
}

class OneLine : public SkeletonTest {
 protected:
  void SetUp() override {
    SkeletonTest::SetUp();
    p.horizontalFlags = kSkeletonSetOn;
    p.horizontalQuantity = 2;  // x = 1000 upwards, x = 2000 downwards
  }
  std::vector<Piece> FirstLine() {
    std::vector<Piece> out;
    for (const Piece& piece : Pieces()) {
      if (piece.a.x == 1000) out.push_back(piece);
    }
    return out;
  }
};

TEST_F(OneLine, APartCrossedTwiceLeavesTwoPiecesTheClearanceShort) {
  Part({Rectangle(0, 0, 100, 100)}, {950, 700});
  EXPECT_THAT(FirstLine(), ElementsAre(Runs(1000, 15, 1000, 690), Runs(1000, 810, 1000, 1485)));
  // The same on the downward line: its pieces run downwards.
  Part({Rectangle(0, 0, 100, 100)}, {1950, 700});
  const auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_THAT(pieces[2], Runs(2000, 1485, 2000, 810));
  EXPECT_THAT(pieces[3], Runs(2000, 690, 2000, 15));
}

TEST_F(OneLine, WithoutClearanceTheOutlineItselfCuts) {
  p.internalClearance = 0;
  Part({Rectangle(0, 0, 100, 100)}, {950, 700});
  EXPECT_THAT(FirstLine(), ElementsAre(Runs(1000, 15, 1000, 700), Runs(1000, 800, 1000, 1485)));
}

TEST_F(OneLine, TheCutterLeavesTheNestAsItWas) {
  Part({Rectangle(0, 0, 100, 100), Rectangle(20, 20, 30, 30)}, {950, 700});
  design.modified = 0;
  const auto count = design.elementCount;
  const auto members = header->nest.count;
  EXPECT_EQ(FirstLine().size(), 2u);
  EXPECT_EQ(design.elementCount, count);
  EXPECT_EQ(header->nest.count, members);
  EXPECT_EQ(design.modified, 0);
}

TEST_F(OneLine, PartsCloserThanTwiceTheClearanceLeaveNoPieceBetween) {
  Part({Rectangle(0, 0, 100, 100)}, {950, 700});
  Part({Rectangle(0, 0, 100, 100)}, {950, 815});
  EXPECT_THAT(FirstLine(), ElementsAre(Runs(1000, 15, 1000, 690), Runs(1000, 925, 1000, 1485)));
}

TEST_F(OneLine, OutlinesMeetingInOnePointCancelTheirCrossings) {
  p.internalClearance = 0;
  // Two diamonds touching at (1000, 800) on the line.
  Part({Polygon({{0, -50}, {50, 0}, {0, 50}, {-50, 0}})}, {1000, 750});
  Part({Polygon({{0, -50}, {50, 0}, {0, 50}, {-50, 0}})}, {1000, 850});
  EXPECT_THAT(FirstLine(), ElementsAre(Runs(1000, 15, 1000, 700), Runs(1000, 900, 1000, 1485)));
}

TEST_F(OneLine, ThePieceAcrossAHoleIsCut) {
  Part({Rectangle(0, 0, 400, 400), Rectangle(100, 100, 200, 200)}, {800, 500});
  EXPECT_THAT(FirstLine(),
              ElementsAre(Runs(1000, 15, 1000, 490), Runs(1000, 610, 1000, 790), Runs(1000, 910, 1000, 1485)));
  // A hole too small for the clearance leaves nothing across it.
  TearDown();
  SetUp();
  Part({Rectangle(0, 0, 400, 400), Rectangle(190, 190, 19, 19)}, {800, 500});
  EXPECT_THAT(FirstLine(), ElementsAre(Runs(1000, 15, 1000, 490), Runs(1000, 910, 1000, 1485)));
}

// Lines through round holes whose outline starts on the line, along a
// part's edge and through parts that touch: each piece keeps the clearance
// from the steel, and the piece across a hole is cut.
TEST_F(SkeletonTest, PiecesKeepClearOfPartsThatHoleTouchOrLieAlongTheLine) {
  struct Case {
    const char* name;
    std::function<void()> place;
    std::vector<Piece> pieces;
  };
  // A 200 x 100 hanger whose outline starts in the middle of its bottom
  // edge, a 40 mm hole in its middle starting on its right.
  auto hanger = [this](Point at) {
    Part({Polygon({{100, 0}, {0, 0}, {0, 100}, {200, 100}, {200, 0}}), CircleProfile({100, 50}, 20)}, at);
  };
  const Case cases[] = {
      {"hangers with their holes on the line",
       [&] {
         hanger({400, 950});
         hanger({800, 950});
       },
       {{{2985, 1000}, {1010, 1000}}, {{910, 1000}, {890, 1000}}, {{790, 1000}, {610, 1000}},
        {{510, 1000}, {490, 1000}}, {{390, 1000}, {15, 1000}}}},
      {"a part's edge along the line",
       [this] { Part({Rectangle(0, 0, 200, 100)}, {1000, 1000}); },
       {{{2985, 1000}, {1210, 1000}}, {{990, 1000}, {15, 1000}}}},
      {"parts touching on the line, the later one longer",
       [this] {
         Part({Rectangle(0, 0, 100, 50)}, {1000, 950});
         Part({Rectangle(0, 0, 300, 50)}, {1000, 1000});
       },
       {{{2985, 1000}, {1310, 1000}}, {{990, 1000}, {15, 1000}}}},
      {"parts touching end to end across the line",
       [this] {
         Part({Rectangle(0, 0, 100, 100)}, {1000, 950});
         Part({Rectangle(0, 0, 100, 100)}, {1100, 950});
       },
       {{{2985, 1000}, {1210, 1000}}, {{990, 1000}, {15, 1000}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    p.verticalFlags = kSkeletonSetOn;
    p.verticalQuantity = 2;  // y = 500 left to right, y = 1000 right to left
    c.place();
    std::vector<Piece> onLine;
    for (const Piece& piece : Pieces()) {
      if (piece.a.y == 1000) onLine.push_back(piece);
    }
    ASSERT_EQ(onLine.size(), c.pieces.size());
    for (std::size_t i = 0; i < onLine.size(); ++i) {
      EXPECT_THAT(onLine[i], Runs(c.pieces[i].a.x, c.pieces[i].a.y, c.pieces[i].b.x, c.pieces[i].b.y)) << i;
    }
  }
}

TEST_F(OneLine, PiecesBelowTheMinimumLengthAreSkipped) {
  struct Case {
    double bottom;  // of the part; its grown outline starts 10 lower
    std::size_t pieces;
  };
  for (const Case c : {Case{44.9, 1}, Case{45, 2}}) {
    SCOPED_TRACE(c.bottom);
    TearDown();
    SetUp();
    Part({Rectangle(0, 0, 100, 100)}, {950, c.bottom});
    const auto pieces = FirstLine();
    ASSERT_EQ(pieces.size(), c.pieces);
    EXPECT_NEAR(pieces.back().a.y, c.bottom + 110, 1e-9) << "the next piece of the line is delivered";
  }
}

TEST_F(OneLine, ALineStartingInsideAGrownOutlineDoesNotCutThroughThePart) {
  Part({Rectangle(0, 0, 100, 100)}, {950, 0});
  EXPECT_THAT(FirstLine(), ElementsAre(Runs(1000, 110, 1000, 1485)));
  // And ending inside one.
  Part({Rectangle(0, 0, 100, 100)}, {950, 1450});
  EXPECT_THAT(FirstLine(), ElementsAre(Runs(1000, 110, 1000, 1440)));
}

TEST_F(OneLine, PartsOfAGroupTrimAtTheGroupsPosition) {
  Element* group = CreateGroupDefinition(design, "c:", "job1", "g.grp", "", 0);
  Element* member = AllocateElement(design, kNestElemKind);
  Element* component = CreateComponent(design, "c:", "job1", "m.cmp", "", 0);
  CreateComponentElement(design, component, Rectangle(0, 0, 100, 100), kRoleClosedMajor, nullptr, nullptr);
  member->nestElem.definition = component;
  member->nestElem.position = {50, 0};
  member->nestElem.mirror = 1;
  AppendGroupMember(group, member);
  CreatePlacedInstance(design, group, {900, 700}, 0, 1, 0, 0, 0);
  EXPECT_THAT(FirstLine(), ElementsAre(Runs(1000, 15, 1000, 690), Runs(1000, 810, 1000, 1485)));
  EXPECT_DOUBLE_EQ(member->nestElem.position.x, 50) << "the member's position is given back";
}

TEST_F(SkeletonTest, DeliveryStartsAgainAfterAReset) {
  p.horizontalFlags = kSkeletonSetOn;
  Part({Rectangle(0, 0, 100, 100)}, {1450, 700});
  SkeletonCutter cutter(design, p);
  Point a, b;
  int first = 0;
  while (cutter.NextSkeletonCut(a, b) != 0) ++first;
  EXPECT_EQ(first, 2);
  cutter.ResetSkeletonCuts();
  int second = 0;
  while (cutter.NextSkeletonCut(a, b) != 0) ++second;
  EXPECT_EQ(second, 2);
}

TEST(SkeletonCrossings, InsertSortsAndCancels) {
  SkeletonCutLine line;
  line.start = {0, 0};
  line.end = {0, 100};
  line.direction = kSkeletonUp;
  line.crossings = {{{0, 0}, 0, false}, {{0, 100}, 0, false}};
  SkeletonCutter::InsertCrossing(line, {0, 50}, kSkeletonUp);
  SkeletonCutter::InsertCrossing(line, {0, 30}, kSkeletonUp);
  SkeletonCutter::InsertCrossing(line, {0, 30.0004}, kSkeletonUp);  // the same place, same type: kept once
  SkeletonCutter::InsertCrossing(line, {0, 50.0003}, kSkeletonDown);  // opposite: both go
  std::vector<double> ys;
  for (const auto& c : line.crossings) ys.push_back(c.position.y);
  EXPECT_EQ(ys, (std::vector<double>{0, 30, 100}));
}

// Distance from point q to the segment a-b.
double PointSegment(Point q, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l = dx * dx + dy * dy;
  double t = l > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy);
}
bool SegmentsCross(Point a, Point b, Point c, Point d) {
  auto side = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  const double s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
  return ((s1 > 0) != (s2 > 0)) && ((s3 > 0) != (s4 > 0));
}
double SegmentSegment(Point a, Point b, Point c, Point d) {
  if (SegmentsCross(a, b, c, d)) return 0;
  return std::min({PointSegment(a, c, d), PointSegment(b, c, d), PointSegment(c, a, b), PointSegment(d, a, b)});
}

TEST_F(SkeletonTest, RandomNestsKeepTheirClearance) {
  std::mt19937 random(20261213);
  for (int nest = 0; nest < 12; ++nest) {
    SCOPED_TRACE(nest);
    TearDown();
    SetUp();
    std::uniform_real_distribution<double> unit(0, 1);
    p.horizontalFlags = kSkeletonSetOn | (nest % 2 == 0 ? kSkeletonBySize : 0);
    p.horizontalQuantity = 1 + nest % 5;
    p.horizontalSize = 250 + 50 * (nest % 4);
    p.verticalFlags = kSkeletonSetOn;
    p.verticalQuantity = 2 + nest % 3;
    p.internalClearance = nest % 4 == 3 ? 0 : 2 + 20 * unit(random);
    p.minimumLength = 5;
    // Outlines of the placed parts as the test sees them: rotated
    // rectangles and circles.
    std::vector<std::vector<Point>> polygons;
    struct Round {
      Point centre;
      double r;
    };
    std::vector<Round> circles;
    for (int k = 0; k < 25; ++k) {
      const Point at{150 + 2700 * unit(random), 150 + 1200 * unit(random)};
      if (k % 3 == 0) {
        const double r = 10 + 80 * unit(random);
        Part({CircleProfile({0, 0}, r)}, at);
        circles.push_back({at, r});
      } else {
        const double w = 20 + 200 * unit(random), h = 20 + 150 * unit(random);
        const double angle = k % 2 == 0 ? 0 : 6.283185307 * unit(random);
        Part({Rectangle(0, 0, w, h)}, at, angle);
        std::vector<Point> corners;
        for (Point c : {Point{0, 0}, Point{w, 0}, Point{w, h}, Point{0, h}}) {
          corners.push_back({at.x + c.x * std::cos(angle) - c.y * std::sin(angle),
                             at.y + c.x * std::sin(angle) + c.y * std::cos(angle)});
        }
        polygons.push_back(corners);
      }
    }
    const auto pieces = Pieces();
    EXPECT_FALSE(pieces.empty());
    for (const Piece& piece : pieces) {
      const double length = std::hypot(piece.b.x - piece.a.x, piece.b.y - piece.a.y);
      EXPECT_GE(length, p.minimumLength);
      const Point mid{(piece.a.x + piece.b.x) / 2, (piece.a.y + piece.b.y) / 2};
      for (const auto& poly : polygons) {
        double nearest = 1e300;
        int crossings = 0;
        for (std::size_t i = 0; i < poly.size(); ++i) {
          const Point c = poly[i], d = poly[(i + 1) % poly.size()];
          nearest = std::min(nearest, SegmentSegment(piece.a, piece.b, c, d));
          if ((c.y > mid.y) != (d.y > mid.y) && mid.x < c.x + (mid.y - c.y) * (d.x - c.x) / (d.y - c.y)) ++crossings;
        }
        EXPECT_GE(nearest, p.internalClearance - 0.001) << piece.a.x << "," << piece.a.y;
        EXPECT_EQ(crossings % 2, 0) << "a piece inside a part";
      }
      for (const Round& c : circles) {
        const double near = PointSegment(c.centre, piece.a, piece.b);
        const double far = std::max(std::hypot(piece.a.x - c.centre.x, piece.a.y - c.centre.y),
                                    std::hypot(piece.b.x - c.centre.x, piece.b.y - c.centre.y));
        EXPECT_GE(near, c.r + p.internalClearance - 0.001) << "a piece within a round part's clearance";
        (void)far;
      }
    }
  }
}

TEST_F(SkeletonTest, TheNestsParametersMakeTheCutterOnlyWhenEnabled) {
  EXPECT_EQ(MakeNestSkeletonCutter(design), nullptr) << "no parameters";
  p.horizontalFlags = kSkeletonSetOn;
  StoreSkeletonParameters(design, p);
  EXPECT_EQ(NestSkeletonPieces(design).size(), 1u);
  ProgramConfiguration().system.SkeletonCutting = false;
  EXPECT_TRUE(NestSkeletonPieces(design).empty());
}

}  // namespace
}  // namespace korv::testing
