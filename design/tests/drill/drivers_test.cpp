// Each dialect driven through its operations in the run's order, on small
// cases whose tapes are checked line by line.
#include "design/drill/drill_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "design/drill/drill_factory.h"
#include "design/drill/drill_job.h"
#include "design/tests/drill/drill_fixtures.h"
#include "platform/testing/generated_cuts.h"

namespace korv {
namespace {

using testing::DrillTree;

// Fixture for the dialect tests: Make writes a machine's settings and builds its post-processor,
// and Run drives that through a whole program and hands back the tape. The processors are locals
// of the tests, so they are gone before TearDown destroys the design whose component they were
// given.
class DriverTest : public ::testing::Test {
 protected:
  // The component has to exist before Make, which passes it to the factory. Its extent is part of
  // the expected tapes: 1300 by 400 comes back as LP1300 and SA400 in the Ficep files, and a test
  // that needs another width sets upperRight before it runs the tape.
  void SetUp() override {
    ConstructDesign(design);
    component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
    component->cmp.lowerLeft = {0, 0};
    component->cmp.upperRight = {1300, 400};
  }
  void TearDown() override { DestroyDesign(design); }

  // Machine 1 of type `typeCode` with the section's keys.
  std::unique_ptr<DrillPostProcessor> Make(int typeCode, const std::string& section = "") {
    // The whole configuration is written anew at each call, so a second Make in one test keeps
    // nothing of the first one's keys. The section text lands directly under [DrillPP1] and needs
    // its own \r\n after each key.
    testing::WriteFileBytes(tree.Config(), FormatC("[DrillPostProcessors]\r\nDrillPP1=Machine,%d\r\n[DrillPP1]\r\n",
                                                   typeCode) + section);
    // A type code outside 1 to 9 gives null here, so the result has to be checked before it is
    // dereferenced for Run.
    return CreateDrillPostProcessor(1, tree.Environment(&ui), component);
  }

  // The tape's lines after its header, for the operations in `body`.
  std::vector<std::string> Run(DrillPostProcessor& pp, const std::function<void(DrillPostProcessor&)>& body) {
    // The program number and the open tape come before the first block, and the body runs between
    // StartBody and EndHoles. The number reaches the header padded to eight digits: "1234" becomes
    // P00001234.
    pp.SetProgID("1234");
    EXPECT_EQ(pp.OpenTapeFile(nullptr), 1);
    pp.StartProgram();
    pp.StartBody();
    body(pp);
    pp.EndHoles();
    pp.EndProgram();
    pp.WriteEndCode();
    // The tape is read back only after the processor has ended its work and reported success.
    EXPECT_EQ(pp.EndPostProcess(), 1);
    std::string tape = testing::ReadFileBytes(tree.TapeFolder() / "PLATE.TAP");
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < tape.size()) {
      std::size_t end = tape.find("\r\n", at);
      EXPECT_NE(end, std::string::npos);
      // An expectation does not stop the test, so the loop must leave by itself here: npos + 2
      // wraps round to 1, and the scan would start over near the top of the tape without end.
      if (end == std::string::npos) break;
      lines.push_back(tape.substr(at, end - at));
      at = end + 2;
    }
    EXPECT_FALSE(lines.empty());
    // Calling front() on an empty vector is undefined, and the expectation above lets execution go
    // on, hence the second check.
    if (!lines.empty()) {
      EXPECT_EQ(lines.front(), "-P00001234 PLATE.TAP");
      lines.erase(lines.begin());
    }
    return lines;
  }

  DrillTree tree;
  testing::ScriptedUi ui;
  DesignDatabase design;
  Element* component = nullptr;
};

using Lines = std::vector<std::string>;

// Runs one tool from selection to tool change, each hole in a group of its own on head 1.
// ToolChange is also called after a job's last tool, so it is up to the dialect whether a change
// block appears there. size2 is the second size that countersinks need.
void Tool(DrillPostProcessor& pp, int station, int type, double size1, std::initializer_list<Point> holes,
          double size2 = 0) {
  pp.SelectTool(station, type, size1, size2, 0, 0);
  for (const Point& p : holes) {
    pp.StartHoleGroup(station, type);
    pp.DrillAt(p.x, p.y, 1);
    pp.EndHoleGroup(station, type);
  }
  pp.ToolChange(station, type);
}

// The place of each hole a tape drills, read as a reader of the test's own
// takes a drill's word-address tape: the modal X and Y of every block that
// names X or Y, except a tool change's (one with Z or M6). A word is a
// letter that follows no letter, then its number ("AUX101" is none);
// `hundredths` reads a number without a point in hundredths.
std::vector<Point> DrilledPlaces(const std::vector<std::string>& tape, bool hundredths) {
  std::vector<Point> places;
  Point at{0, 0};
  for (const std::string& line : tape) {
    bool x = false, y = false, toolChange = false;
    // Starting from the last place makes the words modal: a block with only X150.0000 keeps the Y
    // of the hole before it.
    Point next = at;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char letter = line[i];
      if (letter < 'A' || letter > 'Z' || (i > 0 && line[i - 1] >= 'A' && line[i - 1] <= 'Z')) continue;
      std::size_t end = i + 1;
      // A sign counts only directly after the letter, so X12346Y-00500 splits into 12346 and
      // -00500.
      while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '.' ||
                                   ((line[end] == '-' || line[end] == '+') && end == i + 1))) {
        ++end;
      }
      const std::string number = line.substr(i + 1, end - i - 1);
      // std::stod throws when it finds no digits, so a letter without a number is passed over.
      if (number.empty() || number == "-" || number == "+") continue;
      double value = std::stod(number);
      // For example X01250 is read as 12.5 and Y-00500 as -5; a number written with a point is
      // taken as it stands.
      if (hundredths && number.find('.') == std::string::npos) value /= 100;
      if (letter == 'X') x = true, next.x = value;
      if (letter == 'Y') y = true, next.y = value;
      if (letter == 'Z' || (letter == 'M' && value == 6)) toolChange = true;
    }
    // The place of a tool change is dropped before it reaches `at`, so X0.00 Y0.00 Z150.00 M6
    // neither counts as a hole nor becomes the modal place for the next block.
    if (toolChange || !(x || y)) continue;
    at = next;
    // Repeated places are kept, so a hole drilled twice shows up as one place too many.
    places.push_back(at);
  }
  return places;
}

// The holes of generated parts (holes only, a hole alone), in one to
// three sizes, drilled by every drill whose tape names each hole's place
// in absolute X and Y words: each is drilled once, where it lies, to the
// tape's hundredth.
TEST_F(DriverTest, EveryHoleIsDrilledOnceWhereItLies) {
  struct Drill {
    int typeCode;
    bool hundredths;
  };
  // By type code these are Cincinnati, the one that writes hundredths without a point, then NUM,
  // Anilam and Geka.
  const Drill drills[] = {{1, true}, {7, false}, {8, false}, {9, false}};
  // The fixed seed makes a failure repeatable. One generator serves the whole test, so the 24
  // rounds draw on successive numbers, and a change to the number of draws in one round alters the
  // parts of those after it.
  std::mt19937 random(20261217);
  for (const Drill& drill : drills) {
    for (const testing::ProgramShape shape : {testing::ProgramShape::HolesOnly, testing::ProgramShape::CircleAlone}) {
      for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(::testing::Message() << "type " << drill.typeCode << ", " << testing::ProgramShapeName(shape)
                                          << " " << n);
        // Each hole's centre on the plate, and its size one of three.
        std::vector<std::vector<Point>> bySize(3);
        std::vector<Point> holes;
        for (const testing::PlannedMove& m : testing::GenerateCuts(random, shape, 1280, 380).moves) {
          // Only arcs give holes, by their centres, and a centre must lie at least 10 mm inside
          // the 1300 by 400 plate.
          if (!m.arc || m.cx < 10 || m.cy < 10 || m.cx > 1290 || m.cy > 390) continue;
          bySize[random() % 3].push_back({m.cx, m.cy});
          // The same centre also goes into one flat list, because the tape is ordered by tool and
          // the comparison must not depend on which size a hole was given.
          holes.push_back({m.cx, m.cy});
        }
        auto pp = Make(drill.typeCode);
        ASSERT_NE(pp, nullptr);
        const Lines tape = Run(*pp, [&bySize](DrillPostProcessor& p) {
          for (int size = 0; size < 3; ++size) {
            // A size without holes gets no selection and no tool change, so station numbers may
            // have gaps. The sizes are 14, 18 and 22 mm at stations 1, 2 and 3.
            if (bySize[size].empty()) continue;
            p.SelectTool(size + 1, kHoleTool, 14 + 4 * size, 0, 0, 0);
            for (const Point& hole : bySize[size]) {
              p.StartHoleGroup(size + 1, kHoleTool);
              p.DrillAt(hole.x, hole.y, 1);
              p.EndHoleGroup(size + 1, kHoleTool);
            }
            p.ToolChange(size + 1, kHoleTool);
          }
        });
        std::vector<Point> drilled = DrilledPlaces(tape, drill.hundredths);
        // Both lists are put in order by X, then Y, so that equal indexes mean the same hole
        // whatever order the tape drills them in.
        auto byPlace = [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
        std::sort(holes.begin(), holes.end(), byPlace);
        std::sort(drilled.begin(), drilled.end(), byPlace);
        // Equal counts rule out a missing or an extra hole, and stopping here keeps the indexes
        // below within both lists.
        ASSERT_EQ(drilled.size(), holes.size()) << ::testing::PrintToString(tape);
        for (std::size_t i = 0; i < holes.size(); ++i) {
          // Rounding to hundredths moves a value by at most 0.005: 123.456 written as 12346 is off
          // by 0.004. The extra 1e-9 absorbs floating-point error.
          EXPECT_NEAR(drilled[i].x, holes[i].x, 0.005 + 1e-9) << ::testing::PrintToString(tape);
          EXPECT_NEAR(drilled[i].y, holes[i].y, 0.005 + 1e-9) << ::testing::PrintToString(tape);
        }
      }
    }
  }
}

TEST_F(DriverTest, AnilamWritesModalCodesOnceAndDropsTheLastToolChange) {
  auto pp = Make(8);
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->QueueName(), "Anilam");
  Lines tape = Run(*pp, [](DrillPostProcessor& p) {
    Tool(p, 1, kHoleTool, 8, {{12.5, 7}, {30, 7}});
    Tool(p, 2, kHoleTool, 10, {{30, 7}});
  });
  // The second hole repeats neither G83, M3 nor AUX101, but after the change they are given again,
  // and so is the place, although X30 Y7 has not moved. Two ToolChange calls leave one M6: the
  // last block ends the program with M2 instead.
  EXPECT_EQ(tape, (Lines{"N1 G83 X12.50 Y7.00 M3 AUX101 ", "N2 X30.00 Y7.00 ", "N3 G80 M6 AUX100 ",
                         "N4 G83 X30.00 Y7.00 M3 AUX101 ", "N5 G80 M2 AUX100 "}));
  std::string text;
  pp->GetStationText(3, &text, 1, 0, 0);
  EXPECT_EQ(text, "Cam3");
}

TEST_F(DriverTest, CincinnatiWritesHundredthsAndMarksEachToolsFirstBlockWithH) {
  auto pp = Make(1);
  ASSERT_NE(pp, nullptr);
  Lines tape = Run(*pp, [](DrillPostProcessor& p) {
    Tool(p, 2, kHoleTool, 8, {{12.5, 7}, {123.456, -5}});
    Tool(p, 3, kHoleTool, 10, {{1, 2}});
  });
  // Coordinates are five digits of hundredths after any sign: 12.5 is 01250, 123.456 rounds to
  // 12346 and -5 is -00500. Stations 2 and 3 give M52 and M53, and again no M06 follows the last
  // tool.
  EXPECT_EQ(tape, (Lines{"H001 G81X01250Y00700M52", "N002 X12346Y-00500", "N003 G80M06", "H004 G81X00100Y00200M53",
                         "N005 G80M02"}));
}

TEST_F(DriverTest, GekaOpensEveryToolWithItsStartSequenceAndEndsItWithM0) {
  auto pp = Make(9);
  ASSERT_NE(pp, nullptr);
  Lines tape = Run(*pp, [](DrillPostProcessor& p) {
    Tool(p, 1, kHoleTool, 8, {{10, 20}, {40, 20}});
    Tool(p, 2, kHoleTool, 10, {{40, 20}});
  });
  // M91, M8 and M81 come only at a tool's first hole; a later hole is just its place and M98. M9
  // and M80 close each tool, but M0 stands only between the two tools: the tape ends at M80.
  EXPECT_EQ(tape, (Lines{"N1 G0 X10.00 Y20.00 ", "N2 M98 ", "N3 M91 ", "N4 M8 ", "N5 M81 ", "N6 X40.00 Y20.00 ",
                         "N7 M98 ", "N8 M9 ", "N9 M80 ", "N10 M0 ", "N11 G0 X40.00 Y20.00 ", "N12 M98 ", "N13 M91 ",
                         "N14 M8 ", "N15 M81 ", "N16 M98 ", "N17 M9 ", "N18 M80 "}));
}

TEST_F(DriverTest, PeckCycleFeedTableInterpolatesBetweenRows) {
  // The row numbers skip 3 on purpose, to show that the table ends at the gap and Feedrate4 is not
  // used.
  auto pp = Make(7, "Feedrate1=10,100\r\nFeedrate2=20,200\r\nFeedrate4=30,300\r\n");
  ASSERT_NE(pp, nullptr);
  struct Case {
    double diameter, feed;
  } cases[] = {{15, 150}, {10, 100}, {10.0004, 100}, {5, 50}, {20, 200}, {25, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(FeedForDiameter(*pp, c.diameter), c.feed) << c.diameter;
}

// A thread is bored at its row's tap drill only when that drill is smaller
// than the thread: one equal to it or just over it gives none, one just
// under it is taken. A row serves the thread size it names (within the
// coincidence tolerance) and no other: not a neighbouring size, nor a
// thread within 1 mm of its own.
TEST_F(DriverTest, ATapDrillIsTakenBelowItsThreadOnlyAndARowServesItsOwnSizeOnly) {
  auto pp = Make(5, "TapFeedrate1=12,11.999,175\r\nTapFeedrate2=16,16,200\r\nTapFeedrate3=20,20.001,250\r\n"
                    "TapFeedrate4=24,21,300\r\n");
  ASSERT_NE(pp, nullptr);
  struct Case {
    const char* what;
    double thread;
    double tapDrill;  // 0: none
    // Kept apart from the drill because a row can exist and still give none: 16,16,200 is found
    // for a 16 mm thread, yet its drill is refused.
    bool hasRow;
  } cases[] = {
      {"a tap drill just under its thread", 12, 11.999, true},
      {"a tap drill equal to its thread", 16, 0, true},
      {"a tap drill just over its thread", 20, 0, true},
      {"a thread within the tolerance of its row", 24.0004, 21, true},
      {"a thread just past the tolerance", 24.001, 0, false},
      {"a thread half a millimetre under a row", 23.5, 0, false},
      {"a thread a millimetre over a row", 25, 0, false},
      {"a neighbouring size between two rows", 22, 0, false},
      {"a thread a millimetre under the smallest row", 11, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TapDrillForThread(*pp, c.thread), c.tapDrill);
    EXPECT_EQ(TapRowForThread(*pp, c.thread).has_value(), c.hasRow);
    // A thread is tapped exactly when it has its tap drill.
    EXPECT_EQ(CannotTap(*pp, c.thread).empty(), c.tapDrill > 0) << CannotTap(*pp, c.thread);
  }
}

TEST_F(DriverTest, PeckCycleWritesEachToolsCycleWithItsOwnFeedAndTheToolChangeBlock) {
  // ToolChangeZ is the Z150.00 of the change blocks. The feeds expected on the tape come from the
  // table: 120 for the 12 mm hole, and 100 for the countersink by its first size, 10, not its
  // second, 20.
  auto pp = Make(7, "Feedrate1=10,100\r\nFeedrate2=12,120\r\nToolChangeZ=150\r\n");
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->QueueName(), "NUM");
  Lines tape = Run(*pp, [](DrillPostProcessor& p) {
    // Set-up of every tool comes first; the last one's feed must not carry.
    p.SetupTool(1, kHoleTool, 12, 0, 0, 0);
    p.SetupTool(2, kCSinkTool, 10, 20, 0, 0);
    // This is the last tool set up, at 5 mm. Its own cycle, the G81 block, carries no F word, and
    // the first tool must still get F120.00.
    p.SetupTool(3, kCentreTool, 5, 0, 0, 0);
    Tool(p, 1, kHoleTool, 12, {{10, 20}});
    Tool(p, 2, kCSinkTool, 10, {{30, 20}}, 20);
    Tool(p, 3, kCentreTool, 5, {{50, 20}});
  });
  EXPECT_EQ(tape, (Lines{
                      "N1 X10.00 Y20.00 ",
                      "N2 G87 ERL1 ZL2 P15.00 Q5.00 F120.00 EF1.00 M3 ",
                      "N3 G80 Z0.00 ",
                      "N4 X0.00 Y0.00 Z150.00 M6 $0    Toolchange ",
                      "N5 X30.00 Y20.00 ",
                      "N6 G82 ERL1 ZL3 F100.00 EF1.00 M3 ",
                      "N7 G80 Z0.00 ",
                      "N8 X0.00 Y0.00 Z150.00 M6 $0    Toolchange ",
                      "N9 X50.00 Y20.00 ",
                      "N10 G81 ERL1 EF1.00 M3 ",
                      "N11 G80 Z0.00 ",
                  }));
  std::string text;
  pp->GetStationText(4, &text, 1, 0, 0);
  EXPECT_EQ(text, "Stn4");
}

TEST_F(DriverTest, FagorFullLayoutWorkedExample) {
  component->cmp.upperRight = {200, 400};  // safe X at its minimum
  auto pp = Make(2);
  ASSERT_NE(pp, nullptr);
  Lines tape = Run(*pp, [](DrillPostProcessor& p) { Tool(p, 1, kHoleTool, 8, {{100, 50}, {150, 50}}); });
  // Y changes sign on the tape, and a word that stays the same is left out, so the second hole is
  // only X150.0000.
  EXPECT_EQ(tape, (Lines{"000 G00.90 T00 M16.17.18", "001 X350.0000 Y0.0000 M13.14.00", "002 T06 M17.18.06",
                         "003 X100.0000 Y-50.0000 M03.14", "004 X150.0000", "005 G25 N000", "006 M30"}));
}

TEST_F(DriverTest, FagorSimpleLayoutsAndTheSafePosition) {
  {
    auto pp = Make(2, "SimpleFormat=1\r\n");
    Lines tape = Run(*pp, [](DrillPostProcessor& p) { Tool(p, 1, kHoleTool, 8, {{100, 50}, {150, 50}}); });
    // Layout 1 goes straight to the first hole, without the safe position and tool blocks.
    // Numbering starts at 001, so G25 names N001 here and N000 in the full layout.
    EXPECT_EQ(tape, (Lines{"001 G00.90 X100.0000 Y-50.0000 M03.14", "002 X150.0000", "003 G25 N001", "004 M30"}));
  }
  {
    // Layout 2 keeps the safe position within the machine's limit.
    auto pp = Make(2, "SimpleFormat=2\r\nMaxXLimit=1000\r\n");
    Lines tape = Run(*pp, [](DrillPostProcessor& p) {
      Tool(p, 4, kMarkTool, 0, {{100, 50}});
      Tool(p, 2, kHoleTool, 8, {{100, 60}});
    });
    // The safe X would be 1300 + 100 = 1400, and the limit brings it down to 1000. The marking
    // tool takes M04.13 where the drill takes M03.14, and this layout has no closing M30.
    EXPECT_EQ(tape, (Lines{"001 G00.90 X1000.0000 Y150.0000 M00", "002 X100.0000 Y-50.0000 M04.13",
                           "003 X100.0000 Y-60.0000 M03.14", "004 G25 N001"}));
  }
  {
    // The full layout does not limit it; station 4 takes the M codes of 1.
    auto pp = Make(2, "MaxXLimit=1000\r\n");
    Lines tape = Run(*pp, [](DrillPostProcessor& p) { Tool(p, 4, kHoleTool, 8, {{100, 50}, {100, 70}}); });
    EXPECT_EQ(tape[1], "001 X1400.0000 Y0.0000 M13.14.00");
    EXPECT_EQ(tape[2], "002 T09 M17.18.06");
    // Both holes lie at X100, so only Y is written for the second.
    EXPECT_EQ(tape[4], "004 Y-70.0000");
    std::string text;
    pp->GetStationText(4, &text, 0, 0, 0);
    EXPECT_EQ(text, "T09");
  }
  {
    // A narrow component: extent + extra - datum below the minimum.
    component->cmp.upperRight = {200, 400};
    auto pp = Make(2);
    // The cast is unchecked and relies on type code 2 making a FagorDrillPP. Here 200 + 100 = 300
    // is raised to the minimum of 350.
    EXPECT_DOUBLE_EQ(static_cast<FagorDrillPP&>(*pp).SafeX(), 350);
  }
}

// Two groups of heads D and S, then a reclamp to 1000 in steps of 500 and a
// single hole on head S.
void FicepJob(DrillPostProcessor& p) {
  // The job is shared by both Ficep dialects, so their tapes can be compared block by block. Each
  // clamp region is ended before the next one starts.
  p.StartClampRegion(0, 500);
  p.SelectTool(1, kHoleTool, 18, 0, 0, 0);
  // Head 1 drills at x and head 3 at x + 300 in the same group, which the tape turns into one
  // block with PP300 instead of two positions.
  for (double x : {100.0, 700.0}) {
    p.StartHoleGroup(1, kHoleTool);
    p.DrillAt(x, 350, 1);
    p.DrillAt(x + 300, 350, 3);
    p.EndHoleGroup(1, kHoleTool);
  }
  p.ToolChange(1, kHoleTool);
  p.EndClampRegion();
  p.StartClampRegion(1000, 500);
  p.SelectTool(2, kCSinkTool, 20, 30, 0, 0);
  p.StartHoleGroup(2, kCSinkTool);
  p.DrillAt(80, 40, 3);
  p.EndHoleGroup(2, kCSinkTool);
  p.StartHoleGroup(2, kCSinkTool);
  p.DrillAt(90, 40, 0);  // no head: not counted
  p.EndHoleGroup(2, kCSinkTool);
  p.ToolChange(2, kCSinkTool);
}

TEST_F(DriverTest, FicepLineProgramWithToolBlocksAndReclamps) {
  auto pp = Make(3);
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->QueueName(), "Ficep");
  Lines tape = Run(*pp, FicepJob);
  // The reclamp to 1000 becomes two shifts of CR500, at X500 and X1000. The hole without a head
  // still gets its X90 block, but the TS39 before it carries no diameter.
  EXPECT_EQ(tape, (Lines{"N:00001234", "G71", "D: C:", "P:P M:MAT LP1300", "SA400 TA0", "CA0 CB0",
                         "TS31 DCD18 DCS18", "X100 TR350 PP300 RP1", "X700 TR350 PP300 RP1",
                         "TS0", "X500 TR20", "CR500", "TS0", "X1000 TR20", "CR500",
                         "TS39 DCS22", "X80 TR40", "TS39", "X90 TR40", "TS0", "X-450 M0", "M30"}));
  // 1000 is two whole steps of 500, so the reclamp raises no failure.
  EXPECT_TRUE(pp->OutputFailure().empty());
  std::string text;
  // The head numbers select the letters: 1 is D, 3 is S and 2 is M, and two heads are joined with
  // a plus.
  pp->GetStationText(1, &text, 1, 3, 0);
  EXPECT_EQ(text, "D+S");
  pp->GetStationText(1, &text, 2, 0, 0);
  EXPECT_EQ(text, "M");
}

TEST_F(DriverTest, FicepSectionedFileWithShiftHoleAndLineSections) {
  auto pp = Make(4);
  ASSERT_NE(pp, nullptr);
  Lines tape = Run(*pp, FicepJob);
  // A section name is written when the kind of block changes and left out while it stays the same:
  // the second [LIN] group and the second shift stand without one. The pair of heads goes under
  // [LIN], the single hole on head 3 under [HOL] and the hole without a head under [LIN] again.
  EXPECT_EQ(tape, (Lines{"", "[[PRF]]", "[PRF] CP:P P:PLATE", "", "[[MAT]]", "[MAT] M:MAT DES:STEEL WS7.860", "",
                         "[[PCS]]", "[HEAD]", "N:00001234", "M:MAT CP:P P:PLATE", "LP1300 SA400 TA0", "QI1 SCA101",
                         "[LIN] TS31 DCDS18 X100 Y350 PP300 RP1 I1000 J0",
                         "TS31 DCDS18 X700 Y350 PP300 RP1 I1000 J0",
                         "[SHF] X500 Y20 CR500", "X1000 Y20 CR500",
                         "[HOL] TS37 DCS22 X80 Y40", "[LIN] TS37 DC22 X90 Y40",
                         "[MISC] X650 Y400 M0"}));
}

TEST_F(DriverTest, FicepRefusesAPositionWholeStepsDoNotReach) {
  struct Case {
    double position, step;
  } cases[] = {{700, 500}, {1000, 0}, {999.9, 500}};
  for (const Case& c : cases) {
    // A new processor for each case starts at position 0 and carries no failure over from the case
    // before. No tape is opened: the position is checked without one.
    auto pp = Make(3);
    pp->StartClampRegion(c.position, c.step);
    EXPECT_NE(pp->OutputFailure(), "") << c.position << " " << c.step;
  }
  auto pp = Make(3);
  // The 0.0004 over two whole steps is within tolerance, both on the way out and on the way back
  // to 0.
  pp->StartClampRegion(1000.0004, 500);
  pp->StartClampRegion(0, 500);  // back again in two steps
  EXPECT_EQ(pp->OutputFailure(), "");
}

TEST_F(DriverTest, ConversationalWorkedExample) {
  auto pp = Make(5, "Feedrate1=10,120\r\nOverrunClearance=10\r\n");
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->QueueName(), "TNC");
  Lines tape = Run(*pp, [](DrillPostProcessor& p) {
    // Set-up yields the TOOL DEF line, which stands ahead of the TOOL CALL; R+5 is the radius of
    // the 10 mm drill.
    p.SetupTool(1, kHoleTool, 10, 0, 0, 0);
    Tool(p, 1, kHoleTool, 10, {{100, 20}, {150, 20}});
  });
  // The first hole is reached, then LBL 1 and CYCL CALL follow; the second needs only M99 in its
  // positioning block, and its unchanged Y is left out. The label bodies stand after the M30
  // block, so they run only when called.
  EXPECT_EQ(tape, (Lines{"0 BEGIN PGM 00001234 MM", "1 TOOL DEF 1 L+0 R+5", "2 TOOL CALL 1 Z",
                         "3 CYCL DEF 1.0 PECKING", "4 CYCL DEF 1.1 SETUP -5", "5 CYCL DEF 1.2 DEPTH -13",
                         "6 CYCL DEF 1.3 PECKG -13", "7 CYCL DEF 1.4 DWELL 0", "8 CYCL DEF 1.5 F120",
                         "9 L X+100 Y+20 R0 F MAX", "10 CALL LBL 1", "11 CYCL CALL", "12 L X+150 R0 F MAX M99",
                         "13 CALL LBL 2", "14 L X+0 Y+0 R0 F MAX M30", "15 LBL 1", "16 L Z+0 R0 F MAX M13",
                         "17 LBL 0", "18 LBL 2", "19  M9", "20 L Z+100 R0 F MAX M5", "21 LBL 0",
                         "22 END PGM 00001234 MM"}));
}

TEST_F(DriverTest, ConversationalSecondToolCallsTheToolChangeAndWritesItsPositionInFull) {
  // The reversed axis shows in the retract to Z-100, where the example above has Z+100.
  auto pp = Make(6, "ReverseZAxis=1\r\nToolChangeX=-12.34\r\nMarkingDepth=2\r\nFeedrate1=22,80\r\n");  // diameter 20: 80 * 20 / 22
  ASSERT_NE(pp, nullptr);
  Lines tape = Run(*pp, [](DrillPostProcessor& p) {
    p.SetupTool(1, kCSinkTool, 20, 0, 0, 0);
    p.SetupTool(2, kMarkTool, 0, 0, 0, 0);
    // The countersink's second size, 6, comes back as its depth of -6. The Y of -0.0004 must be
    // written as Y+0, without a minus sign.
    Tool(p, 1, kCSinkTool, 20, {{12.34, -0.0004}}, 6);
    Tool(p, 2, kMarkTool, 0, {{12.34, -0.0004}});
  });
  // Lengths are rounded to a tenth, so 12.34 is X+12.3. The marking tool was set up with size 0
  // but gets R+11 and F80, the feed of the 22 mm row, and MarkingDepth as its depth of -2. Both
  // tools call LBL 3, the first one too, and each writes its first place in full. The final move
  // leaves out Y, which is already 0.
  const Lines expected = {
      "0 BEGIN PGM 00001234 MM", "1 TOOL DEF 1 L+0 R+10", "2 TOOL DEF 2 L+0 R+11",
      "3 CALL LBL 3", "4 TOOL CALL 1 Z", "5 CYCL DEF 1.0 PECKING", "6 CYCL DEF 1.1 SETUP -5",
      "7 CYCL DEF 1.2 DEPTH -6", "8 CYCL DEF 1.3 PECKG -6", "9 CYCL DEF 1.4 DWELL 0", "10 CYCL DEF 1.5 F73",
      "11 L X+12.3 Y+0 R0 F MAX", "12 CALL LBL 1", "13 CYCL CALL", "14 CALL LBL 2",
      "15 CALL LBL 3", "16 TOOL CALL 2 Z", "17 CYCL DEF 1.0 PECKING", "18 CYCL DEF 1.1 SETUP -5",
      "19 CYCL DEF 1.2 DEPTH -2", "20 CYCL DEF 1.3 PECKG -2", "21 CYCL DEF 1.4 DWELL 0", "22 CYCL DEF 1.5 F80",
      "23 L X+12.3 Y+0 R0 F MAX", "24 CALL LBL 1", "25 CYCL CALL", "26 CALL LBL 2",
      "27 L X+0 R0 F MAX M30", "28 LBL 1", "29 L Z+0 R0 F MAX M13", "30 LBL 0", "31 LBL 2", "32  M9",
      "33 L Z-100 R0 F MAX M5", "34 LBL 0", "35 LBL 3", "36 L X-12.3 Y+0 Z-100 R0 F MAX", "37 LBL 0",
      "38 END PGM 00001234 MM"};
  EXPECT_EQ(tape, expected);
  std::string text;
  pp->GetStationText(2, &text, 0, 0, 0);
  EXPECT_EQ(text, "Z");
}

TEST_F(DriverTest, TheFactoryMakesEveryTypeCodeAndNothingElse) {
  // Indexed by type code, with an unused entry at 0. Codes 3 and 4 share a queue name, as do 5 and
  // 6, so TypeCode is what tells them apart.
  const char* queues[] = {"", "Cincinnati", "Fagor", "Ficep", "Ficep", "TNC", "TNC", "NUM", "Anilam", "Geka"};
  for (int code = 1; code <= 9; ++code) {
    auto pp = Make(code);
    ASSERT_NE(pp, nullptr) << code;
    EXPECT_EQ(pp->QueueName(), queues[code]);
    EXPECT_EQ(pp->TypeCode(), code);
    EXPECT_EQ(pp->GetPPNumber(), 1);
    EXPECT_EQ(pp->Component(), component);
  }
  EXPECT_EQ(Make(10), nullptr);
  EXPECT_EQ(Make(0), nullptr);
  // Three entries in one file: a machine without a type code, a gap at number 2, and a third
  // without a section of its own.
  testing::WriteFileBytes(tree.Config(), "[DrillPostProcessors]\r\nDrillPP1=No comma\r\nDrillPP3=Third,1\r\n");
  EXPECT_EQ(CreateDrillPostProcessor(1, tree.Environment(&ui), component), nullptr);
  EXPECT_EQ(CreateDrillPostProcessor(2, tree.Environment(&ui), component), nullptr);
  std::string name;
  // Number 3 is made although number 2 is missing and there is no [DrillPP3] section, and its name
  // is the text before the comma.
  EXPECT_NE(CreateDrillPostProcessor(3, tree.Environment(&ui), component, &name), nullptr);
  EXPECT_EQ(name, "Third");
  // The list of names stops at the first gap, so "Third" is not in it. It does include "No comma",
  // although that machine cannot be made.
  EXPECT_EQ(ReadDrillMachineNames(tree.Config()), std::vector<std::string>{"No comma"});
}

}  // namespace
}  // namespace korv
