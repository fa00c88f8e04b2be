// The whole-nest transform on a small nest: where parts, markers, moves and
// texts go on a quarter and a half turn and a mirror, and four quarter
// turns giving the nest back.
#include "nest/shell/nest_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/annot/texts.h"
#include "common/model/tolerances.h"
#include "nest/path/moves.h"
#include "nest/tests/files/nest_files_fixture.h"

namespace korv::testing {
namespace {

// The fixture lays one part, stop marker, move and two texts on a 3000 x 1500 plate, with a
// different x and y for each, so that swapped or unshifted coordinates show up in the
// expectations. The pointers lead into design_ and hold only until that design is destroyed.
class NestTransformTest : public NestFilesTest {
 protected:
  void SetUp() override {
    NestFilesTest::SetUp();
    header_ = NewNest(design_, "t.nst");
    part_ = CreatePlacedInstance(design_, Component(design_, "p.cmp", false), {100, 200}, 0, 1, 0, 0, 0);
    stop_ = CreateStopMarkerElement(design_, {300, 400}, 4);
    move_ = CreateInterCutMove(design_, 500, 600, 0);
    oneLine_ = CreateText(design_, "ONE", {700, 800}, 10, 0, nullptr);
    twoLines_ = CreateText(design_, "TWO\r\nLINES", {900, 100}, 10, 0, nullptr);
  }
  Element* header_ = nullptr;
  Element* part_ = nullptr;
  Element* stop_ = nullptr;
  Element* move_ = nullptr;
  Element* oneLine_ = nullptr;
  Element* twoLines_ = nullptr;
};

// The expected places come from turning a point about the origin and shifting it back onto the
// plate. At 90 degrees (x, y) goes to (1500 - y, x), so the part at (100, 200) lands on (1300,
// 100); at 180 it goes to (3000 - x, 1500 - y), at 270 to (y, 3000 - x).
TEST_F(NestTransformTest, QuarterAndHalfTurnsKeepTheNestOnThePlate) {
  struct Case {
    int degrees;
    double plateX, plateY;
    Point part, stop;
    double partAngle;
  };
  for (const Case& c : {Case{90, 1500, 3000, {1300, 100}, {1100, 300}, PI / 2},
                        Case{180, 3000, 1500, {2900, 1300}, {2700, 1100}, PI},
                        Case{270, 1500, 3000, {200, 2900}, {400, 2700}, 3 * PI / 2}}) {
    // The transform changes the nest in place, so each case needs a new design; otherwise the 180
    // case would start from the turned nest. SetUp also renews the element pointers, which the
    // destroyed design has left dangling.
    DestroyDesign(design_);
    ConstructDesign(design_, &program_);
    SetUp();
    ASSERT_EQ(TransformNest(nullptr, design_, c.degrees, false), 1);
    EXPECT_DOUBLE_EQ(header_->nest.size[0], c.plateX) << c.degrees;
    EXPECT_DOUBLE_EQ(header_->nest.size[1], c.plateY) << c.degrees;
    EXPECT_NEAR(part_->nestElem.position.x, c.part.x, 1e-6) << c.degrees;
    EXPECT_NEAR(part_->nestElem.position.y, c.part.y, 1e-6) << c.degrees;
    EXPECT_NEAR(part_->nestElem.angle, c.partAngle, 1e-6) << c.degrees;
    EXPECT_NEAR(stop_->marker.position.x, c.stop.x, 1e-6) << c.degrees;
    EXPECT_NEAR(stop_->marker.position.y, c.stop.y, 1e-6) << c.degrees;
    // The plate outline follows the swapped size.
    const Element* plate = header_->nest.first;
    ASSERT_EQ(plate->kind, kPlateKind);
    EXPECT_NEAR(plate->cmp.upperRight.x, c.plateX, 1e-9);
    EXPECT_NEAR(plate->cmp.upperRight.y, c.plateY, 1e-9);
    EXPECT_EQ(design_.modified, 1);
  }
}

TEST_F(NestTransformTest, FourQuarterTurnsGiveTheNestBack) {
  // These are copies, not references, as the turns overwrite the originals.
  const Point part = part_->nestElem.position;
  const Point end = move_->icm.end;
  const Point text = oneLine_->textData.position;
  for (int i = 0; i < 4; ++i) ASSERT_EQ(TransformNest(nullptr, design_, 90, false), 1);
  EXPECT_NEAR(part_->nestElem.position.x, part.x, 0.0005);
  EXPECT_NEAR(part_->nestElem.position.y, part.y, 0.0005);
  EXPECT_NEAR(std::fmod(part_->nestElem.angle, 2 * PI), 0, 0.0005);
  EXPECT_NEAR(move_->icm.end.x, end.x, 0.0005);
  EXPECT_NEAR(move_->icm.end.y, end.y, 0.0005);
  EXPECT_NEAR(oneLine_->textData.position.x, text.x, 0.0005);
  EXPECT_NEAR(oneLine_->textData.position.y, text.y, 0.0005);
  EXPECT_DOUBLE_EQ(header_->nest.size[0], 3000);
  // The nest's own turn is summed and not wrapped: four times PI / 2 stays at 2 * PI and does not
  // fall back to 0.
  EXPECT_NEAR(header_->nest.turn, 2 * PI, 1e-6);
}

// The slide tool's mode turns the nest about the plate's origin and leaves
// the plate's size where it is; the plate outline turns with the nest and
// own leads stay as they were.
TEST_F(NestTransformTest, TurningInSlideModeLeavesThePlateAndLeads) {
  // in refers to the part's live record and own is a copy taken before the turn, so comparing them
  // later shows whether RotateNest touched the lead.
  LeadInRecord& in = part_->nestElem.leadIn;
  in.type = 123;
  in.entry = {0, 25};
  in.pierce = {-5, 25};
  in.length = 5;
  in.side = 1;
  const LeadInRecord own = in;
  // The profile is picked up before the turn and read after it, so the test expects this same
  // outline to be turned in place.
  const Element* outline = header_->nest.first->cmp.first->cmpElem.target;
  RotateNest(design_, header_, PI / 2, 0);
  EXPECT_DOUBLE_EQ(header_->nest.size[0], 3000);
  EXPECT_DOUBLE_EQ(header_->nest.size[1], 1500);
  EXPECT_NEAR(header_->nest.turn, PI / 2, 1e-12);
  struct Case {
    const char* what;
    Point got, want;
  };
  // With no shift back onto the plate, (x, y) simply goes to (-y, x): the part at (100, 200) lands
  // on (-200, 100), outside the plate's unchanged size.
  for (const Case& c : {Case{"part", part_->nestElem.position, {-200, 100}},
                        Case{"stop", stop_->marker.position, {-400, 300}},
                        Case{"move end", move_->icm.end, {-600, 500}},
                        Case{"text", oneLine_->textData.position, {-800, 700}}}) {
    EXPECT_NEAR(c.got.x, c.want.x, 1e-6) << c.what;
    EXPECT_NEAR(c.got.y, c.want.y, 1e-6) << c.what;
  }
  EXPECT_NEAR(part_->nestElem.angle, PI / 2, 1e-9);
  EXPECT_NEAR(twoLines_->textData.angle, 0, 1e-12);
  EXPECT_EQ(in.entry.x, own.entry.x);
  EXPECT_EQ(in.pierce.x, own.pierce.x);
  // The plate's far corner turned with the rest.
  bool corner = false;
  // The far corner (3000, 1500) turns to (-1500, 3000). The search accepts it as the end point of
  // any outline element, so it does not depend on where the profile starts.
  for (const Element* e = outline->profile.first; e != nullptr; e = e->next) {
    const Point& p = e->pfElem.destination;
    corner = corner || (std::fabs(p.x + 1500) < 1e-6 && std::fabs(p.y - 3000) < 1e-6);
  }
  EXPECT_TRUE(corner);
  // Turning back gives the nest back.
  RotateNest(design_, header_, -PI / 2, 0);
  EXPECT_NEAR(part_->nestElem.position.x, 100, 1e-6);
  EXPECT_NEAR(part_->nestElem.position.y, 200, 1e-6);
  EXPECT_NEAR(header_->nest.turn, 0, 1e-12);
}

TEST_F(NestTransformTest, ATwoLineTextKeepsItsOrientation) {
  TransformNest(nullptr, design_, 90, false);
  EXPECT_NEAR(oneLine_->textData.angle, PI / 2, 1e-9);
  EXPECT_EQ(twoLines_->textData.angle, 0);
}

TEST_F(NestTransformTest, MirrorReflectsAboutThePlatesMiddle) {
  // An angle other than zero is needed here: from 0, a reflection to PI - angle and a plain half
  // turn to PI + angle would both give PI.
  part_->nestElem.angle = 0.5;
  ASSERT_EQ(TransformNest(nullptr, design_, 0, true), 1);
  // Mirroring sends x to 3000 - x, so 100 becomes 2900 and the stop's 300 becomes 2700.
  EXPECT_DOUBLE_EQ(part_->nestElem.position.x, 2900);
  EXPECT_EQ(part_->nestElem.mirror, -1);
  EXPECT_NEAR(part_->nestElem.angle, PI - 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(stop_->marker.position.x, 2700);
  EXPECT_DOUBLE_EQ(move_->icm.end.x, 2500);
  EXPECT_DOUBLE_EQ(oneLine_->textData.position.x, 2300);
}

TEST_F(NestTransformTest, NothingChosenChangesNothing) {
  // Cleared first, so that a mark left by building the nest cannot pass for one set by the
  // transform. The call still returns 1, which therefore does not mean that something changed.
  design_.modified = 0;
  ASSERT_EQ(TransformNest(nullptr, design_, 0, false), 1);
  EXPECT_EQ(design_.modified, 0);
  EXPECT_DOUBLE_EQ(part_->nestElem.position.x, 100);
}

}  // namespace
}  // namespace korv::testing
