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
      {"wholly inside a neighbour's outline",
       [](ClearanceTest& t, auto&, auto& clear) {
         Element* big = t.Rectangle(300, 300, "big.cmp");
         Element* small = t.Rectangle(20, 10, "small.cmp");
         clear = {t.Place(big, 100, 100), t.Place(small, 200, 200)};
       },
       0},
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
