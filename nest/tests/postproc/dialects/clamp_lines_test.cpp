// Nests made for the clamp lines of a machine that reclamps the plate every
// 2,000 mm (lines at x = 2,000 and 4,000 on a 6,000 mm plate), posted by
// every class whose tapes say where a clamp position begins, each tape read
// back onto its nest by the tape oracle: profiles that start on a clamp
// line heading either way, lie along one, turn on one or cross one at a
// vertex, arcs that start or end on one, skeleton lines through holes and
// along parts, generated nests whose clamp positions begin one clamp
// travel on from where the position before ended, and generated nests of
// parts and groups turned and mirrored every way, one definition placed
// many ways.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/instances/refresh.h"
#include "common/model/containers.h"
#include "common/model/tolerances.h"
#include "nest/path/group_definition.h"
#include "nest/postproc/post_run.h"
#include "nest/skeleton/skeleton_parameters.h"
#include "nest/tests/postproc/cut_fixture.h"
#include "nest/tests/postproc/dialects/tape_oracle.h"
#include "nest/tests/postproc/dialects/whole_run_fixture.h"

namespace korv {
namespace {

using testing::WriteFileBytes;

constexpr double kClampTravel = 2000;
constexpr double kClampLines[] = {2000, 4000};

struct Machine {
  const char* name;
  const char* entry;  // the [PostProcessors] entry
  int kind;
  int cutMode;
  const char* settings = "";  // more of its [PostProc1] section
};

// Every class that marks its reclamps on the tape, in each cut mode (the
// laser's incremental tapes with a start code that says G91, which its
// default leaves to the control), and the one class that marks none in
// the mode whose tapes are in plate coordinates.
const Machine kMachines[] = {
    {"Burny", "Burny,1", kBurnyKind, 0},
    {"NCE500", "NCE500,3", kNce500Kind, 0},
    {"NCE/BURNY", "NCE,4", kNceBurnyKind, 0},
    {"NUM1060 absolute", "Num,6,1", kNum1060Kind, 1},
    {"NUM1060 incremental", "Num,6,2", kNum1060Kind, 2},
    {"DigiSaf absolute", "DigiSaf,7,1", kDigiSafKind, 1},
    {"DigiSaf incremental", "DigiSaf,7,2", kDigiSafKind, 2},
    {"Laser absolute", "Laser,5,1", kLaserKind, 1},
    {"Laser incremental", "Laser,5,2", kLaserKind, 2,
     "StartCode=%,N@BlockNo@,G29X@PlateX@Y@PlateY@P@ProgID@H1,N@BlockNo@G91\r\n"},
    {"Farley absolute", "Farley,2,1", kFarleyKind, 1},
};

class ClampLinesTest : public testing::WholeRunTest {
 protected:
  void SetUp() override {
    WholeRunTest::SetUp();
    header->nest.size[0] = 6000;
    header->nest.size[1] = 1500;
    Element* start = AllocateElement(design, kStartKind);
    start->marker.position = {20, 20};
    AppendToContainer(design, start);
  }

  // A part of one closed profile through `corners` (and round holes),
  // entered at `entry` by a line lead from `pierce`, kerf on `side`.
  void Part(const std::vector<Point>& corners, const Point& pierce, const Point& entry, int side,
            const std::vector<std::pair<Point, Point>>& holes = {}) {
    Element* component = CreateComponent(design, "c:", "job1", "p.cmp", "", 0);
    const LeadInRecord in = testing::LineLeadIn(pierce, entry, side);
    const LeadOutRecord out = testing::NoLeadOut(entry);
    CreateComponentElement(design, component, testing::PolygonProfile(design, corners), kRoleClosedMajor, &in, &out);
    for (const auto& [centre, start] : holes) {
      // Entered from its centre, so its outline starts where it is led to.
      const LeadInRecord holeIn = testing::LineLeadIn(centre, start, 1);
      const LeadOutRecord holeOut = testing::NoLeadOut(start);
      const double r = std::hypot(start.x - centre.x, start.y - centre.y);
      CreateComponentElement(design, component, testing::CircleProfile(design, centre, r, start), kRoleMinor,
                             &holeIn, &holeOut);
    }
    testing::Place(design, component, {0, 0});
  }

  // A part of one closed profile of lines and arcs: each segment runs from
  // the end of the one before (the last one's end for the first) to its
  // own end, an arc about `centre` in `direction` (+1 counter-clockwise).
  struct Segment {
    Point end;
    bool arc = false;
    Point centre{};
    int direction = 0;
  };
  void CurvedPart(const std::vector<Segment>& segments, const Point& pierce, const Point& entry, int side) {
    Element* profile = CreateProfile(design);
    Point from = segments.back().end;
    for (const Segment& s : segments) {
      Element* base = s.arc ? CreateCircle(design, s.centre, std::hypot(from.x - s.centre.x, from.y - s.centre.y))
                            : CreateLineTwoPoints(design, from, s.end, 1);
      Element* e = AddProfileElement(design, profile, base, from, s.end, kProfileElemKind, 0);
      e->pfElem.direction = static_cast<std::int8_t>(s.arc ? s.direction : ElementDirectionFrom(from, e));
      from = s.end;
    }
    profile->profile.flags = kProfileComplete;
    profile->profile.area = GetProfileArea(profile);
    profile->profile.perimeter = GetProfilePerimeter(profile, 0);
    Element* component = CreateComponent(design, "c:", "job1", "p.cmp", "", 0);
    const LeadInRecord in = testing::LineLeadIn(pierce, entry, side);
    const LeadOutRecord out = testing::NoLeadOut(entry);
    CreateComponentElement(design, component, profile, kRoleClosedMajor, &in, &out);
    testing::Place(design, component, {0, 0});
  }

  // The nest posted by each machine (by those in `onlyCutMode` when one is
  // named), its tape read back onto it, its parts as `shapes` keeps them.
  void PostOnEveryMachine(const SkeletonParameters* skeleton = nullptr, int onlyCutMode = -1,
                          const testing::PartShapes& shapes = {}) {
    if (skeleton != nullptr) StoreSkeletonParameters(design, *skeleton);
    for (const Machine& m : kMachines) {
      if (onlyCutMode >= 0 && m.cutMode != onlyCutMode) continue;
      SCOPED_TRACE(m.name);
      WriteFileBytes(Config(), std::string("[PostProcessors]\r\nPostProc1=") + m.entry +
                                   "\r\n[PostProc1]\r\nPlateClampIncX=2000\r\n" + m.settings);
      PostWalk().Clear();
      ASSERT_EQ(PostProcessNest(header, run), 1);
      ASSERT_TRUE(testing::OracleReads(Tape(), m.kind, m.cutMode, kClampTravel));
      testing::ExpectTapeCutsNest(Tape(), m.kind, m.cutMode,
                                  testing::NestCutsOf(header, shapes, kClampTravel, {20, 20}));
    }
  }

};

// 200 x 100 hangers whose outline starts in the middle of the bottom edge,
// on a clamp line, led in from below along the line or from aside; cut
// clockwise (heading left) and counter-clockwise (heading right).
TEST_F(ClampLinesTest, ProfilesStartingOnAClampLineAreCutWhole) {
  for (const double c : kClampLines) {
    double y = 100;
    for (const int side : {-1, 1}) {
      for (const Point lead : {Point{0, -10}, Point{-10, -10}, Point{10, -10}}) {
        const Point entry{c, y};
        Part({{c, y}, {c - 100, y}, {c - 100, y + 100}, {c + 100, y + 100}, {c + 100, y}},
             {entry.x + lead.x, entry.y + lead.y}, entry, side);
        y += 200;
      }
    }
  }
  PostOnEveryMachine();
}

// Rectangles with an edge along a clamp line, on either side of it, and a
// profile that runs along the line from its start.
TEST_F(ClampLinesTest, ProfilesLyingAlongAClampLineAreCutWhole) {
  double y = 100;
  for (const double c : kClampLines) {
    // Right of the line, entered on the line.
    Part({{c, y + 50}, {c, y}, {c + 200, y}, {c + 200, y + 100}, {c, y + 100}}, {c - 10, y + 50}, {c, y + 50}, -1);
    // Left of the line, entered on the line.
    Part({{c, y + 250}, {c, y + 300}, {c - 200, y + 300}, {c - 200, y + 200}, {c, y + 200}}, {c + 10, y + 250},
         {c, y + 250}, 1);
    // Left of the line, entered away from it.
    Part({{c - 200, y + 450}, {c - 200, y + 400}, {c, y + 400}, {c, y + 500}, {c - 200, y + 500}},
         {c - 210, y + 450}, {c - 200, y + 450}, -1);
    // Right of the line, entered away from it.
    Part({{c + 200, y + 650}, {c + 200, y + 600}, {c, y + 600}, {c, y + 700}, {c + 200, y + 700}},
         {c + 210, y + 650}, {c + 200, y + 650}, 1);
    y += 50;
  }
  PostOnEveryMachine();
}

// Diamonds with vertices on a clamp line, crossing it there; triangles that
// turn back on it from either side; round holes whose outline starts on it
// on either side.
TEST_F(ClampLinesTest, ProfilesCrossingOrTurningOnAClampLineAreCutWhole) {
  for (const double c : kClampLines) {
    for (const int side : {-1, 1}) {
      const double y = side < 0 ? 100 : 600;
      Part({{c - 100, y}, {c, y - 50}, {c + 100, y}, {c, y + 50}}, {c - 110, y}, {c - 100, y}, side);
      Part({{c, y + 150}, {c - 100, y + 100}, {c - 100, y + 200}}, {c - 110, y + 150}, {c - 100, y + 150}, side);
      Part({{c, y + 300}, {c + 100, y + 250}, {c + 100, y + 350}}, {c + 110, y + 300}, {c + 100, y + 300}, side);
    }
    // A plate with two holes: one each side of the line, both starting on it.
    Part({{c - 100, 1000}, {c + 100, 1000}, {c + 100, 1100}, {c - 100, 1100}}, {c - 110, 1050}, {c - 100, 1050}, -1,
         {{{c - 30, 1050}, {c, 1050}}, {{c + 30, 1050}, {c, 1050}}});
  }
  PostOnEveryMachine();
}

// Parts whose outline is half a circle on one side of a clamp line and a
// rectangle on the other, the arc meeting the straight edges on the line:
// entered in the middle of the rectangle's far side and where the arc
// starts, on the line; each cut either way.
TEST_F(ClampLinesTest, ArcsMeetingAClampLineAtAVertexAreCutWhole) {
  for (const double c : kClampLines) {
    double y = 100;
    for (const int side : {-1, 1}) {
      for (const double bulge : {-1.0, 1.0}) {
        const double r = -bulge;  // the side of the line the rectangle lies on
        const int sense = bulge < 0 ? 1 : -1;
        CurvedPart({{{c + 100 * r, y + 100}},
                    {{c, y + 100}},
                    {{c, y}, true, {c, y + 50}, sense},
                    {{c + 100 * r, y}},
                    {{c + 100 * r, y + 50}}},
                   {c + 110 * r, y + 50}, {c + 100 * r, y + 50}, side);
        y += 150;
        CurvedPart({{{c, y}, true, {c, y + 50}, sense}, {{c + 100 * r, y}}, {{c + 100 * r, y + 100}}, {{c, y + 100}}},
                   {c + 10 * r, y + 110}, {c, y + 100}, side);
        y += 150;
      }
    }
  }
  PostOnEveryMachine();
}

// The skeleton across hangers with a hole on the line, along the edge of a
// part, through parts that touch, and on a clamp line itself.
TEST_F(ClampLinesTest, SkeletonPiecesKeepTheirClearanceInEveryPass) {
  // One of them across the first clamp line, its hole and start on it.
  for (int i = 0; i < 9; ++i) {
    const double x = 100 + 600 * i;
    Part({{x + 100, 950}, {x, 950}, {x, 1050}, {x + 200, 1050}, {x + 200, 950}}, {x + 100, 940}, {x + 100, 950},
         -1, {{{x + 100, 1000}, {x + 120, 1000}}});
  }
  // Along an edge, and two parts touching on the line y = 500.
  Part({{600, 500}, {800, 500}, {800, 600}, {600, 600}}, {590, 550}, {600, 550}, -1);
  Part({{2400, 450}, {2500, 450}, {2500, 500}, {2400, 500}}, {2390, 475}, {2400, 475}, -1);
  Part({{2400, 500}, {2700, 500}, {2700, 550}, {2400, 550}}, {2390, 525}, {2400, 525}, -1);
  SkeletonParameters p{};
  SetSkeletonDefaults(p);
  p.verticalFlags = kSkeletonSetOn;
  p.verticalQuantity = 2;  // y = 500 and y = 1000
  p.horizontalFlags = kSkeletonSetOn;
  p.horizontalQuantity = 2;  // x = 2000 and 4000, on the clamp lines
  PostOnEveryMachine(&p);
}

// The plate is three clamp positions long, so its far edge is where the
// last window ends: parts flush with it, one whose outline starts on it
// and one that turns on it, each cut either way, and a skeleton placed by
// size whose lines lie on both clamp lines and on the edge.
TEST_F(ClampLinesTest, PartsAtThePlatesFarEdgeAreCut) {
  constexpr double e = 6000;
  double y = 100;
  for (const int side : {-1, 1}) {
    Part({{e - 200, y}, {e, y}, {e, y + 100}, {e - 200, y + 100}}, {e - 210, y + 50}, {e - 200, y + 50}, side);
    Part({{e, y + 200}, {e, y + 150}, {e - 200, y + 150}, {e - 200, y + 250}, {e, y + 250}}, {e - 10, y + 200},
         {e, y + 200}, side);
    Part({{e, y + 350}, {e - 100, y + 300}, {e - 100, y + 400}}, {e - 110, y + 350}, {e - 100, y + 350}, side);
    y += 600;
  }
  SkeletonParameters p{};
  SetSkeletonDefaults(p);
  p.horizontalFlags = kSkeletonSetOn | kSkeletonBySize;
  p.horizontalSize = 2000;  // x = 2000, 4000 and the far edge
  PostOnEveryMachine(&p);
}

// Generated nests in which each clamp position after the first begins one
// clamp travel on from where the position before left the tool: the last
// part cut in a position ends its outline at a place (on the clamp line
// behind it or anywhere in its window), and the first part of the next
// position is pierced 2,000 mm to the right of it, at the same y or near
// it. Only the clamp travel tells the two places apart, so a class that
// measures a word's change from its shifted current point rather than from
// what the control holds leaves the word, or the whole block, out. Posted
// by every class that writes absolute places.
class ReclampRepeatTest : public ClampLinesTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ReclampRepeatTest, APlaceOneClampTravelOnIsReached) {
  std::mt19937 random(GetParam());
  auto between = [&](int lo, int hi) { return static_cast<double>(std::uniform_int_distribution<int>(lo, hi)(random)); };
  auto either = [&] { return between(0, 1) < 1; };
  // Where the first two positions leave the tool, in bands of y apart.
  const Point ends[] = {{between(100, 1700), between(100, 500)},
                        {either() ? kClampLines[0] : between(2100, 3700), between(800, 1200)}};
  // A part made first in the list is the first that each later position
  // reaches; the parts that end the positions come last.
  for (const Point& e : ends) {
    const Point pierce{e.x + kClampTravel, either() ? e.y : e.y + between(-50, 50)};
    const Point entry{pierce.x, pierce.y + 10};
    const double w = between(50, 250), h = between(40, 150);
    Part({entry, {entry.x + w, entry.y}, {entry.x + w, entry.y + h}, {entry.x, entry.y + h}}, pierce, entry,
         either() ? -1 : 1);
  }
  for (const Point& e : ends) {
    const double w = between(50, 250), h = between(40, 150);
    Part({e, {e.x + w, e.y}, {e.x + w, e.y + h}, {e.x, e.y + h}}, {e.x, e.y - 10}, e, either() ? -1 : 1);
  }
  PostOnEveryMachine(nullptr, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReclampRepeatTest, ::testing::Range(1u, 17u));

// Parts and groups placed turned and mirrored: a placed part's own origin
// lies at its position, a mirrored one (mirror byte -1) is its own shape
// reflected in its x axis, and the part is then turned counter-clockwise
// by its angle.
class PlacedPartsTest : public ClampLinesTest {
 protected:
  // A group cut along its own path round its member, a 100 x 50 part with
  // a hole, whose hole is cut with the part's own lead.
  Element* PathGroup(Element* part) {
    Element* group = CreateGroupDefinition(design, "c:", "job1", "path.grp", "", 0);
    AppendGroupMember(group, Member(part, {0, 0}, 0, 1));
    const Point corners[] = {{0, 25}, {0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 25}};
    for (int i = 0; i + 1 < 6; ++i) {
      Element* s = CreateGroupPathSegment(design, group);
      s->groupPath.segmentType = 2;
      s->groupPath.start = corners[i];
      s->groupPath.end = corners[i + 1];
      s->groupPath.flag1 = 1;
      s->groupPath.kFlag = -1;
    }
    return group;
  }
  // A group of two copies of the part without a path of its own: one as it
  // is, one above it mirrored as the mirror command leaves it (angle pi).
  Element* PairGroup(Element* part) {
    Element* group = CreateGroupDefinition(design, "c:", "job1", "pair.grp", "", 0);
    AppendGroupMember(group, Member(part, {0, 0}, 0, 1));
    AppendGroupMember(group, Member(part, {100, 60}, PI, -1));
    return group;
  }
  Element* Member(Element* definition, const Point& at, double angle, int mirror) {
    Element* m = AllocateElement(design, kNestElemKind);
    m->nestElem.definition = definition;
    m->nestElem.position = at;
    m->nestElem.angle = angle;
    m->nestElem.mirror = static_cast<std::int8_t>(mirror);
    m->nestElem.leadOut.type = kLeadOutNone;
    return m;
  }
};

// The check's own placement of the 100 x 50 part (outline from (0, 0) to
// (100, 50), a hole of radius 10 about (50, 25) cut counter-clockwise),
// placed at (500, 500) each way, alone and as the only member of a group,
// while the shared definition lies turned for another copy.
TEST_F(PlacedPartsTest, TheCheckTurnsAndMirrorsEachCopyItself) {
  struct Case {
    const char* what;
    double angle;
    int mirror;
    Point low;     // the outline's box on the plate
    Point high;
    Point hole;    // the hole's centre
    int holeTurn;  // +1 counter-clockwise
  };
  const Case cases[] = {
      {"as made", 0, 1, {500, 500}, {600, 550}, {550, 525}, 1},
      {"turned a quarter", HALF_PI, 1, {450, 500}, {500, 600}, {475, 550}, 1},
      {"turned half", PI, 1, {400, 450}, {500, 500}, {450, 475}, 1},
      {"turned three quarters", 3 * HALF_PI, 1, {500, 400}, {550, 500}, {525, 450}, 1},
      {"mirrored by the command", PI, -1, {400, 500}, {500, 550}, {450, 525}, -1},
      {"mirrored by the command, then turned a quarter", PI + HALF_PI, -1, {450, 400}, {500, 500}, {475, 450}, -1},
      {"mirror byte alone", 0, -1, {500, 450}, {600, 500}, {550, 475}, -1},
  };
  Element* part = testing::SquareWithHole(design, "part.cmp");
  Element* group = CreateGroupDefinition(design, "c:", "job1", "one.grp", "", 0);
  AppendGroupMember(group, Member(part, {0, 0}, 0, 1));
  testing::PartShapes shapes;
  shapes.Keep(part);
  shapes.Keep(group);
  // Each case once alone and once as a group, 400 mm apart; then a copy of
  // each refreshed last, which leaves the shared definitions turned for it.
  double shift = 0;
  for (const Case& c : cases) {
    for (Element* definition : {part, group}) {
      CreatePlacedInstance(design, definition, {500 + shift, 500}, c.angle, static_cast<std::int8_t>(c.mirror), 0, 0,
                           0);
      shift += 400;
    }
  }
  const std::size_t copies = 2 * std::size(cases);
  CreatePlacedInstance(design, group, {500, 1200}, 1.0, -1, 0, 0, 0);
  RefreshInstance(group->group.first);
  CreatePlacedInstance(design, part, {1500, 1200}, 1.0, -1, 0, 0, 0);
  const testing::NestCuts cuts = testing::NestCutsOf(header, shapes, 0, {20, 20});
  ASSERT_EQ(cuts.profiles.size(), 2 * copies + 4);
  for (std::size_t k = 0; k < copies; ++k) {
    const Case& c = cases[k / 2];
    SCOPED_TRACE(std::string(c.what) + (k % 2 == 1 ? ", a group" : ""));
    shift = 400.0 * static_cast<double>(k);
    // The outline first, then the hole, as the component lists them.
    const testing::OracleProfile& outline = cuts.profiles[2 * k];
    const testing::OracleProfile& hole = cuts.profiles[2 * k + 1];
    Point low{1e9, 1e9}, high{-1e9, -1e9};
    for (const testing::Stroke& s : outline.strokes) {
      low = {std::min({low.x, s.start.x, s.end.x}), std::min({low.y, s.start.y, s.end.y})};
      high = {std::max({high.x, s.start.x, s.end.x}), std::max({high.y, s.start.y, s.end.y})};
    }
    EXPECT_NEAR(low.x, c.low.x + shift, 1e-6);
    EXPECT_NEAR(low.y, c.low.y, 1e-6);
    EXPECT_NEAR(high.x, c.high.x + shift, 1e-6);
    EXPECT_NEAR(high.y, c.high.y, 1e-6);
    ASSERT_EQ(hole.strokes.size(), 1u);
    EXPECT_NEAR(hole.strokes[0].centre.x, c.hole.x + shift, 1e-6);
    EXPECT_NEAR(hole.strokes[0].centre.y, c.hole.y, 1e-6);
    EXPECT_EQ(hole.strokes[0].direction, c.holeTurn);
  }
}

// Generated nests of one part placed at many angles and either way round,
// alone and in groups (cut along the group's own path, or member by member
// with one member mirrored inside the group), the groups turned and
// mirrored too, in cells clear of the clamp lines; posted by every class.
class TurnedPartsTest : public PlacedPartsTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(TurnedPartsTest, EveryCopyIsCutWhereItLies) {
  std::mt19937 random(GetParam());
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Element* part = testing::SquareWithHole(design, "part.cmp");
  Element* pathGroup = PathGroup(part);
  Element* pairGroup = PairGroup(part);
  testing::PartShapes shapes;
  for (const Element* definition : {part, pathGroup, pairGroup}) shapes.Keep(definition);
  // Four cells across each clamp window, four down the plate.
  for (int cell = 0; cell < 48; ++cell) {
    if (between(0, 3) != 0) continue;
    const int column = cell % 12, row = cell / 12;
    const Point at{2000.0 * (column / 4) + 250 + 425 * (column % 4) + between(-20, 20), 190.0 + 375 * row};
    // Quarter turns, and turns between them whose cosine and sine are 0.6
    // and 0.8, which put the part's corners, hole and leads on whole
    // hundredths: the tapes' rounding is not what is tested here.
    const double odd[] = {0, std::atan2(4.0, 3.0), std::atan2(3.0, 4.0)};
    const double angle = between(0, 3) * HALF_PI + odd[between(0, 2)];
    const int mirror = between(0, 1) == 0 ? 1 : -1;
    Element* definitions[] = {part, part, pathGroup, pairGroup};
    CreatePlacedInstance(design, definitions[between(0, 3)], at, angle, static_cast<std::int8_t>(mirror), 0, 0, 0);
  }
  PostOnEveryMachine(nullptr, -1, shapes);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TurnedPartsTest, ::testing::Range(1u, 7u));

}  // namespace
}  // namespace korv
