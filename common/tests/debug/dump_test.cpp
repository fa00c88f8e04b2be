/*
 * Checks the text dump of a design and the timed drawing of test lines. The dump is compared line
 * by line for an empty document, and against a stored reference text for a sample that BuildSample
 * fills with many kinds of element. The drawing tests count the lines made and the draw calls,
 * then read the statistics box; a clock stepped by the draw sink makes the reported time
 * predictable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/debug/dump.h"
#include "common/model/active_set.h"
#include "common/tests/model/model_fixtures.h"
#include "platform/clock/clock.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using testing::AddCircle;
using testing::AddComponent;
using testing::AddComponentElement;
using testing::AddContainer;
using testing::AddGroupMember;
using testing::AddHole;
using testing::AddMember;
using testing::AddMove;
using testing::AddPlaced;
using testing::AddPoint;
using testing::AddProfile;
using testing::AddSegment;
using testing::TestDocument;

// Every line gets a newline, the last one too, so the reference text has to end with one.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One element of every kind the dump knows, with fractional and negative
// coordinates to show the truncation.
void BuildSample(DesignDatabase& d) {
  // A value such as -0.9 tells cutting toward zero, which gives 0, from rounding down, which gives
  // -1.
  Element* point = AddPoint(d, -0.9, 2.7);
  Element* line = AddSegment(d, {0, 0}, {10.6, -3.2});
  Element* circle = AddCircle(d, {5.5, -5.5}, 2.99);
  Element* profile = AddProfile(d, {line, circle});
  // The destinations close the loop: the first is the line's end, the last is the line's start at
  // (0, 0).
  profile->profile.first->pfElem.destination = {10.6, -3.2};
  profile->profile.last->pfElem.destination = {0, 0};
  profile->profile.last->pfElem.direction = -1;
  profile->profile.flags = kProfileComplete | kProfileOpen;
  profile->profile.area = -12.5;
  profile->profile.perimeter = 30.9;
  // The box is written by hand and has to follow the shapes: the circle's lowest point is -5.5 -
  // 2.99 = -8.49, and the line reaches x = 10.6.
  profile->profile.lowerLeft = {0, -8.49};
  profile->profile.upperRight = {10.6, 0};

  Element* set = AppendElement(d, kSetKind);
  set->set.params.setKind = 3;
  set->set.params.holeKind = 1;
  AddHole(d, set, 0, {1.5, 1.5});
  AddHole(d, set, 0, {-2.5, 3.5});
  // The corners span the two holes: x from -2.5 to 1.5, y from 1.5 to 3.5.
  set->set.lowerLeft = {-2.5, 1.5};
  set->set.upperRight = {1.5, 3.5};

  Element* component = AddComponent(d, "PLATE1.CMP");
  component->directory = "JOB7";
  component->cmp.description->description = "Flange";
  component->cmp.area = 99.9;
  component->cmp.perimeter = 40.1;
  component->cmp.plateType = 3;
  Element* major = AddComponentElement(d, component, profile, kRoleClosedMajor);
  major->cmpElem.leadIn.entry = {5.9, -1.1};
  major->cmpElem.leadOut.end = {-4.4, 7.7};
  major->cmpElem.leadIn.side = -1;
  AddComponentElement(d, component, set, kRoleHoleSet);
  // The same profile enters the component a second time, so two component elements refer to one
  // definition.
  AddComponentElement(d, component, profile, kRoleClosedMajor, true);

  Element* nest = AddContainer(d);
  nest->name = "NEST12";
  nest->nest.size[0] = 3000.5;
  nest->nest.size[1] = 1500;
  nest->nest.size[2] = 12;
  nest->nest.looping = 1;
  nest->nest.type = 2;
  Element* placed = AddPlaced(d, component);
  placed->nestElem.position = {100.7, 50.2};
  placed->nestElem.chain = 1;
  placed->order = 4;
  placed->nestElem.tooClose = 1;
  placed->nestElem.mirror = -1;
  placed->nestElem.angle = 1.5;
  Element* member = AddMember(d, kTextKind);
  member->text = "Nest note";
  member->textData.position = {10, 20};
  Element* spacing = AddMember(d, kHeadSpacingKind);
  spacing->headSpacing.position = {7, 8};
  Element* stop = AddMember(d, kStopKind);
  stop->marker.position = {300, 5};
  stop->order = 6;
  Element* start = AddMember(d, kStartKind);
  start->marker.position = {-1, -1};
  start->order = 2;
  start->marker.arc = 1;
  Element* move = AddMove(d, {0, 0}, {100.7, 50.2});
  move->icm.feed = 1;
  Element* nestDim = AddMember(d, kDimLineKind);
  nestDim->dimLine.anchor = {4, 4};
  nestDim->dimLine.value = 25.4;
  AddMember(d, kSkeletonKind);
  // The members above were added without naming their nest. Clearing the current container ends
  // that, so the elements that follow do not join the nest.
  d.container = nullptr;

  Element* text = AppendElement(d, kTextKind);
  text->text = "Top";
  text->textData.position = {-3.5, 9.99};
  Element* dimLine = AppendElement(d, kDimLineKind);
  dimLine->dimLine.anchor = {1, 2};
  dimLine->dimLine.value = 10.99;
  Element* dimRadius = AppendElement(d, kDimRadiusKind);
  dimRadius->dimRadius.anchor = {3, 4};
  dimRadius->dimRadius.value = 2.99;
  Element* dimDiameter = AppendElement(d, kDimDiameterKind);
  dimDiameter->dimRadius.anchor = {5, 6};
  dimDiameter->dimRadius.value = 5.98;
  Element* dimAngle = AppendElement(d, kDimAngleKind);
  dimAngle->dimAngle.anchor = {7, 8};
  dimAngle->dimAngle.angle = 3.141592654 / 2;

  Element* group = AppendElement(d, kGroupKind);
  group->directory = "JOB7";
  group->name = "PAIR.GRP";
  group->group.flagC = 1;
  // Group members are allocated rather than appended, and AddGroupMember then ties them to the
  // group instead of the design's own list.
  Element* inGroup = AllocateElement(d, kNestElemKind);
  inGroup->nestElem.definition = component;
  inGroup->nestElem.position = {-10, 0};
  inGroup->nestElem.mirror = 1;
  inGroup->nestElem.angle = 0.25;
  AddGroupMember(group, inGroup);
  Element* groupStop = AllocateElement(d, kStopKind);
  groupStop->marker.position = {2, 2};
  AddGroupMember(group, groupStop);
  Element* arcPath = AllocateElement(d, kGroupPathKind);
  arcPath->groupPath.segmentType = 3;
  arcPath->groupPath.start = {1, 0};
  arcPath->groupPath.end = {0, 1};
  arcPath->groupPath.dFlag = 1;
  arcPath->groupPath.flag1 = 1;
  arcPath->groupPath.kFlag = -1;
  Element* linePath = AllocateElement(d, kGroupPathKind);
  linePath->groupPath.segmentType = 2;
  linePath->groupPath.end = {5.5, 0};
  linePath->groupPath.flag2 = 1;
  Element* oddPath = AllocateElement(d, kGroupPathKind);
  // A segment type different from the 2 and 3 used above, to show what the dump does with another
  // value.
  oddPath->groupPath.segmentType = 9;
  // The path is chained by hand, so both directions must agree, and pathFirst and pathLast must
  // name the two ends of the chain.
  arcPath->next = linePath;
  linePath->prev = arcPath;
  linePath->next = oddPath;
  oddPath->prev = linePath;
  group->group.pathFirst = arcPath;
  group->group.pathLast = oddPath;

  // The active set mixes top-level elements with the stop inside the nest, so active marks are
  // wanted at both levels. Activating comes last, when every element is complete.
  AddToActiveSet(nullptr, d, point, false);
  AddToActiveSet(nullptr, d, text, false);
  AddToActiveSet(nullptr, d, group, false);
  AddToActiveSet(nullptr, d, component, false);
  AddToActiveSet(nullptr, d, nest, false);
  AddToActiveSet(nullptr, d, stop, false);
}

TEST(DumpTest, EmptyDocumentShowsTheHeaderLines) {
  TestDocument doc;
  // The second argument is the scale and the third is a distance in pixels: 5 pixels at 2.5 pixels
  // per mm give a gravity field of 2 mm. With no elements, H and T are both -1.
  EXPECT_EQ(DumpDatabase(doc.design, 2.5, 5),
            (std::vector<std::string>{"0 Elements H = -1, T = -1 : 0 Sets",
                                      "Scale = 2.500000 pixels/mm, Gravity Field = 2.000000 mm"}));
}

TEST(DumpTest, DumpOfEveryKindMatchesTheReferenceText) {
  TestDocument doc;
  BuildSample(doc.design);
  std::string actual = Joined(DumpDatabase(doc.design, 4, 6));
  std::string path = testing::TestDataPath("common/debug/dump_every_kind.txt").string();
  // Setting this variable, whatever its value, overwrites the reference with the present output.
  // The comparison below then reads back what was just written, so such a run proves nothing about
  // the dump; the changed file has to be read by eye.
  if (std::getenv("KORV_REGENERATE_GOLDEN") != nullptr) testing::WriteFileBytes(path, actual);
  EXPECT_EQ(actual, testing::ReadFileBytes(path));
}

TEST(DumpTest, TestLinesMakeConstructionLinesAndReportTheTime) {
  TestDocument doc;
  int count = -1;
  // Empty text is turned down through the return value, so a caller must test that before using
  // the count.
  EXPECT_FALSE(ReadTestLineCount("", count));
  EXPECT_TRUE(ReadTestLineCount("3", count));
  EXPECT_EQ(count, 3);
  testing::RecordingDrawSink dc;
  DrawTestLines(&dc, doc.design, count);
  ASSERT_EQ(doc.design.elementCount, 3);
  const Element* last = doc.design.last;
  EXPECT_EQ(last->line.segment, 0);
  // The last of three lines ends at x = 2, its index counted from 0.
  EXPECT_EQ(last->line.end, (Point{2, 1000}));
  EXPECT_EQ(dc.calls.size(), 3u);
  ASSERT_EQ(doc.messages.boxes.size(), 1u);
  EXPECT_EQ(doc.messages.boxes[0].caption, "Statistics");
  // Searching backwards from position 0 can match only at the very start, so this tests the prefix
  // and leaves out the elapsed time, which differs from run to run.
  EXPECT_EQ(doc.messages.boxes[0].text.rfind("Bytes Available = 1048576\nTime taken = ", 0), 0u);
  EXPECT_EQ(doc.messages.boxes[0].style, MB_OK | MB_ICONINFORMATION);

  // A count of 0 still reports.
  EXPECT_TRUE(ReadTestLineCount("0", count));
  DrawTestLines(&dc, doc.design, count);
  // The design still holds the three lines from the first drawing; only a second box has been
  // added.
  EXPECT_EQ(doc.design.elementCount, 3);
  EXPECT_EQ(doc.messages.boxes.size(), 2u);
}

// The time reported is the program's clock's: drawing each line here takes
// a quarter of a second on a stepped clock.
TEST(DumpTest, TestLinesReportTheTimeTheProgramsClockCounted) {
  class SlowDrawSink : public testing::RecordingDrawSink {
   public:
    explicit SlowDrawSink(TestClock& clock) : clock_(clock) {}
    void DrawElement(DesignDatabase& design, Element& element, PenRef pen) override {
      RecordingDrawSink::DrawElement(design, element, pen);
      // Time moves only as lines are drawn, in milliseconds: three lines take 3 * 250 = 750,
      // reported as 0.75 secs.
      clock_.Advance(250);
    }

   private:
    // Held by reference, so the clock must outlive the sink; the test declares the clock first for
    // that reason.
    TestClock& clock_;
  };
  TestClock clock;
  TestDocument doc;
  SlowDrawSink dc(clock);
  DrawTestLines(&dc, doc.design, 3);
  ASSERT_EQ(doc.messages.boxes.size(), 1u);
  EXPECT_EQ(doc.messages.boxes[0].text, "Bytes Available = 1048576\nTime taken = 0.75 secs");
}

}  // namespace
}  // namespace korv
