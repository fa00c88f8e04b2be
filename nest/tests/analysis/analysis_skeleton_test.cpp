// Skeleton pieces in the analysis: cut before the parts, each with its own
// pierce, their time the nest's; and the same pieces through the cut source
// the post-processing run walks.
#include <gtest/gtest.h>

#include <cmath>

#include "nest/analysis/cut_analysis.h"
#include "nest/skeleton/skeleton_parameters.h"
#include "nest/skeleton/skeleton_source.h"
#include "nest/tests/analysis/analysis_fixture.h"

namespace korv::testing {
namespace {

class AnalysisSkeletonTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    SkeletonParameters p{};
    SetSkeletonDefaults(p);
    p.horizontalFlags = kSkeletonSetOn;
    p.horizontalQuantity = 2;  // x = 1000 up, x = 2000 down
    StoreSkeletonParameters(design, p);
    Place(Square("sq.cmp", 100, 10), {500, 500});
  }
};

TEST_F(AnalysisSkeletonTest, SkeletonPiecesAreCutFirstAndChargedToTheNest) {
  const double pieces = 2 * 1470;
  const double toSkeleton = std::hypot(1000.0, 1485.0) + 1000;
  // From the last piece's end (2000, 15) to the part's pierce (490, 550).
  const double toPart = std::hypot(1510.0, 535.0);
  const double back = std::hypot(500.0, 950.0);
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    ProgramConfiguration().system.SkeletonCutting = enabled;
    CutAnalysis a(design);
    a.Run();
    if (enabled) {
      EXPECT_EQ(a.TotalPierces(), 3);
      EXPECT_NEAR(a.TotalCutLength(), pieces + 410, 1e-6);
      EXPECT_NEAR(a.TotalRapidLength(), toSkeleton + toPart + back, 1e-6);
      a.ConsolidateRecords();
      ASSERT_TRUE(a.NextRecord());
      EXPECT_NEAR(a.RecordTimePerPart(), Minutes(pieces + 410, toSkeleton + toPart + back, 0, 3), 1e-9);
    } else {
      EXPECT_EQ(a.TotalPierces(), 1);
      EXPECT_NEAR(a.TotalRapidLength(), std::hypot(490.0, 950.0) + back, 1e-6);
    }
  }
}

TEST_F(AnalysisSkeletonTest, TheRunsCutSourceDeliversThePieces) {
  auto source = MakeSkeletonCutSource(header);
  ASSERT_NE(source, nullptr);
  Point a, b;
  int pieces = 0;
  ASSERT_TRUE(source->Next(a, b));
  EXPECT_EQ(a.x, 1000);
  EXPECT_EQ(a.y, 15);
  EXPECT_EQ(b.y, 1485);
  for (++pieces; source->Next(a, b);) ++pieces;
  EXPECT_EQ(pieces, 2);
  source->Restart();
  EXPECT_TRUE(source->Next(a, b));
  EXPECT_EQ(a.x, 1000);
  // A nest without parameters has no source.
  SkeletonParameters p{};
  DeleteContainerElement(design, GetSkeletonParameters(design, p), true);
  EXPECT_EQ(MakeSkeletonCutSource(header), nullptr);
}

}  // namespace
}  // namespace korv::testing
