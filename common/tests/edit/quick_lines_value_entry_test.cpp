#include <gtest/gtest.h>

#include "common/edit/quick_lines.h"
#include "common/edit/value_entry.h"
#include "common/model/active_point.h"
#include "edit_fixtures.h"

namespace korv {
namespace {

using testing::EditFixture;

std::vector<std::pair<Point, Point>> Lines(const DesignDatabase& d, std::vector<int>* segments) {
  std::vector<std::pair<Point, Point>> lines;
  for (const Element* e = d.first; e != nullptr; e = e->next) {
    if (e->kind != kLineKind) continue;
    lines.push_back({e->line.start, e->line.end});
    if (segments != nullptr) segments->push_back(e->line.segment);
  }
  return lines;
}

TEST(QuickLinesTest, HorizontalVerticalAndNormalPair) {
  EditFixture f;
  Pixel px{};
  EXPECT_EQ(HorizontalLineCommand(0, &f.dc, f.design, px, {3, 4}), 0);
  EXPECT_EQ(VerticalLineCommand(0, &f.dc, f.design, px, {3, 4}), 0);
  std::vector<int> segments;
  auto lines = Lines(f.design, &segments);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::pair<Point, Point>{{-97, 4}, {103, 4}}));
  EXPECT_EQ(lines[1], (std::pair<Point, Point>{{3, -96}, {3, 104}}));
  EXPECT_EQ(segments, (std::vector<int>{0, 0}));
  EXPECT_EQ(f.design.marker->point, (Point{0, 0}));
  EXPECT_EQ(NormalLinePairCommand(0, &f.dc, f.design, px, {1, 2}), 0);
  EXPECT_EQ(Lines(f.design, nullptr).size(), 4u);
  EXPECT_EQ(f.design.marker->point, (Point{1, 2}));
}

TEST(QuickLinesTest, RectangleFromEitherCorner) {
  for (auto corners : {std::pair<Point, Point>{{10, 0}, {0, 5}}, std::pair<Point, Point>{{0, 5}, {10, 0}}}) {
    EditFixture f;
    Pixel px{};
    EXPECT_EQ(RectangleCommand(0, &f.dc, f.design, px, corners.first), 1);
    EXPECT_EQ(RectangleCommand(1, &f.dc, f.design, px, corners.second), 0);
    std::vector<int> segments;
    EXPECT_EQ(Lines(f.design, &segments),
              (std::vector<std::pair<Point, Point>>{
                  {{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}, {{10, 5}, {0, 5}}, {{0, 5}, {0, 0}}}));
    EXPECT_EQ(segments, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(f.design.marker->point, corners.second);
    EXPECT_EQ(f.frame.log, (std::vector<std::string>{"band 1", "erase band"}));
    EXPECT_EQ(RectangleCommand(4, &f.dc, f.design, px, corners.second), 0);
  }
}

TEST(QuickLinesTest, ProfileElementShowsItsGeometryWhole) {
  EditFixture f;
  Element* arc = testing::AddCircle(f.design, {0, 0}, 5);
  arc->circle.arc = 1;
  arc->hidden = 1;
  Element* profile = testing::AddProfile(f.design, {arc});
  Pixel px{};
  EXPECT_EQ(LineFromProfileElementCommand(0, &f.dc, f.design, px, {5, 0}), 0);
  EXPECT_EQ(f.status.errors, (std::vector<int>{50000}));
  f.frame.profilePick = profile->profile.first;
  EXPECT_EQ(LineFromProfileElementCommand(0, &f.dc, f.design, px, {5, 0}), 0);
  EXPECT_EQ(arc->hidden, 0u);
  EXPECT_EQ(arc->circle.arc, 0);
  EXPECT_EQ(profile->profile.first->pfElem.base, arc);
  ASSERT_EQ(f.dc.calls.size(), 1u);
}

TEST(ValueEntryTest, ProposalsChoicesAndResults) {
  GetValueEntryState() = ValueEntryState{};
  ValueEntryView first = OpenValueEntry(5100);
  EXPECT_EQ(first.titleId, 30210);
  EXPECT_EQ(first.field, "0");
  EXPECT_EQ(first.checkedRadio, kRadioAbsolute);
  EXPECT_FALSE(first.atRememberedRect);
  EXPECT_EQ(AcceptValueEntry("25"), 1);
  EXPECT_EQ(GetValueEntryState().currentValue, 25);
  EXPECT_EQ(GetValueEntryState().lastHorizontalY, 25);
  EXPECT_EQ(OpenValueEntry(5100).field, "25");

  // Empty OK stores nothing; Cancel keeps the proposal.
  OpenValueEntry(5150);
  EXPECT_EQ(AcceptValueEntry(""), 0);
  EXPECT_EQ(GetValueEntryState().lastVerticalX, 0);

  // The offset commands force Relative, and the choice stays.
  ValueEntryView offset = OpenValueEntry(5250);
  EXPECT_EQ(offset.titleId, 30240);
  EXPECT_FALSE(offset.absoluteEnabled);
  EXPECT_EQ(offset.checkedRadio, kRadioRelative);
  EXPECT_EQ(AcceptValueEntry("2*3"), -1);  // the field hands back its leading number
  EXPECT_EQ(GetValueEntryState().lastOffset, 2);
  ValueEntryView angle = OpenValueEntry(5300);
  EXPECT_EQ(angle.titleId, 30230);
  EXPECT_EQ(angle.checkedRadio, kRadioRelative);
  ClickValueEntryRadio(kRadioAbsolute);
  EXPECT_EQ(AcceptValueEntry("45"), 1);
  EXPECT_EQ(GetValueEntryState().lastAngle, 45);
  EXPECT_EQ(OpenValueEntry(6450).field, "2");
  EXPECT_EQ(OpenValueEntry(9999).titleId, 30260);
  EXPECT_EQ(AcceptValueEntry("7"), 1);
  EXPECT_EQ(GetValueEntryState().currentValue, 7);

  // A character typed in the drawing window starts the field.
  GetValueEntryState().pendingChar = '-';
  ValueEntryView typed = OpenValueEntry(5100);
  EXPECT_EQ(typed.field, "-");
  EXPECT_FALSE(typed.selectAll);
  EXPECT_EQ(GetValueEntryState().pendingChar, 0);

  const std::int32_t rect[4] = {10, 20, 200, 120};
  MoveValueEntry(rect);
  EXPECT_TRUE(OpenValueEntry(5100).atRememberedRect);
  EXPECT_EQ(GetValueEntryState().windowRect[2], 200);
  GetValueEntryState() = ValueEntryState{};
}

}  // namespace
}  // namespace korv
