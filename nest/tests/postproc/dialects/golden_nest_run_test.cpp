// The small fixed nest of the hand-written tapes built as a real nest and
// put through the whole post-processing run, machine chosen from the
// configuration: its tape must be the hand-written one byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "common/geom/line_construct.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "nest/path/group_definition.h"
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/post_factory.h"
#include "nest/postproc/post_run.h"
#include "nest/postproc/post_walk_state.h"
#include "nest/tests/postproc/cut_fixture.h"
#include "nest/tests/postproc/dialects/tape_oracle.h"
#include "nest/tests/postproc/post_fixture.h"
#include "nest/tests/postproc/dialects/whole_run_fixture.h"

namespace korv {
namespace {

using testing::WriteFileBytes;

class GoldenNestRunTest : public testing::WholeRunTest {
 protected:
  // The tape the run wrote, read back onto the nest: a machine of `kind`
  // in `cutMode`, the tool starting at the start marker.
  void ExpectTapeCutsTheNest(int kind, int cutMode, double clampIncrement = 0, bool looping = false) {
    if (!testing::OracleReads(Tape(), kind, cutMode, clampIncrement)) return;
    testing::ExpectTapeCutsNest(Tape(), kind, cutMode,
                                testing::NestCutsOf(header, clampIncrement, {20, 20}, looping));
  }

  Element* Append(Element* e) {
    AppendToContainer(design, e);
    return e;
  }

  // A 100 mm square entered by a line lead on its left side, kerf right,
  // with a hole of radius 20 in its middle entered by a quarter-arc lead,
  // kerf left.
  Element* SquareWithRoundHole() {
    Element* component = CreateComponent(design, "c:", "job1", "square.cmp", "", 0);
    const LeadInRecord in = testing::LineLeadIn({-10, 50}, {0, 50}, -1);
    const LeadOutRecord out = testing::NoLeadOut({0, 50});
    CreateComponentElement(design, component,
                           testing::PolygonProfile(design, {{0, 50}, {0, 0}, {100, 0}, {100, 100}, {0, 100}}),
                           kRoleClosedMajor, &in, &out);
    const LeadInRecord holeIn = testing::ArcLeadIn({60, 40}, {70, 50}, {60, 50}, 1);
    const LeadOutRecord holeOut = testing::NoLeadOut({70, 50});
    CreateComponentElement(design, component, testing::CircleProfile(design, {50, 50}, 20, {70, 50}), kRoleMinor,
                           &holeIn, &holeOut);
    return component;
  }

  // A member of the group: an outline only, which the group's path cuts.
  Element* Outline() {
    Element* component = CreateComponent(design, "c:", "job1", "member.cmp", "", 0);
    const LeadInRecord in = testing::LineLeadIn({-10, 25}, {0, 25}, -1);
    const LeadOutRecord out = testing::NoLeadOut({0, 25});
    CreateComponentElement(design, component,
                           testing::PolygonProfile(design, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}),
                           kRoleClosedMajor, &in, &out);
    return component;
  }

  Element* PathSegment(Element* group, int type, const Point& start, const Point& end, bool cut, int kerf = 0,
                       const Point& centre = {}, int direction = 0) {
    Element* s = CreateGroupPathSegment(design, group);
    s->groupPath.segmentType = static_cast<std::uint8_t>(type);
    s->groupPath.start = start;
    s->groupPath.end = end;
    s->groupPath.centre = centre;
    s->groupPath.dFlag = static_cast<std::int8_t>(direction);
    s->groupPath.flag1 = cut ? 1 : 0;
    s->groupPath.kFlag = static_cast<std::int8_t>(kerf);
    return s;
  }

  Element* StartAndSquare() {
    Element* start = Append(AllocateElement(design, kStartKind));
    start->marker.position = {20, 20};
    Element* square = SquareWithRoundHole();
    testing::Place(design, square, {100, 100});
    return square;
  }

  // The start marker and the part at (100, 100), then the same part again
  // at (300, 100), where the loop closes.
  void BuildLoopingNest() {
    Element* square = StartAndSquare();
    testing::Place(design, square, {300, 100});
  }

  // The start marker at (20, 20); the part at (100, 100); a feed move up
  // to (100, 260); a rapid to the stop marker at (400, 100); "!AB" of height 12 at
  // (400, 300) unless left out; a group at (600, 100) cut along its own path:
  // a line, a half circle over the top, a rapid up 50 and a line back, kerf right.
  Element* BuildNest(bool text = true) {
    Element* square = StartAndSquare();
    Element* feed = Append(AllocateElement(design, kIcmKind));
    feed->icm.start = {100, 150};
    feed->icm.end = {100, 260};
    feed->icm.feed = 1;
    Element* toStop = Append(AllocateElement(design, kIcmKind));
    toStop->icm.start = {100, 260};
    toStop->icm.end = {400, 100};
    Element* stop = Append(AllocateElement(design, kStopKind));
    stop->marker.position = {400, 100};
    if (text) {
      Element* mark = Append(AllocateElement(design, kTextKind));
      mark->text = "!AB";
      mark->textData.position = {400, 300};
      mark->textData.height = 12;
      mark->textData.angle = 0;
    }

    Element* group = CreateGroupDefinition(design, "c:", "job1", "g.grp", "", 0);
    Element* member = AllocateElement(design, kNestElemKind);
    member->nestElem.definition = Outline();
    member->nestElem.position = {0, 0};
    member->nestElem.mirror = 1;
    AppendGroupMember(group, member);
    PathSegment(group, 2, {0, 0}, {50, 0}, true);
    PathSegment(group, 3, {50, 0}, {100, 0}, true, 0, {75, 0}, -1);
    PathSegment(group, 2, {100, 0}, {100, 50}, false);
    PathSegment(group, 2, {100, 50}, {0, 50}, true, -1);
    testing::Place(design, group, {600, 100});
    return square;
  }


  // An open line-marking profile through `points`, led as the design
  // program leads it: entered where it starts, no lead-out, left at its far
  // end; the kerf side is the process's open minor kerf.
  void AddOpenMark(Element* component, const std::vector<Point>& points, int kerfSide) {
    Element* p = CreateProfile(design);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      Element* line = CreateLineTwoPoints(design, points[i], points[i + 1], 1);
      Point at = i == 0 ? points[0] : points[i + 1];
      JoinElementToProfile(nullptr, design, p, line, at, true);
    }
    FixProfileEndPoint(nullptr, design, p, points.back(), 0.0005);
    FixProfileEndPoint(nullptr, design, p, points.front(), 0.0005);
    const Point from = p->profile.startPoint;
    LeadInRecord in = testing::LineLeadIn(from, from, kerfSide);
    const LeadOutRecord out = testing::NoLeadOut(p->profile.last->pfElem.destination);
    CreateComponentElement(design, component, p, kRoleLineMarked, &in, &out);
  }
};

struct GoldenCase {
  const char* name;
  const char* entry;         // the [PostProcessors] entry: name, kind, cut mode
  int kind;
  int cutMode;
  const char* section = "";  // the machine's settings
};

const GoldenCase kCases[] = {
    {"burny_default", "Burny,1", kBurnyKind, 0},
    {"burny_plasma_override", "Burny,1", kBurnyKind, 0, "PlasmaOverride=1\r\n"},
    {"nce_burny_default", "NCE,4", kNceBurnyKind, 0},
    {"num1060_mode1", "Num,6,1", kNum1060Kind, 1},
    {"num1060_mode2", "Num,6,2", kNum1060Kind, 2},
    {"num1060_arc_splitting", "Num,6,1", kNum1060Kind, 1, "ArcSplitting=1\r\n"},
    {"digisaf_mode1", "DigiSaf,7,1", kDigiSafKind, 1},
    {"digisaf_mode2", "DigiSaf,7,2", kDigiSafKind, 2},
    {"laser_mode1", "Laser,5,1", kLaserKind, 1},
    {"laser_mode2", "Laser,5,2", kLaserKind, 2},
    {"farley_mode1", "Farley,2,1", kFarleyKind, 1},
    {"farley_mode2", "Farley,2,2", kFarleyKind, 2},
};

TEST_F(GoldenNestRunTest, TheRunWritesTheHandWrittenTapes) {
  BuildNest();
  for (const GoldenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(Config(), std::string("[PostProcessors]\r\nPostProc1=") + c.entry + "\r\n[PostProc1]\r\n" +
                                 c.section);
    PostWalk().Clear();
    ASSERT_EQ(PostProcessNest(header, run), 1);
    const std::string expected =
        testing::ReadFileBytes(testing::TestDataPath(std::string("nest/postproc/dialects/") + c.name + ".tap"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Tape(), expected);
    ExpectTapeCutsTheNest(c.kind, c.cutMode);
  }
}

std::string Golden(const char* name) {
  return testing::ReadFileBytes(testing::TestDataPath(std::string("nest/postproc/dialects/") + name + ".tap"));
}

// The loop opens at the first part's hole pierce and closes at the same
// point of the last part, which is not cut; no move home follows.
TEST_F(GoldenNestRunTest, ALoopingNestWritesTheHandWrittenTape) {
  BuildLoopingNest();
  header->nest.looping = 1;
  WriteFileBytes(Config(), "[PostProcessors]\r\nPostProc1=Burny,1\r\n[PostProc1]\r\n");
  ASSERT_EQ(PostProcessNest(header, run), 1);
  const std::string expected = Golden("burny_looping");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Tape(), expected);
  ExpectTapeCutsTheNest(kBurnyKind, 0, 0, true);
}

// A plate of 1000 on a machine that clamps every 500: the group beyond the
// first clamp window is cut on the second pass.
TEST_F(GoldenNestRunTest, AReclampedNestWritesTheHandWrittenTape) {
  BuildNest(false);
  header->nest.size[0] = 1000;
  WriteFileBytes(Config(), "[PostProcessors]\r\nPostProc1=Burny,1\r\n[PostProc1]\r\nPlateClampIncX=500\r\n");
  ASSERT_EQ(PostProcessNest(header, run), 1);
  const std::string expected = Golden("burny_reclamp");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Tape(), expected);
  ExpectTapeCutsTheNest(kBurnyKind, 0, 500);
}

// A plasma nest on a control that holds the torch height: the square's top
// side carries the hold, so the hold goes on for that side alone.
TEST_F(GoldenNestRunTest, TheHeightHoldOfAProfileElementIsWrittenAroundIt) {
  Element* square = BuildNest();
  Element* top = square->cmp.first->cmpElem.target->profile.first;
  for (int i = 0; i < 3; ++i) top = top->next;
  ASSERT_EQ(top->pfElem.base->line.start.y, 100.0);
  ASSERT_EQ(top->pfElem.base->line.end.y, 100.0);
  top->pfElem.preCut = 1;
  // The torch marks slower than it traverses: the height is not held while marking.
  const auto nest = install.driveC() / "nest";
  WriteFileBytes(nest / "user" / "prod" / "job1" / "material.dat",
                 "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=Plasma\r\n");
  WriteFileBytes(nest / "system" / "process.dat",
                 "[Processes]\r\nProcess1=Plasma\r\n[Plasma]\r\nRapid=8000\r\nLineMarkRate=3000\r\n"
                 "Thickness1=10mm, 2.5, 350.7, 8, 12\r\n");
  WriteFileBytes(Config(), "[PostProcessors]\r\nPostProc1=NCE500,3\r\n[PostProc1]\r\nHeightControlFreeze=1\r\n");
  ASSERT_EQ(PostProcessNest(header, run), 1);
  const std::string expected = Golden("nce500_height_freeze");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Tape(), expected);
  ExpectTapeCutsTheNest(kNce500Kind, 0);
}

// Open marking lines are marked once, from the end they were picked at to
// the other, whichever kerf side the process gives them: a single 40 mm
// line (kerf left) and a bent line of two (kerf right).
TEST_F(GoldenNestRunTest, AnOpenMarkingLineIsMarkedOnce) {
  Element* start = Append(AllocateElement(design, kStartKind));
  start->marker.position = {20, 20};
  Element* part = testing::SquareWithHole(design, "marked.cmp");
  AddOpenMark(part, {{20, 10}, {60, 10}}, 1);
  AddOpenMark(part, {{20, 40}, {30, 30}, {40, 40}}, -1);
  testing::Place(design, part, {100, 100});
  WriteFileBytes(Config(), "[PostProcessors]\r\nPostProc1=Burny,1\r\n[PostProc1]\r\n");
  ASSERT_EQ(PostProcessNest(header, run), 1);
  const std::string expected = Golden("burny_open_marks");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Tape(), expected);
  ExpectTapeCutsTheNest(kBurnyKind, 0);
}

}  // namespace
}  // namespace korv
