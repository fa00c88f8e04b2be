#include "common/holes/hole_place_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/holes/hole_set.h"

namespace korv {
namespace {

// The index finds at a place exactly the holes a look at every hole finds:
// holes crowded around cell borders (the cells are 0.02 mm wide), pairs
// 0.009 mm apart across a border, pairs just beyond the tolerance, and
// places far out, on either side of zero.
TEST(HolePlaceIndex, FindsAtAPlaceWhatALookAtEveryHoleFinds) {
  std::mt19937_64 random(20260113);
  std::uniform_int_distribution<int> cell(-40, 40);
  std::uniform_real_distribution<double> near(-0.012, 0.012);
  std::uniform_int_distribution<int> pick(0, 5);
  for (double origin : {0.0, -7.31, 987654.321}) {
    SCOPED_TRACE(origin);
    std::vector<Point> holes;
    HolePlaceIndex index;
    for (std::size_t id = 0; id < 4000; ++id) {
      Point at;
      switch (pick(random)) {
        case 0:  // on a cell border, or a hair either side of one
          at = {origin + cell(random) * 0.02 + (pick(random) - 2.5) * 1e-12, origin + cell(random) * 0.02};
          break;
        case 1:  // 0.009 mm from a border, across it from the next
          at = {origin + cell(random) * 0.02 + (pick(random) % 2 == 0 ? -0.0045 : 0.0045), origin + cell(random) * 0.02};
          break;
        case 2:  // beside a hole already noted, within or just beyond the tolerance
          if (!holes.empty()) {
            const Point& other = holes[std::uniform_int_distribution<std::size_t>(0, holes.size() - 1)(random)];
            const double d = pick(random) % 2 == 0 ? 0.00999 : 0.01001;
            const double angle = near(random) * 500;
            at = {other.x + d * std::cos(angle), other.y + d * std::sin(angle)};
            break;
          }
          [[fallthrough]];
        default:
          at = {origin + cell(random) * 0.02 + near(random), origin + cell(random) * 0.02 + near(random)};
          break;
      }
      // Looked up before it is noted, as a reader looks a new hole up.
      std::vector<std::size_t> found;
      index.VisitAt(at, [&](std::size_t other) { found.push_back(other); });
      std::sort(found.begin(), found.end());
      std::vector<std::size_t> expected;
      for (std::size_t other = 0; other < holes.size(); ++other) {
        if (IsSameHolePlace(holes[other], at)) expected.push_back(other);
      }
      ASSERT_EQ(found, expected) << "at " << at.x << " " << at.y;
      index.Add(at, id);
      holes.push_back(at);
    }
  }
}

TEST(HolePlaceIndex, PlacesThatAreNoNumbersOrFarOutShareTheEdgeCells) {
  HolePlaceIndex index;
  const Point far{1e300, -1e300};
  index.Add(far, 1);
  index.Add({NAN, 0.0}, 2);
  index.Add({1e300, -1e300 + 1e290}, 3);
  std::vector<std::size_t> found;
  index.VisitAt(far, [&](std::size_t id) { found.push_back(id); });
  EXPECT_EQ(found, std::vector<std::size_t>{1});
  found.clear();
  index.VisitAt({NAN, 0.0}, [&](std::size_t id) { found.push_back(id); });
  EXPECT_TRUE(found.empty()) << "a place that is no number is no hole's";
  index.Clear();
  index.VisitAt(far, [&](std::size_t id) { found.push_back(id); });
  EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace korv
