#include "design/shapes/profile_builder.h"

#include <gtest/gtest.h>

#include "common/model/tolerances.h"
#include "design/shapes/tests/shape_fixtures.h"

namespace korv {
namespace {

using testing::ShapeDoc;

TEST(ProfileBuilder, LinesEndsAndCorners) {
  ShapeDoc doc;
  DevelopmentProfileBuilder b = CreateProfileBuilder(doc.design, 100, 200, -5);
  EXPECT_EQ(b.cornerRadius, 0) << "a negative radius is stored as 0";
  // A line shorter than the tolerance in both directions adds nothing, but
  // the first line opens a profile.
  AddBuilderLine(b, 0, 0, 0.0004, -0.0004);
  ASSERT_TRUE(b.open);
  EXPECT_TRUE(b.empty);
  SetBuildEnd(b, kBuildEndHead);  // nothing to reverse yet
  EXPECT_EQ(b.buildEnd, kBuildEndHead);
  EXPECT_EQ(RecordBuilderCorner(b), 0) << "radius 0 records nothing";
  SetBuildEnd(b, kBuildEndTail);
  AddBuilderLine(b, 0, 0, 10, 0);
  AddBuilderLine(b, 10, 0, 10, 10);
  // The second curve continues from where the first started.
  SetBuildEnd(b, kBuildEndHead);
  ASSERT_EQ(b.profile->profile.last->pfElem.destination, (Point{100, 200}));
  AddBuilderLine(b, 0, 0, 0, 10);
  AddBuilderLine(b, 0, 10, 10, 10);
  Element* p = CompleteBuilderPiece(b, &doc.draw);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->profile.flags, kProfileComplete);
  EXPECT_NEAR(std::fabs(p->profile.area), 100, 1e-9);
  EXPECT_NE(p->activeIndex, -1);
  EXPECT_FALSE(doc.draw.drawn.empty());
  EXPECT_EQ(doc.draw.drawn.front(), p);
  EXPECT_EQ(FinishBuilderProfile(b), nullptr) << "a second finish does nothing";

  // Recorded corners are rounded; the ninth is refused.
  DevelopmentProfileBuilder r = CreateProfileBuilder(doc.design, 0, 0, 2);
  StartBuilderProfile(r);
  Point square[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    AddBuilderLine(r, square[i], square[i + 1]);
    if (i < 3) {
      EXPECT_EQ(RecordBuilderCorner(r), 1);
    }
  }
  for (int i = 3; i < kBuilderCornerLimit; ++i) EXPECT_EQ(RecordBuilderCorner(r), 1);
  EXPECT_EQ(RecordBuilderCorner(r), 0);
  Element* rounded = FinishBuilderProfile(r);
  ASSERT_NE(rounded, nullptr);
  // The closing corner, recorded five times over, is rounded once.
  EXPECT_EQ(rounded->profile.count, 8);
  int corners = 0;
  for (Element* e = rounded->profile.first; e != nullptr; e = e->next) corners += e->kind == kFilletElem2Kind;
  EXPECT_EQ(corners, 4);
  // A profile that got no line leaves nothing behind.
  std::size_t profiles = doc.Profiles().size();
  DevelopmentProfileBuilder e = CreateProfileBuilder(doc.design, 0, 0, 0);
  StartBuilderProfile(e);
  EXPECT_EQ(FinishBuilderProfile(e), nullptr);
  EXPECT_EQ(doc.Profiles().size(), profiles);
}

}  // namespace
}  // namespace korv
