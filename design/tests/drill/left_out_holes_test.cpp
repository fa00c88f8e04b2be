#include "design/drill/left_out_holes.h"

#include <gtest/gtest.h>

#include "common/component/component.h"
#include "common/model/empty_box.h"
#include "common/model/hole_sets.h"
#include "common/tests/profile/profile_fixtures.h"

namespace korv {
namespace {

using testing::ProfileDoc;

// A 200 mm square plate with a 40 mm square opening in its middle. Only a
// hole on the plate (its edge too) in a set no component takes is left out:
// not one in the opening or off the plate, not one its set excludes, not
// one of a set another component takes.
TEST(HolesLeftOut, AreTheHolesOnThePlateThatNoComponentsSetHolds) {
  ProfileDoc doc;
  Element* plate = CreateComponent(doc.design, "C:", "P", "PLATE", nullptr, 0);
  CreateComponentElement(doc.design, plate, doc.Polygon({{0, 0}, {200, 0}, {200, 200}, {0, 200}}), kRoleClosedMajor,
                         nullptr, nullptr);
  CreateComponentElement(doc.design, plate, doc.Polygon({{80, 80}, {120, 80}, {120, 120}, {80, 120}}), kRoleMinor,
                         nullptr, nullptr);
  EXPECT_TRUE(HolesLeftOut(doc.design, plate).empty()) << "no set at all";
  CreateComponentElement(doc.design, plate, doc.RoundHoles(10.0f, {{20, 20}}), kRoleHoleSet, nullptr, nullptr);
  Element* other = CreateComponent(doc.design, "C:", "P", "OTHER", nullptr, 0);
  CreateComponentElement(doc.design, other, doc.RoundHoles(10.0f, {{150, 150}}), kRoleHoleSet, nullptr, nullptr);
  EXPECT_TRUE(HolesLeftOut(doc.design, plate).empty()) << "every set taken";

  Element* loose = doc.RoundHoles(10.0f, {{50, 50}, {100, 100}, {300, 50}, {0, 150}, {60, 60}});
  loose->set.last->setElem.excluded = 1;
  const std::vector<Point> left = HolesLeftOut(doc.design, plate);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], (Point{50, 50}));
  EXPECT_EQ(left[1], (Point{0, 150}));
  EXPECT_TRUE(HolesLeftOut(doc.design, other).empty()) << "a component without an outline judges nothing";
}

TEST(HolesLeftOut, TheTextCountsThemAndNamesTheFirstPlaces) {
  const struct {
    std::vector<Point> holes;
    std::size_t named;
    const char* text;
  } cases[] = {
      {{}, 3, ""},
      {{{50, 50}}, 3, "1 hole of the design on P7 lies in no hole set and will not be drilled: X 50 Y 50."},
      {{{50, 50}, {0, 150.5}},
       3,
       "2 holes of the design on P7 lie in no hole set and will not be drilled: X 50 Y 50, X 0 Y 150.5."},
      {{{50, 50}, {0, 150.5}, {7, 8}},
       1,
       "3 holes of the design on P7 lie in no hole set and will not be drilled: X 50 Y 50 and 2 more."},
  };
  for (const auto& c : cases) EXPECT_EQ(HolesLeftOutText(c.holes, "P7", c.named), c.text);
}

}  // namespace
}  // namespace korv
