// The clearance check on small nests of 100 x 50 rectangles with 5 mm
// straight lead-ins from the left, clearance 10: which parts and moves are
// flagged, in full and incremental mode, with the report, the progress
// window's Cancel and the debug question.
#include "nest/edit/clearance_check.h"

#include <functional>

#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "nest/path/group_definition.h"
#include "nest/tests/edit/edit_fixture.h"
#include "nest/tests/edit/opening_parts.h"
#include "platform/clock/clock.h"

namespace korv::testing {
namespace {

class ClearanceTest : public NestEditTest {
 public:
  Element* Move(Point from, Point to, bool feed = true) {
    Element* move = AllocateElement(design_, kIcmKind);
    move->icm.start = from;
    move->icm.end = to;
    move->icm.feed = feed ? 1 : 0;
    UpdateSegmentNormalForm(move);
    AppendToContainer(design_, move);
    return move;
  }
  Element* Rect(double lead = 5) { return Rectangle(100, 50, "rect.cmp", lead); }
  Element* BracketPair() { return BracketPairGroup(design_); }
  static bool Flagged(const Element* e) {
    return e->kind == kIcmKind ? e->icm.tooClose != 0 : e->nestElem.tooClose != 0;
  }
};

struct ClearanceCase {
  const char* name;
  // Builds the nest; returns the elements expected flagged and not.
  std::function<void(ClearanceTest&, std::vector<Element*>& flagged, std::vector<Element*>& clear)> build;
  long failed;
};

class ClearanceCases : public ClearanceTest {
 public:
  void RunCase(const ClearanceCase& c) {
    std::vector<Element*> flagged;
    std::vector<Element*> clear;
    c.build(*this, flagged, clear);
    const int before = design_.elementCount;
    EXPECT_EQ(CheckNestClearance(nullptr, design_, true, false), c.failed) << c.name;
    for (Element* e : flagged) EXPECT_TRUE(Flagged(e)) << c.name;
    for (Element* e : clear) EXPECT_FALSE(Flagged(e)) << c.name;
    EXPECT_EQ(design_.elementCount, before) << c.name << ": offset parts freed";
    ASSERT_FALSE(messages_.CaptionsAndTexts("|").empty());
    EXPECT_EQ(messages_.CaptionsAndTexts("|").back(),
              "Clearance Check| " + std::to_string(c.failed) + " object(s) failed the clearance check. ")
        << c.name;
  }
};

TEST_F(ClearanceCases, FlagsWhatComesTooCloseAndOnlyThat) {
  const std::vector<ClearanceCase> cases = {
      {"closer than the clearance",
       [](ClearanceTest& t, auto& flagged, auto&) {
         Element* c = t.Rect();
         flagged = {t.Place(c, 100, 100), t.Place(c, 205, 100)};
       },
       2},
      {"further apart, leads clear",
       [](ClearanceTest& t, auto&, auto& clear) {
         Element* c = t.Rect();
         clear = {t.Place(c, 100, 100), t.Place(c, 220, 100)};
       },
       0},
      {"a later part's lead-in through the earlier part",
       [](ClearanceTest& t, auto& flagged, auto&) {
         Element* a = t.Rect();
         Element* longLead = t.Rectangle(100, 50, "long.cmp", 30);
         flagged = {t.Place(a, 100, 100), t.Place(longLead, 215, 100)};
       },
       2},
      {"wholly inside a neighbour's outline, on its material",
       [](ClearanceTest& t, auto& flagged, auto&) {
         Element* big = t.Rectangle(300, 300, "big.cmp");
         Element* small = t.Rectangle(20, 10, "small.cmp");
         flagged = {t.Place(big, 100, 100), t.Place(small, 200, 200)};
       },
       2},
      {"partly off the plate, archived or not",
       [](ClearanceTest& t, auto& flagged, auto&) {
         Element* c = t.Rect();
         Element* off = t.Place(c, 2950, 100);
         Element* archived = t.Place(c, 2950, 1000);
         archived->nestElem.archived = 1;
         flagged = {off, archived};
       },
       1},
      {"a feed move through a part; one touching only its own ends",
       [](ClearanceTest& t, auto& flagged, auto& clear) {
         Element* c = t.Rect();
         Element* narrow = t.Rectangle(40, 30, "narrow.cmp");
         Element* a = t.Place(c, 100, 100);
         Element* middle = t.Place(narrow, 280, 105);
         Element* b = t.Place(c, 400, 100);
         Element* through = t.Move({200, 125}, {400, 125});
         Element* touching = t.Move({200, 110}, {400, 110}, true);
         // The second move runs through the narrow part as well; the
         // third leaves a at its corner, passes over the narrow part and
         // ends on b's corner.
         Element* ends = t.Move({200, 150}, {400, 150});
         flagged = {through, touching, middle};
         clear = {a, b, ends};
       },
       1},
      {"one part on the plate",
       [](ClearanceTest& t, auto&, auto& clear) { clear = {t.Place(t.Rect(), 10, 10)}; },
       0},
      {"kerf added: clearance 10 less nozzle 3",
       [](ClearanceTest& t, auto& flagged, auto& clear) {
         ProgramConfiguration().user.Nest.AllowKerfProg = true;
         t.header_->nest.kerfProgrammed = 1;
         t.header_->nest.kerf = 3;
         Element* c = t.Rect();
         clear = {t.Place(c, 100, 100), t.Place(c, 208, 100)};
         flagged = {t.Place(c, 100, 300), t.Place(c, 206, 300)};
       },
       2},
  };
  for (const ClearanceCase& c : cases) {
    // Each case on a nest of its own.
    TearDown();
    SetUp();
    RunCase(c);
  }
}

// A part inside another's outline passes only in one of its openings, the
// clearance (5 here) clear of the opening's edge, with its leads. The ring
// lies at (1000, 500): its centre at (1300, 800), its hole of radius 200.
TEST_F(ClearanceCases, APartInAnOpeningKeepsTheClearanceFromItsEdge) {
  constexpr Point kRing{1000, 500};
  constexpr Point kCentre{1300, 800};
  // Where a part of the given half width and height lies centred on a point.
  auto centredAt = [](Point p, double half) { return Point{p.x - half, p.y - half}; };
  const std::vector<ClearanceCase> cases = {
      {"a disc centred in the ring's hole",
       [&](ClearanceTest& t, auto&, auto& clear) {
         Element* ring = t.Place(RingComponent(t.design_), kRing.x, kRing.y);
         const Point at = centredAt(kCentre, 75);
         clear = {ring, t.Place(DiscComponent(t.design_), at.x, at.y)};
       },
       0},
      {"a disc 3 mm from the hole's edge",
       [&](ClearanceTest& t, auto& flagged, auto&) {
         Element* ring = t.Place(RingComponent(t.design_), kRing.x, kRing.y);
         const Point at = centredAt({kCentre.x + 200 - 3 - 75, kCentre.y}, 75);
         flagged = {ring, t.Place(DiscComponent(t.design_), at.x, at.y)};
       },
       2},
      {"a disc 6 mm from the hole's edge",
       [&](ClearanceTest& t, auto&, auto& clear) {
         Element* ring = t.Place(RingComponent(t.design_), kRing.x, kRing.y);
         const Point at = centredAt({kCentre.x + 200 - 6 - 75, kCentre.y}, 75);
         clear = {ring, t.Place(DiscComponent(t.design_), at.x, at.y)};
       },
       0},
      {"a disc over the hole's edge",
       [&](ClearanceTest& t, auto& flagged, auto&) {
         Element* ring = t.Place(RingComponent(t.design_), kRing.x, kRing.y);
         const Point at = centredAt({kCentre.x + 200, kCentre.y}, 75);
         flagged = {ring, t.Place(DiscComponent(t.design_), at.x, at.y)};
       },
       2},
      {"a square on the ring's material, in no opening",
       [&](ClearanceTest& t, auto& flagged, auto&) {
         Element* ring = t.Place(RingComponent(t.design_), kRing.x, kRing.y);
         const Point at = centredAt({kCentre.x, kCentre.y + 250}, 15);
         flagged = {ring, t.Place(t.Rectangle(30, 30, "square.cmp"), at.x, at.y)};
       },
       2},
      {"a disc 1 mm inside the hole all round: its offset holds the whole hole",
       [&](ClearanceTest& t, auto& flagged, auto& clear) {
         Element* ring = t.Place(RingComponent(t.design_), kRing.x, kRing.y);
         // Without a lead-in, which would cross the hole's edge: the disc
         // is not cut, its host is flagged.
         Element* wide = DiscComponent(t.design_, "wide.cmp", 398);
         wide->cmp.first->cmpElem.leadIn.type = 0;
         const Point at = centredAt(kCentre, 199);
         flagged = {ring};
         clear = {t.Place(wide, at.x, at.y)};
       },
       1},
      {"a disc whose lead-in starts beyond the hole's edge",
       [&](ClearanceTest& t, auto& flagged, auto&) {
         Element* ring = t.Place(RingComponent(t.design_), kRing.x, kRing.y);
         // The disc 6.1 mm from the hole's edge, its pierce point 201 from
         // the hole's centre.
         const Point at = centredAt({kCentre.x - 112, kCentre.y - 40}, 75);
         flagged = {ring, t.Place(DiscComponent(t.design_), at.x, at.y)};
       },
       2},
      {"a disc across the hole's own lead-in",
       [&](ClearanceTest& t, auto& flagged, auto&) {
         Element* ring = t.Place(RingComponent(t.design_), kRing.x, kRing.y);
         // The hole is entered from (1110, 800) to (1100, 800); the disc,
         // turned half round so that its own lead-in lies on its right,
         // reaches 1106 there, 6 mm from the hole's edge.
         const Point centre{kCentre.x - 200 + 6 + 75, kCentre.y};
         flagged = {ring, t.Place(DiscComponent(t.design_), centre.x + 75, centre.y + 75, PI)};
       },
       2},
      {"two levels deep: a disc in a small ring in the frame's window",
       [&](ClearanceTest& t, auto&, auto& clear) {
         Element* frame = t.Place(FrameComponent(t.design_), 1000, 500);
         // The window's middle is (1250, 700); the small ring's hole has a
         // radius of 100.
         const Point ringAt = centredAt({1250, 700}, 130);
         const Point discAt = centredAt({1250, 700}, 75);
         clear = {frame, t.Place(RingComponent(t.design_, "small.cmp", 260, 200), ringAt.x, ringAt.y),
                  t.Place(DiscComponent(t.design_), discAt.x, discAt.y)};
       },
       0},
      {"a group of two brackets in the frame's window",
       [&](ClearanceTest& t, auto&, auto& clear) {
         Element* frame = t.Place(FrameComponent(t.design_), 1000, 500);
         clear = {frame, t.Place(t.BracketPair(), 1100, 650)};
       },
       0},
      {"a group in the frame's window, one bracket 2 mm from its edge",
       [&](ClearanceTest& t, auto& flagged, auto&) {
         Element* frame = t.Place(FrameComponent(t.design_), 1000, 500);
         // The pair reaches 230 to the right of its place; the window's
         // right edge is at 1440.
         flagged = {frame, t.Place(t.BracketPair(), 1440 - 2 - 230, 650)};
       },
       2},
      {"a group on a plain part's material",
       [&](ClearanceTest& t, auto& flagged, auto&) {
         Element* plain = t.Place(t.Rectangle(400, 300, "plain.cmp"), 1000, 500);
         flagged = {plain, t.Place(t.BracketPair(), 1050, 600)};
       },
       2},
      {"a feed move across the hole's edge",
       [&](ClearanceTest& t, auto& flagged, auto& clear) {
         Element* ring = t.Place(RingComponent(t.design_), kRing.x, kRing.y);
         const Point at = centredAt(kCentre, 75);
         Element* disc = t.Place(DiscComponent(t.design_), at.x, at.y);
         // From the disc to the ring's material, short of its outline.
         flagged = {ring, t.Move({kCentre.x + 75, kCentre.y}, {kCentre.x + 250, kCentre.y})};
         clear = {disc};
       },
       1},
  };
  for (const ClearanceCase& c : cases) {
    TearDown();
    SetUp();
    ProgramConfiguration().user.Nest.Clearance = 5;
    RunCase(c);
  }
}

TEST_F(ClearanceTest, IncrementalTestsTheSelectedAndFlaggedAndAlwaysTheMoves) {
  Element* c = Rectangle(100, 50);
  Element* longLead = Rectangle(100, 50, "long.cmp", 30);
  Element* a = Place(c, 100, 100);
  Element* b = Place(longLead, 215, 100);
  Element* far = Place(c, 1000, 1000);
  Element* middle = Place(c, 1000, 500);
  Element* move = Move({900, 525}, {1200, 525});
  // Nothing selected, nothing flagged: the parts are passed over, the move
  // is still tested.
  EXPECT_EQ(CheckNestClearance(nullptr, design_, false, true), 1);
  EXPECT_FALSE(Flagged(a));
  EXPECT_FALSE(Flagged(b));
  EXPECT_TRUE(Flagged(move));
  EXPECT_TRUE(Flagged(middle));
  // The lead-in of the later part runs through the earlier one: found with
  // either of them selected.
  for (Element* selected : {a, b}) {
    a->nestElem.tooClose = b->nestElem.tooClose = 0;
    ClearActiveSet(nullptr, design_);
    AddToActiveSet(nullptr, design_, selected, false);
    CheckNestClearance(nullptr, design_, false, true);
    EXPECT_TRUE(Flagged(a));
    EXPECT_TRUE(Flagged(b));
    EXPECT_FALSE(Flagged(far));
  }
  // Moved apart, the selected part clears its own flag and the previous
  // flag remembers it.
  b->nestElem.position.x = 400;
  ClearActiveSet(nullptr, design_);
  AddToActiveSet(nullptr, design_, b, false);
  CheckNestClearance(nullptr, design_, false, true);
  EXPECT_FALSE(Flagged(b));
  EXPECT_EQ(b->nestElem.previousTooClose, 1);
}

TEST_F(ClearanceTest, AutomaticCheckOnlyWhenTheNestAsksForIt) {
  Element* c = Rectangle(100, 50);
  Element* a = Place(c, 100, 100);
  Place(c, 205, 100);
  header_->nest.autoClearanceCheck = 0;
  EXPECT_EQ(RunAutoClearanceCheck(nullptr, design_, false), -1);
  EXPECT_FALSE(Flagged(a));
  header_->nest.autoClearanceCheck = 1;
  EXPECT_EQ(RunAutoClearanceCheck(nullptr, design_, false), 2);
  EXPECT_TRUE(messages_.CaptionsAndTexts("|").empty()) << "no report";
  ReleaseNestHeader(design_);
  EXPECT_EQ(CheckNestClearance(nullptr, design_, true, false), -1);
}

TEST_F(ClearanceTest, GroupsAreCheckedMemberByMember) {
  // A group holding a group: both levels are read as groups, at the sum of
  // their positions.
  Element* c = Rectangle(100, 50);
  Element* innerGroup = CreateGroupDefinition(design_, "c:", "job1", "in.grp", "", 0);
  Element* member = AllocateElement(design_, kNestElemKind);
  member->nestElem.definition = c;
  member->nestElem.mirror = 1;
  member->nestElem.position = {10, 0};
  AppendGroupMember(innerGroup, member);
  Element* outerGroup = CreateGroupDefinition(design_, "c:", "job1", "out.grp", "", 0);
  Element* nested = AllocateElement(design_, kNestElemKind);
  nested->nestElem.definition = innerGroup;
  nested->nestElem.mirror = 1;
  nested->nestElem.position = {0, 20};
  AppendGroupMember(outerGroup, nested);
  Element* placed = Place(outerGroup, 100, 100);
  // The member's outline lies at (110, 120)-(210, 170).
  Element* near = Place(c, 215, 120);
  Element* clear = Place(c, 100, 200);
  CheckNestClearance(nullptr, design_, false, false);
  EXPECT_TRUE(Flagged(placed));
  EXPECT_TRUE(Flagged(near));
  EXPECT_FALSE(Flagged(clear));
}

class ScriptedProgress : public ClearanceUi {
 public:
  void OpenProgress(const char* text, const char* title) override { opened = std::string(text) + "|" + title; }
  void ShowProgress(int percent) override { shown.push_back(percent); }
  bool ProgressCancelled() override { return ++asked > cancelAfter; }
  void ShowInterrupted() override { interrupted = true; }
  void CloseProgress() override { closed = true; }
  std::string opened;
  std::vector<int> shown;
  int asked = 0;
  int cancelAfter = 1000000;
  bool interrupted = false;
  bool closed = false;
};

TEST_F(ClearanceTest, ProgressAboveTwentyObjectsAndItsCancel) {
  Element* c = Rectangle(100, 50);
  std::vector<Element*> parts;
  for (int i = 0; i < 21; ++i) parts.push_back(Place(c, 100 + 105.0 * i, 100));
  ScriptedProgress ui;
  EXPECT_EQ(CheckNestClearance(&ui, design_, false, false), 21);
  EXPECT_EQ(ui.opened, "Clearance Checking|Vendrake");
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back(), 100);
  EXPECT_FALSE(ui.interrupted);

  ScriptedProgress cancelling;
  cancelling.cancelAfter = 3;
  const long failed = CheckNestClearance(&cancelling, design_, false, false);
  EXPECT_TRUE(cancelling.interrupted);
  EXPECT_TRUE(cancelling.closed);
  EXPECT_LT(failed, 21) << "stopped after three parts; the flags so far stay";
  EXPECT_GT(failed, 0);

  // Twenty parts and no more: no progress window.
  DeleteContainerElement(design_, parts.back(), false);
  ScriptedProgress quiet;
  CheckNestClearance(&quiet, design_, false, false);
  EXPECT_TRUE(quiet.opened.empty());
}

TEST_F(ClearanceTest, DebugQuestionNoLeavesEverythingAsItWas) {
  ProgramConfiguration().system.Debug = 1;
  Element* c = Rectangle(100, 50);
  for (int i = 0; i < 21; ++i) Place(c, 100 + 105.0 * i, 100);
  messages_.answers = {IDNO};
  const int before = design_.elementCount;
  EXPECT_EQ(CheckNestClearance(nullptr, design_, true, false), 0);
  ASSERT_EQ(messages_.CaptionsAndTexts("|").size(), 1u);
  EXPECT_EQ(messages_.CaptionsAndTexts("|")[0], "Clearance Check|  There are 21 objects to check.\n\n\tDo you wish to continue?");
  for (Element* e : Nest()) {
    if (e->kind == kNestElemKind) {
      EXPECT_EQ(e->nestElem.tooClose, 0);
    }
  }
  EXPECT_EQ(design_.elementCount, before);
  messages_.answers = {IDYES};
  EXPECT_EQ(CheckNestClearance(nullptr, design_, true, false), 21);
  ASSERT_EQ(messages_.CaptionsAndTexts("|").size(), 4u);
  EXPECT_EQ(messages_.CaptionsAndTexts("|")[2], "TIME TAKEN (DEBUG)| Time taken 0 seconds ");
}

// The debug report's time is the program's clock's, in whole seconds: here
// the check takes two and a half seconds on a stepped clock.
TEST_F(ClearanceTest, DebugReportCountsTheTimeOnTheProgramsClock) {
  class SlowProgress : public ClearanceUi {
   public:
    explicit SlowProgress(TestClock& clock) : clock_(clock) {}
    void HoldProgress(int) override { clock_.Advance(2500); }

   private:
    TestClock& clock_;
  };
  ProgramConfiguration().system.Debug = 1;
  Element* c = Rectangle(100, 50);
  for (int i = 0; i < 21; ++i) Place(c, 100 + 105.0 * i, 100);
  messages_.answers = {IDYES};
  TestClock clock;
  SlowProgress ui(clock);
  EXPECT_EQ(CheckNestClearance(&ui, design_, true, false), 21);
  ASSERT_EQ(messages_.CaptionsAndTexts("|").size(), 3u);
  EXPECT_EQ(messages_.CaptionsAndTexts("|")[1], "TIME TAKEN (DEBUG)| Time taken 2 seconds ");
}

}  // namespace
}  // namespace korv::testing
