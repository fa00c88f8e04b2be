// Nests made for the clamp lines of a machine that reclamps the plate every
// 2,000 mm (lines at x = 2,000 and 4,000 on a 6,000 mm plate), posted by
// every class whose tapes say where a clamp position begins, each tape read
// back onto its nest by the tape oracle: profiles that start on a clamp
// line heading either way, lie along one, turn on one or cross one at a
// vertex, arcs that start or end on one, skeleton lines through holes and
// along parts, and generated nests whose clamp positions begin one clamp
// travel on from where the position before ended.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/model/containers.h"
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
  // named), its tape read back onto it.
  void PostOnEveryMachine(const SkeletonParameters* skeleton = nullptr, int onlyCutMode = -1) {
    if (skeleton != nullptr) StoreSkeletonParameters(design, *skeleton);
    for (const Machine& m : kMachines) {
      if (onlyCutMode >= 0 && m.cutMode != onlyCutMode) continue;
      SCOPED_TRACE(m.name);
      WriteFileBytes(Config(), std::string("[PostProcessors]\r\nPostProc1=") + m.entry +
                                   "\r\n[PostProc1]\r\nPlateClampIncX=2000\r\n" + m.settings);
      PostWalk().Clear();
      ASSERT_EQ(PostProcessNest(header, run), 1);
      ASSERT_TRUE(testing::OracleReads(Tape(), m.kind, m.cutMode, kClampTravel));
      testing::ExpectTapeCutsNest(Tape(), m.kind, m.cutMode, testing::NestCutsOf(header, kClampTravel, {20, 20}));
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

}  // namespace
}  // namespace korv
