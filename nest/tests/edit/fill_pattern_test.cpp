// The fill's counts by quantity, by area and up to the plate's edges, in
// either direction, and the grid copy they make.
#include "nest/edit/fill_pattern.h"

#include "common/model/active_set.h"
#include "nest/tests/edit/edit_fixture.h"

namespace korv::testing {
namespace {

// FillSettings() is shared state outside the design, so SetUp puts it back to defaults; otherwise
// one test's type and quantities would reach the next.
class FillTest : public NestEditTest {
 public:
  void SetUp() override {
    NestEditTest::SetUp();
    // The base SetUp has already built the plate outline at 3000 x 1500. Only the header's size
    // shrinks, and the expected counts rest on it.
    header_->nest.size[0] = 1000;
    header_->nest.size[1] = 500;
    FillSettings() = FillParameters{};
  }
  Element* SelectPartAt(double x, double y) {
    Element* part = Place(Rectangle(100, 50), x, y);
    ClearActiveSet(nullptr, design_);
    AddToActiveSet(nullptr, design_, part, false);
    return part;
  }
};

struct CountCase {
  const char* name;
  int type;
  bool horizontal;
  bool vertical;
  double partX;
  Point h;
  Point v;
  Point area;
  FillCounts expected;
};

// Counts include the selected part: 900 / 110 = 8.18 gives 8 more, so 9. An area less the part's
// size works the same way: (170 - 50) / 60 = 2, so 3 rows. The count stays at least 1 even when
// the area is smaller than the part.
TEST_F(FillTest, CountsByTypeAndDirection) {
  const CountCase cases[] = {
      {"plate rightwards: (1000 - 0 - 100) / 110", kFillPlate, true, false, 0, {110, 0}, {0, 1}, {}, {9, 1}},
      {"plate leftwards counts from 0 to the right edge", kFillPlate, true, false, 890, {-110, 0}, {0, 1}, {}, {9, 1}},
      {"plate leftwards near the left edge", kFillPlate, true, false, 100, {-110, 0}, {0, 1}, {}, {1, 1}},
      {"plate both ways: (500 - 0 - 50) / 60", kFillPlate, true, true, 0, {110, 0}, {0, 60}, {}, {9, 8}},
      {"area", kFillArea, true, true, 0, {110, 0}, {0, 60}, {500, 170}, {4, 3}},
      {"area smaller than the part", kFillArea, true, true, 0, {110, 0}, {0, 60}, {40, 20}, {1, 1}},
      {"quantity", kFillByQuantity, true, true, 0, {110, 0}, {0, 60}, {}, {3, 2}},
      {"quantity, vertical unticked", kFillByQuantity, true, false, 0, {110, 0}, {0, 1}, {}, {3, 1}},
  };
  for (const CountCase& c : cases) {
    // Each case needs an empty nest. The settings must be filled in after SetUp, which resets
    // them.
    TearDown();
    SetUp();
    FillParameters& p = FillSettings();
    p.type = c.type;
    p.horizontal = c.horizontal;
    p.vertical = c.vertical;
    p.horizontalQuantity = 3;
    p.verticalQuantity = 2;
    SelectPartAt(c.partX, 0);
    const FillCounts counts = ComputeFillCounts(design_, c.h, c.v, &c.area);
    EXPECT_EQ(counts.horizontal, c.expected.horizontal) << c.name;
    EXPECT_EQ(counts.vertical, c.expected.vertical) << c.name;
  }
}

TEST_F(FillTest, ThreeByTwoMakesSixPlaces) {
  SelectPartAt(100, 100);
  FillParameters& p = FillSettings();
  p.horizontalQuantity = 3;
  p.verticalQuantity = 2;
  EXPECT_EQ(FillOrPattern(nullptr, design_, {120, 0}, {0, 70}, nullptr, nullptr), 6);
  int parts = 0;
  for (Element* e : Nest()) parts += e->kind == kNestElemKind;
  EXPECT_EQ(parts, 6);
  // Fill Plate leaves its counts as the dialog's quantities.
  p.type = kFillPlate;
  ClearActiveSet(nullptr, design_);
  // Index 0 is the plate outline. From x = 100 the fill gets (1000 - 100 - 100) / 120 = 6.67, so 6
  // more and 7 in all, replacing the quantity 3.
  AddToActiveSet(nullptr, design_, Nest()[1], false);
  FillOrPattern(nullptr, design_, {120, 0}, {0, 70}, nullptr, nullptr);
  EXPECT_EQ(p.horizontalQuantity, 7);
}

TEST_F(FillTest, PitchAndAreaHelpers) {
  SelectPartAt(100, 100);
  EXPECT_FALSE(FillPitchLongEnough(design_, {9.9, 0}, true));
  EXPECT_TRUE(FillPitchLongEnough(design_, {-10, 0}, true));
  EXPECT_FALSE(FillPitchLongEnough(design_, {0, 4.9}, false));
  // The anchor is the part's corner opposite to the fill's direction: leftwards takes the right
  // edge, 100 + 100, and upwards the lower edge.
  const Point anchor = FillAreaAnchor(design_, {-110, 0}, {0, 60});
  EXPECT_EQ(anchor.x, 200);
  EXPECT_EQ(anchor.y, 100);
  // Distances are measured along the pitches, so leftwards comes out positive: 200 - (-300) = 500.
  const Point a = FillAreaVector(anchor, {-300, 400}, {-110, 0}, {0, 60});
  EXPECT_EQ(a.x, 500);
  EXPECT_EQ(a.y, 300);
}

}  // namespace
}  // namespace korv::testing
