// Add Kerf to Nest on a nest of 100 x 50 rectangles: the kerf sets built
// once per component, shown and hidden with the own lead-ins given back
// exactly, nothing built for a nozzle below a thousandth, and a new nozzle
// size building new sets.
#include "nest/kerf/kerf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/component/lead_settings.h"
#include "common/component/leads.h"
#include "common/instances/refresh.h"
#include "common/model/tolerances.h"
#include "nest/edit/profile_crossing.h"
#include "nest/files/nest_file.h"
#include "nest/files/nest_file_layout.h"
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
    second_->nestElem.leadOut.type = kLeadOutNone;
    second_->nestElem.leadOut.end = in.entry;
    ownIn_ = in;
  }
  // The component's extents as the instance shows it.
  std::pair<Point, Point> Shown(Element* instance) {
    RefreshInstance(instance);
    return {component_->cmp.lowerLeft, component_->cmp.upperRight};
  }
  // A closed profile through the points, or an open one.
  Element* Polyline(const std::vector<Point>& points, bool closed) {
    Element* profile = CreateProfile(design_);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      Point b = points[i + 1];
      JoinElementToProfile(nullptr, design_, profile, CreateLineTwoPoints(design_, points[i], b, 1), b, true);
    }
    if (closed) {
      Point b = points.front();
      JoinElementToProfile(nullptr, design_, profile, CreateLineTwoPoints(design_, points.back(), b, 1), b, true);
      CloseProfile(nullptr, design_, profile, &points.front(), kPlateCloseTolerance);
    } else {
      FixProfileEndPoint(nullptr, design_, profile, points.back(), 0.0005);
      FixProfileEndPoint(nullptr, design_, profile, points.front(), 0.0005);
    }
    return profile;
  }
  // The kerf member made for the nominal member `index` (0 the major).
  static const Element* KerfMember(const Element* component, int index) {
    const Element* m = component->cmp.kerfFirst;
    for (int i = 0; i < index && m != nullptr; ++i) m = m->next;
    return m;
  }
  static const Element* Member(const Element* component, int index) {
    const Element* m = component->cmp.first;
    for (int i = 0; i < index && m != nullptr; ++i) m = m->next;
    return m;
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
  // The component's lead-in is built again on the grown outline.
  const LeadInRecord& kerfLead = kerfSet->cmpElem.leadIn;
  EXPECT_NEAR(kerfLead.entry.x, -1, 1e-6);
  EXPECT_NEAR(kerfLead.entry.y, 25, 1e-6);
  EXPECT_NEAR(kerfLead.pierce.x, -6, 1e-6);
  EXPECT_NEAR(kerfLead.pierce.y, 25, 1e-6);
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
  turned->nestElem.leadOut.type = kLeadOutNone;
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

// Minor profiles follow the kerf: a hole shrinks and its leads are built
// again on it, an open profile with a kerf side moves to that side with its
// leads at its new ends, one without a kerf side is cut along itself.
TEST_F(KerfTest, MinorProfilesFollowTheKerf) {
  Element* part = Component(design_, "m.cmp", false);
  GetLeadSettings() = InitialLeadSettings();
  GetLeadSettings().proximityCheck = 0;
  ProcessParameters& lead = GetLeadSettings().process;
  lead.minorDirection = 1;
  lead.leadInType = kLeadInLine;
  lead.leadInLength = 3;
  lead.leadInAngle = 0;
  lead.leadOutType = kLeadOutLine;
  lead.leadOutLength = 2;
  lead.leadOutAngle = 0;
  lead.leadOutOverrun = 0;
  Element* hole = Polyline({{20, 10}, {40, 10}, {40, 30}, {20, 30}}, true);
  Point at{30, 10};
  ASSERT_NE(PickMinorProfile(nullptr, design_, part, 0, at, hole, kRoleMinor, false, 0.01), nullptr);
  lead.minorOpenKerf = 1;
  Element* sided = Polyline({{60, 10}, {70, 20}, {80, 10}}, false);
  at = {60, 10};
  ASSERT_NE(PickMinorProfile(nullptr, design_, part, 0, at, sided, kRoleLineMarked, false, 0.01), nullptr);
  lead.minorOpenKerf = 0;
  Element* plain = Polyline({{60, 40}, {70, 45}, {80, 40}}, false);
  at = {60, 40};
  ASSERT_NE(PickMinorProfile(nullptr, design_, part, 0, at, plain, kRoleLineMarked, false, 0.01), nullptr);
  lead.minorOpenKerf = -1;
  Element* single = Polyline({{60, 30}, {80, 30}}, false);
  at = {60, 30};
  ASSERT_NE(PickMinorProfile(nullptr, design_, part, 0, at, single, kRoleLineMarked, false, 0.01), nullptr);
  CreatePlacedInstance(design_, part, {1000, 100}, 0, 1, 0, 0, 0);
  ASSERT_EQ(BuildKerfGeometry(design_), 1);

  // The hole: 1 smaller on every side, its leads built on it.
  // Line marking is kept ahead of the holes.
  const ComponentElemData& nominalHole = Member(part, 4)->cmpElem;
  const ComponentElemData& kerfHole = KerfMember(part, 4)->cmpElem;
  ASSERT_NE(kerfHole.target, hole);
  EXPECT_NEAR(kerfHole.target->profile.lowerLeft.x, 21, 1e-6);
  EXPECT_NEAR(kerfHole.target->profile.upperRight.y, 29, 1e-6);
  EXPECT_NEAR(kerfHole.leadIn.entry.x, 30, 1e-6);
  EXPECT_NEAR(kerfHole.leadIn.entry.y, 11, 1e-6);
  EXPECT_NEAR(kerfHole.leadIn.pierce.y - kerfHole.leadIn.entry.y,
              nominalHole.leadIn.pierce.y - nominalHole.leadIn.entry.y, 1e-6);
  const Point nominalOut{nominalHole.leadOut.end.x - nominalHole.leadOut.exit.x,
                         nominalHole.leadOut.end.y - nominalHole.leadOut.exit.y};
  ASSERT_GT(std::hypot(nominalOut.x, nominalOut.y), 1) << "the hole has a lead-out";
  EXPECT_NEAR(kerfHole.leadOut.exit.y, 11, 1e-6);
  EXPECT_NEAR(kerfHole.leadOut.end.x - kerfHole.leadOut.exit.x, nominalOut.x, 1e-6);
  EXPECT_NEAR(kerfHole.leadOut.end.y - kerfHole.leadOut.exit.y, nominalOut.y, 1e-6);

  // The open profile cut with the kerf on its left: moved up and left at
  // its start, up and right at its end.
  const double d = 1 / std::sqrt(2.0);
  const ComponentElemData& kerfSided = KerfMember(part, 1)->cmpElem;
  ASSERT_NE(kerfSided.target, sided);
  const Point start{60 - d, 10 + d};
  const Point end{80 + d, 10 + d};
  for (const Point& p : {kerfSided.target->profile.startPoint, kerfSided.leadIn.entry, kerfSided.leadIn.pierce}) {
    EXPECT_NEAR(p.x, start.x, 1e-6);
    EXPECT_NEAR(p.y, start.y, 1e-6);
  }
  for (const Point& p : {kerfSided.leadOut.exit, kerfSided.leadOut.end}) {
    EXPECT_NEAR(p.x, end.x, 1e-6);
    EXPECT_NEAR(p.y, end.y, 1e-6);
  }
  EXPECT_EQ(KerfMember(part, 2)->cmpElem.target, plain);
  // A single line cut with the kerf on its right moves down.
  const ComponentElemData& kerfSingle = KerfMember(part, 3)->cmpElem;
  ASSERT_NE(kerfSingle.target, single);
  EXPECT_NEAR(kerfSingle.leadIn.entry.x, 60, 1e-6);
  EXPECT_NEAR(kerfSingle.leadIn.entry.y, 29, 1e-6);
  EXPECT_NEAR(kerfSingle.leadOut.exit.x, 80, 1e-6);
  EXPECT_NEAR(kerfSingle.leadOut.exit.y, 29, 1e-6);
  EXPECT_EQ(KerfMember(part, 5), nullptr);
}

// A major cut around a pre-cut edge: the outline grows and keeps its lead
// records; the piece that is cut moves onto the grown outline with its
// lead-in built again at its start.
TEST_F(KerfTest, APreCutMajorsPieceFollowsTheGrownOutline) {
  Element* outline = Polyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
  outline->profile.first->pfElem.preCut = 1;
  Element* part = CreateComponent(design_, "c:", "job1", "p.cmp", "", 0);
  GetLeadSettings() = InitialLeadSettings();
  GetLeadSettings().proximityCheck = 0;
  ProcessParameters& lead = GetLeadSettings().process;
  lead.leadInType = kLeadInLine;
  lead.leadInLength = 5;
  lead.leadInAngle = 0;
  lead.leadOutType = kLeadOutNone;
  ASSERT_EQ(BuildPreCutMajor(nullptr, design_, part, outline, false), 1);
  ASSERT_EQ(Member(part, 1)->cmpElem.role, kRoleOpenMajorPiece);
  CreatePlacedInstance(design_, part, {1000, 300}, 0, 1, 0, 0, 0);
  ASSERT_EQ(BuildKerfGeometry(design_), 1);

  const ComponentElemData& nominalOutline = Member(part, 0)->cmpElem;
  const ComponentElemData& kerfOutline = KerfMember(part, 0)->cmpElem;
  EXPECT_EQ(kerfOutline.role, kRoleMajorWithPreCut);
  EXPECT_NEAR(kerfOutline.target->profile.lowerLeft.x, -1, 1e-6);
  EXPECT_NEAR(kerfOutline.target->profile.upperRight.y, 51, 1e-6);
  EXPECT_EQ(kerfOutline.leadIn.entry.x, nominalOutline.leadIn.entry.x);
  EXPECT_EQ(kerfOutline.leadIn.entry.y, nominalOutline.leadIn.entry.y);

  const ComponentElemData& nominalPiece = Member(part, 1)->cmpElem;
  const ComponentElemData& kerfPiece = KerfMember(part, 1)->cmpElem;
  ASSERT_NE(kerfPiece.target, nominalPiece.target);
  EXPECT_EQ(kerfPiece.role, kRoleOpenMajorPiece);
  // Every corner of the piece lies 1 outside the nominal outline.
  for (const Element* e = kerfPiece.target->profile.first; e != nullptr; e = e->next) {
    const Point& p = e->pfElem.destination;
    const double outside = std::max({-p.x, p.x - 100, -p.y, p.y - 50});
    EXPECT_NEAR(outside, 1, 1e-6) << p.x << "," << p.y;
  }
  const Point& entry = kerfPiece.leadIn.entry;
  EXPECT_NEAR(entry.x, kerfPiece.target->profile.startPoint.x, 1e-9);
  EXPECT_NEAR(entry.y, kerfPiece.target->profile.startPoint.y, 1e-9);
  const Point& pierce = kerfPiece.leadIn.pierce;
  EXPECT_NEAR(std::hypot(pierce.x - entry.x, pierce.y - entry.y), 5, 1e-6);
  const Point& nominalEntry = nominalPiece.leadIn.entry;
  const Point& nominalPierce = nominalPiece.leadIn.pierce;
  EXPECT_NEAR(pierce.x - entry.x, nominalPierce.x - nominalEntry.x, 1e-6);
  EXPECT_NEAR(pierce.y - entry.y, nominalPierce.y - nominalEntry.y, 1e-6);
}

TEST_F(KerfTest, SelfCrossingProfiles) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    bool closed;
    int crosses;
  };
  const Case cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 0},
      {"figure of eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, 1},
      {"open zigzag", {{0, 0}, {10, 10}, {20, 0}}, false, 0},
      {"open loop crossing its first line", {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProfileSelfIntersects(Polyline(c.points, c.closed)), c.crosses);
  }
}

// A narrow notch in the outline folds over when the outline grows: the
// component is marked as crossing itself while it shows its kerf set only.
TEST_F(KerfTest, AFoldedKerfOutlineMarksTheComponent) {
  Element* outline =
      Polyline({{0, 0}, {100, 0}, {100, 50}, {51.5, 50}, {51.5, 20}, {50, 20}, {50, 50}, {0, 50}}, true);
  Element* part = CreateComponent(design_, "c:", "job1", "n.cmp", "", 0);
  LeadInRecord in{};
  in.type = kLeadInLine;
  in.entry = {0, 25};
  in.length = 5;
  in.side = 1;
  LeadOutRecord out{};
  out.type = kLeadOutNone;
  out.end = out.exit = in.entry;
  CreateComponentElement(design_, part, outline, kRoleClosedMajor, &in, &out);
  Element* placed = CreatePlacedInstance(design_, part, {1000, 300}, 0, 1, 0, 0, 0);
  BuildKerfGeometry(design_);
  EXPECT_EQ(ProfileSelfIntersects(part->cmp.kerfFirst->cmpElem.target), 1);
  EXPECT_EQ(part->cmp.dodgy, 0);
  EXPECT_EQ(component_->cmp.dodgy, 0);
  header_->nest.kerfProgrammed = 1;
  ApplyKerfState(design_);
  RefreshInstance(placed);
  EXPECT_EQ(part->cmp.dodgy, 1);
  RefreshInstance(first_);
  EXPECT_EQ(component_->cmp.dodgy, 0) << "a plain rectangle grows without folding";
  header_->nest.kerfProgrammed = 0;
  ApplyKerfState(design_);
  RefreshInstance(placed);
  EXPECT_EQ(part->cmp.dodgy, 0);
}

}  // namespace
}  // namespace korv::testing
