// Add Kerf to Nest on a nest of 100 x 50 rectangles: the kerf sets built
// once per component, shown and hidden with the own lead-ins given back
// exactly, nothing built for a nozzle below a thousandth, and a new nozzle
// size building new sets.
#include "nest/shell/kerf.h"

#include <gtest/gtest.h>

#include "common/instances/refresh.h"
#include "nest/files/nest_file.h"
#include "nest/files/nest_file_layout.h"
#include "common/geom/tolerances.h"
#include "nest/tests/files/nest_files_fixture.h"

namespace korv::testing {
namespace {

class KerfTest : public NestFilesTest {
 protected:
  void SetUp() override {
    NestFilesTest::SetUp();
    ProgramConfiguration().user.Nest.AllowKerfProg = true;
    header_ = NewNest(design_, "k.nst");
    header_->nest.kerf = 2;
    header_->nest.kerfProgrammed = 0;
    component_ = Component(design_, "k.cmp", false);
    first_ = CreatePlacedInstance(design_, component_, {100, 100}, 0, 1, 0, 0, 0);
    second_ = CreatePlacedInstance(design_, component_, {400, 100}, 0, 1, 0, 0, 0);
    LeadInRecord& in = second_->nestElem.leadIn;
    in.type = 123;
    in.entry = {100, 20};
    in.length = 4;
    in.side = 1;
    second_->nestElem.leadOut.type = kLeadOutKindNone;
    second_->nestElem.leadOut.end = in.entry;
    ownIn_ = in;
  }
  // The component's extents as the instance shows it.
  std::pair<Point, Point> Shown(Element* instance) {
    RefreshInstance(instance);
    return {component_->cmp.lowerLeft, component_->cmp.upperRight};
  }
  Element* header_ = nullptr;
  Element* component_ = nullptr;
  Element* first_ = nullptr;
  Element* second_ = nullptr;
  LeadInRecord ownIn_{};
};

TEST_F(KerfTest, OnAndOffGrowsThePartsAndGivesTheirLeadsBack) {
  ASSERT_EQ(BuildKerfGeometry(design_), 1);
  Element* kerfSet = component_->cmp.kerfFirst;
  ASSERT_NE(kerfSet, nullptr) << "one kerf set for the component placed twice";
  header_->nest.kerfProgrammed = 1;
  ApplyKerfState(design_);
  EXPECT_EQ(first_->nestElem.geometrySet, 1);
  EXPECT_EQ(second_->nestElem.geometrySet, 1);
  auto [low, high] = Shown(first_);
  EXPECT_NEAR(low.x, -1, 1e-6);
  EXPECT_NEAR(low.y, -1, 1e-6);
  EXPECT_NEAR(high.x, 101, 1e-6);
  EXPECT_NEAR(high.y, 51, 1e-6);
  // The own lead point moved out onto the grown outline.
  EXPECT_NEAR(second_->nestElem.leadIn.entry.x, 101, 1e-6);
  EXPECT_NEAR(second_->nestElem.leadIn.entry.y, 20, 1e-6);

  header_->nest.kerfProgrammed = 0;
  ApplyKerfState(design_);
  EXPECT_EQ(first_->nestElem.geometrySet, 0);
  std::tie(low, high) = Shown(second_);
  EXPECT_NEAR(low.x, 0, 1e-9);
  EXPECT_NEAR(high.x, 100, 1e-9);
  const LeadInRecord& back = second_->nestElem.leadIn;
  EXPECT_EQ(back.entry.x, ownIn_.entry.x);
  EXPECT_EQ(back.entry.y, ownIn_.entry.y);
  EXPECT_EQ(back.type, ownIn_.type);
  EXPECT_EQ(component_->cmp.kerfFirst, kerfSet) << "the set is kept for the next time";
}

// The kerf set keeps its own area and length: the rectangle grown by 1 with
// quarter circles of radius 1 at its corners.
TEST_F(KerfTest, TheKerfSetKeepsItsAreaAndLength) {
  const double nominalArea = component_->cmp.area;
  const double nominalLength = component_->cmp.perimeter;
  BuildKerfGeometry(design_);
  header_->nest.kerfProgrammed = 1;
  ApplyKerfState(design_);
  RefreshInstance(first_);
  EXPECT_NEAR(component_->cmp.area, 102 * 52 - (4 - PI), 1e-3);
  EXPECT_NEAR(component_->cmp.perimeter, 300 + 2 * PI, 1e-3);
  header_->nest.kerfProgrammed = 0;
  ApplyKerfState(design_);
  RefreshInstance(first_);
  EXPECT_EQ(component_->cmp.area, nominalArea);
  EXPECT_EQ(component_->cmp.perimeter, nominalLength);
}

TEST_F(KerfTest, ATinyNozzleBuildsNothing) {
  header_->nest.kerf = 0.0008;
  EXPECT_EQ(BuildKerfGeometry(design_), 1);
  EXPECT_EQ(component_->cmp.kerfFirst, nullptr);
  ProgramConfiguration().user.Nest.AllowKerfProg = false;
  header_->nest.kerf = 2;
  EXPECT_EQ(BuildKerfGeometry(design_), 0);
  EXPECT_EQ(component_->cmp.kerfFirst, nullptr);
}

TEST_F(KerfTest, ANewNozzleSizeBuildsNewSets) {
  BuildKerfGeometry(design_);
  header_->nest.kerfProgrammed = 1;
  ApplyKerfState(design_);
  header_->nest.kerf = 3;
  ASSERT_EQ(ChangeNozzleSize(design_, 2), 1);
  ApplyKerfState(design_);
  auto [low, high] = Shown(first_);
  EXPECT_NEAR(low.x, -1.5, 1e-6);
  EXPECT_NEAR(high.y, 51.5, 1e-6);
}

// A nest shown with kerf is saved with its nominal geometry, and shown with
// kerf again afterwards.
TEST_F(KerfTest, ANestShownWithKerfIsSavedNominal) {
  const std::string nominal = BuildNestFileBytes(design_, header_, files_, {});
  BuildKerfGeometry(design_);
  header_->nest.kerfProgrammed = 1;
  ApplyKerfState(design_);
  ASSERT_NE(second_->nestElem.leadIn.entry.x, ownIn_.entry.x);
  std::string shown = BuildNestFileBytes(design_, header_, files_, {});
  // Only the kerf option differs.
  ASSERT_EQ(shown.size(), nominal.size());
  const std::size_t options = nestfile::kHeaderSize + nestfile::kBlockSize;
  EXPECT_EQ(shown[options + nestfile::options::kAddKerf], 1);
  shown[options + nestfile::options::kAddKerf] = nominal[options + nestfile::options::kAddKerf];
  EXPECT_EQ(shown, nominal);
  EXPECT_EQ(header_->nest.kerfProgrammed, 1);
  EXPECT_EQ(first_->nestElem.geometrySet, 1);
  EXPECT_NEAR(second_->nestElem.leadIn.entry.x, 101, 1e-6);
}

// A turned part's own lead point moves out across its outline as shown.
TEST_F(KerfTest, ATurnedPartsLeadPointMovesOutAsShown) {
  Element* turned = CreatePlacedInstance(design_, component_, {700, 100}, PI / 2, 1, 0, 0, 0);
  LeadInRecord& in = turned->nestElem.leadIn;
  in.type = 123;
  in.entry = {-50, 30};
  in.length = 4;
  in.side = 1;
  turned->nestElem.leadOut.type = kLeadOutKindNone;
  turned->nestElem.leadOut.end = in.entry;
  BuildKerfGeometry(design_);
  header_->nest.kerfProgrammed = 1;
  ApplyKerfState(design_);
  EXPECT_NEAR(turned->nestElem.leadIn.entry.x, -51, 1e-6);
  EXPECT_NEAR(turned->nestElem.leadIn.entry.y, 30, 1e-6);
  header_->nest.kerfProgrammed = 0;
  ApplyKerfState(design_);
  EXPECT_EQ(turned->nestElem.leadIn.entry.x, -50);
}

}  // namespace
}  // namespace korv::testing
