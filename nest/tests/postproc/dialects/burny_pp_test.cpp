// The Burny family's blocks and codes.
#include <gtest/gtest.h>

#include <functional>

#include "nest/tests/postproc/dialects/dialect_fixture.h"

namespace korv {
namespace {

using testing::DialectTest;
using Lines = std::vector<std::string>;

using BurnyTest = DialectTest;

// Each move is written as signed x and y increments in tenths of a millimetre, and a move longer
// than MaxMove on its longer axis becomes several blocks. Full-length blocks come first and the
// last one takes what is left, so the blocks add up exactly to the rounded move.
TEST_F(BurnyTest, MovesAreIncrementsInTenthsSplitAtMaxMove) {
  struct Case {
    const char* name;
    Point target;
    Lines blocks;
  };
  // For 300 by 100 with MaxMove=100, the longer axis gives three blocks; y is 1000 tenths, written
  // as 333, 333 and 334 so that no tenth is lost. Halves round towards plus infinity, so 0.05
  // gives +1 while -0.05 gives +0. A move that rounds to zero on both axes writes no block.
  const Case cases[] = {
      {"one block", {12.3, -4.0}, {"+123-40"}},
      {"halves round up", {0.05, -0.05}, {"+1+0"}},
      {"250 along x", {250, 0}, {"+1000+0", "+1000+0", "+500+0"}},
      {"300 by 100", {300, 100}, {"+1000+333", "+1000+333", "+1000+334"}},
      {"longer along y", {-50, -250}, {"-200-1000", "-200-1000", "-100-500"}},
      {"rounds to nothing", {0.04, -0.03}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pp = Make(kBurnyKind, 0, "MaxMove=100\r\n");
    pp->current = pp->lastLineTo = {0, 0};
    pp->LineTo(c.target.x, c.target.y);
    EXPECT_EQ(Written(*pp), c.blocks);
    // The current point must follow the rounded place rather than the requested one, even when
    // nothing was written; otherwise later increments would drift from what the tape holds.
    EXPECT_NEAR(pp->current.x, pp->RoundCoordinate(c.target.x), 1e-9);
    EXPECT_NEAR(pp->current.y, pp->RoundCoordinate(c.target.y), 1e-9);
  }
}

// An arc block holds the end increment, then the centre relative to the start, then a sign for the
// direction. The quarter arc from (10.04, 0) to (0.04, 10) about (0.04, 0) gives -100+100, -100+0
// and a minus.
TEST_F(BurnyTest, ArcsCarryEndCentreAndDirection) {
  auto pp = Make(kBurnyKind, 0);
  pp->current = pp->lastLineTo = {10.04, 0};
  // End equals start, so the end increment is +0+0 and only the centre offset shows that this is a
  // full turn.
  pp->ArcTo(10.04, 0, 0.04, 0, 1);  // a whole circle
  pp->ArcTo(0.04, 10, 0.04, 0, -1);
  EXPECT_EQ(Written(*pp), (Lines{"+0+0-100+0+", "-100+100-100+0-"}));
  EXPECT_NEAR(pp->current.x, 0.04, 1e-9) << "the rounded increments move the written point";
}

TEST_F(BurnyTest, CodesAreWrittenOncePerChange) {
  struct Case {
    const char* name;
    int kind;
    std::string section;
    std::function<void(NestPostProcessor&)> steps;
    Lines lines;
  };
  const Case cases[] = {
      {"kerf left twice from off", kBurnyKind, "KerfStartMode=0\r\n",
       [](NestPostProcessor& p) {
         p.KerfLeft();
         p.KerfLeft();
       },
       {"29"}},
      {"kerf right after left", kBurnyKind, "",
       [](NestPostProcessor& p) {
         // The default start state does not count as kerf off, so the change of side first writes
         // 38 and then 30; the second KerfOff adds nothing.
         p.KerfRight();
         p.KerfOff();
         p.KerfOff();
       },
       {"38", "30", "38"}},
      {"process on Burny", kBurnyKind, "",
       [](NestPostProcessor& p) {
         p.ProcessOn();
         p.ProcessOn();
         p.ProcessOff();
         p.ProcessOff();
       },
       {"7", "8"}},
      {"plasma override", kBurnyKind, "PlasmaOverride=1\r\nPlasmaOnCode=53,@Thickness@\r\n",
       [](NestPostProcessor& p) {
         // The comma splits the configured code into two lines, and @Thickness@ is replaced by a
         // value, here 10.
         p.ProcessOn();
         p.ProcessOff();
       },
       {"53", "10", "54"}},
      {"height control only on NCE", kBurnyKind, "",
       [](NestPostProcessor& p) {
         p.FreezeHeightControl();
         p.ReleaseHeightControl();
       },
       {}},
      {"NCE500 height control", kNce500Kind, "",
       [](NestPostProcessor& p) {
         p.FreezeHeightControl();
         p.FreezeHeightControl();
         p.ReleaseHeightControl();
       },
       {"5", "6"}},
      {"loop, stop and punch", kNceBurnyKind, "",
       [](NestPostProcessor& p) {
         p.BeginLoop();
         p.EndLoop();
         p.ProgramStop();
         p.Punch();
         p.PunchOff();
       },
       {"97", "98", "0", "9", "10"}},
      {"line marking", kBurnyKind, "LineOffsetOnCode=114,12\r\n",
       [](NestPostProcessor& p) {
         // The first 12 belongs to the configured on code; the last one is what LineOffset(0)
         // writes.
         p.LineOffset(1);
         p.LineOffset(1);
         p.LineOn();
         p.LineOn();
         p.LineOff();
         p.LineOffset(0);
       },
       {"114", "12", "110", "111", "12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whether a code is written depends on the state left by earlier calls, so each case needs its
    // own post-processor.
    auto pp = Make(c.kind, 0, c.section);
    c.steps(*pp);
    EXPECT_EQ(Written(*pp), c.lines);
  }
}

// The freeze (5) comes before the offset goes on, and the release (6) only after it is off again.
TEST_F(BurnyTest, MarkingFreezesTheHeightAroundTheOffsetWhenAsked) {
  auto pp = Make(kNce500Kind, 0);
  pp->options.freezeHeightWhileMarking = 1;
  pp->LineOffset(1);
  pp->LineOffset(0);
  EXPECT_EQ(Written(*pp), (Lines{"5", "114", "12", "6"}));
}

TEST_F(BurnyTest, PlasmaCodesByClassAndProcess) {
  struct Case {
    int kind;
    int plasmaProcess;
    const char* on;
  };
  // The plasma flag changes the on code from 7 to 53 for the NCE500 kind alone.
  const Case cases[] = {
      {kBurnyKind, 1, "7"}, {kNce500Kind, 0, "7"}, {kNce500Kind, 1, "53"}, {kNceBurnyKind, 1, "7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto pp = Make(c.kind, 0);
    pp->plasmaProcess = c.plasmaProcess;
    pp->ProcessOn();
    EXPECT_EQ(Written(*pp), Lines{c.on});
  }
}

// After the 7 from ProcessOn, the reclamp writes process off (8), kerf off (38), height freeze (5)
// and the stop (0) last, so the machine halts only once the tool is off.
TEST_F(BurnyTest, AReclampStopsTheMachineWithTheToolSafe) {
  auto pp = Make(kNce500Kind, 0, "PlateClampIncX=2000\r\n");
  pp->outsideWindow = 0;
  pp->ProcessOn();
  ASSERT_EQ(pp->Reclamp(), 1);
  EXPECT_EQ(Written(*pp), (Lines{"7", "8", "38", "5", "0"}));
  EXPECT_EQ(pp->wanted.kerfSide, 0);
  // One travel of 2000 mm already brings the rest of a 3000 mm plate within reach, so the second
  // call returns 0 and writes nothing.
  EXPECT_EQ(pp->Reclamp(), 0);
  EXPECT_EQ(Written(*pp).size(), 5u) << "no second reclamp on a 3000 mm plate";
}

TEST_F(BurnyTest, ClassDefaults) {
  struct Case {
    int kind;
    const char* queue;
    const char* start;
    const char* end;
    int headerCode;
    int idLength;
  };
  const Case cases[] = {
      {kBurnyKind, "Burny", "P@ProgID@,71", "99", 1, 8},
      {kNce500Kind, "ESAB", "3,@ProgID@,4,71", "63", 4, 9},
      {kNceBurnyKind, "ESAB", "NONE", "99", 34, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto pp = Make(c.kind, 0);
    EXPECT_EQ(pp->machineKind, c.kind);
    EXPECT_EQ(pp->settings.jobQName, c.queue);
    EXPECT_EQ(pp->settings.startCode, c.start);
    EXPECT_EQ(pp->settings.endCode, c.end);
    EXPECT_EQ(pp->headerMachineCode, c.headerCode);
    EXPECT_EQ(pp->settings.progIDLen, c.idLength);
    // Short program IDs are filled with zeros on the left up to the class's length: with 8, "123"
    // becomes "00000123".
    EXPECT_EQ(pp->PadProgID("123"), std::string(static_cast<std::size_t>(c.idLength) - 3, '0') + "123");
    EXPECT_EQ(pp->settings.moveHome, 1);
    pp->options.looping = 1;
    EXPECT_EQ(pp->IsLoopActive(), 1);
  }
  auto configured = Make(kNce500Kind, 0, "JobQName=NCE500\r\n");
  EXPECT_EQ(configured->settings.jobQName, "NCE500") << "a configured queue still wins";
}

TEST(DialectFactoryTest, EveryKindHasItsClassAndNoOtherKindHasOne) {
  // With an empty table the loop below would check nothing and still pass.
  ASSERT_FALSE(Dialects().empty());
  int expected = 1;
  for (const DialectRow& row : Dialects()) {
    // Kinds must run from 1 upwards in table order without gaps, which leaves `expected` one past
    // the last kind for the check after the loop.
    EXPECT_EQ(row.kind, expected++);
    auto pp = MakeDialectPostProcessor(row.kind, nullptr, 1);
    ASSERT_NE(pp, nullptr) << row.kind;
    EXPECT_EQ(pp->machineKind, row.kind);
  }
  EXPECT_EQ(MakeDialectPostProcessor(0, nullptr, 1), nullptr);
  EXPECT_EQ(MakeDialectPostProcessor(expected, nullptr, 1), nullptr);
}

// Only the NCE500 control takes plasma or oxy-fuel from the nest's
// material; the NCE Burny built on it does not.
TEST(DialectFactoryTest, OnlyTheNce500ClassCutsPlasmaByTheMaterial) {
  for (const DialectRow& row : Dialects()) {
    SCOPED_TRACE(row.kind);
    // The object comes straight from the row's maker with no settings loaded, so this checks the
    // value the class itself sets.
    EXPECT_EQ(row.make(nullptr, 1)->plasmaByMaterial, row.kind == kNce500Kind);
  }
}

}  // namespace
}  // namespace korv
