/*
 * Runs the click-by-click dimension commands without a window. Each command takes the current step
 * and returns the next one: the same step when a click is refused, 0 when the dimension is
 * finished or nothing was picked at the start. The fixture replaces the frame, the status line and
 * the drawing surface with recorders, so the tests can check picks, error ids, drawing calls and
 * rubber bands.
 */
#include <gtest/gtest.h>

#include "common/annot/dimension_commands.h"
#include "common/model/tolerances.h"
#include "common/resource_ids/message_ids.h"
#include "common/tests/model/model_fixtures.h"
#include "common/tests/support/sink_fakes.h"
#include "test_frame.h"

namespace korv {
namespace {

using testing::AddCircle;
using testing::AddSegment;
using testing::RecordingDrawSink;
using testing::TestDocument;
using testing::TestFrame;

struct Fixture {
  TestFrame frame;
  TestDocument doc;
  testing::RecordingStatusSink status;
  RecordingDrawSink dc;
  Fixture() {
    doc.program.status = &status;
    doc.design.dimensionStyle.textSize = 5;
  }
  // Passes the point both as a pixel and in world units; the step comes from the caller, so a test
  // must follow the returned values itself.
  int Click(int (*command)(int, DrawSink*, DesignDatabase&, const Pixel&, const Point&), int step,
            Point p) {
    return command(step, &dc, doc.design, frame.WorldToScreen(p), p);
  }
};

TEST(DimensionCommandsTest, LinearIgnoresASecondPointOnTheFirst) {
  Fixture f;
  EXPECT_EQ(f.Click(DimensionLineCommand, 0, {0, 0}), 1);
  // 0.0004 from the first point counts as the same point, so the step stays 1 and no element is
  // made.
  EXPECT_EQ(f.Click(DimensionLineCommand, 1, {0.0004, 0}), 1);
  EXPECT_EQ(f.doc.design.last, nullptr);
  EXPECT_EQ(f.Click(DimensionLineCommand, 1, {10, 0}), 2);
  EXPECT_EQ(f.Click(DimensionLineCommand, 2, {5, 3}), 0);
  Element* dim = f.doc.design.last;
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->kind, kDimLineKind);
  EXPECT_EQ(dim->dimLine.value, 10);
  EXPECT_EQ(dim->dimLine.anchor, (Point{5, 3}));
  ASSERT_EQ(f.dc.calls.size(), 1u);
  EXPECT_EQ(f.dc.calls[0].element, dim);
  // The refused click leaves no trace here: one band is begun, and the last entry is an erase, so
  // no preview is left over.
  EXPECT_EQ(f.frame.log, (std::vector<std::string>{"band 2", "erase band", "preview line",
                                                   "erase band"}));
}

TEST(DimensionCommandsTest, RadialAndDiameterNeedACircle) {
  Fixture f;
  Element* circle = AddCircle(f.doc.design, {0, 0}, 10);
  f.frame.pickable = {circle};
  EXPECT_EQ(f.Click(DimensionRadiusCommand, 0, {30, 30}), 0);
  EXPECT_EQ(f.status.errors, (std::vector<int>{kErrorNoElement}));
  EXPECT_EQ(f.Click(DimensionRadiusCommand, 0, {10, 0}), 1);
  EXPECT_EQ(f.Click(DimensionRadiusCommand, 1, {20, 0}), 0);
  EXPECT_EQ(f.doc.design.last->kind, kDimRadiusKind);
  EXPECT_EQ(f.doc.design.last->dimRadius.value, 10);
  EXPECT_EQ(f.Click(DimensionDiameterCommand, 0, {0, 10}), 1);
  EXPECT_EQ(f.Click(DimensionDiameterCommand, 1, {0, 20}), 0);
  EXPECT_EQ(f.doc.design.last->kind, kDimDiameterKind);
  // The diameter, twice the circle's radius of 10, is stored in the same dimRadius record.
  EXPECT_EQ(f.doc.design.last->dimRadius.value, 20);
}

TEST(DimensionCommandsTest, AngularRefusesParallelLinesAndTakesTheLargeAngleWithShift) {
  Fixture f;
  Element* a = AddSegment(f.doc.design, {0, 0}, {10, 0});
  Element* parallel = AddSegment(f.doc.design, {0, 5}, {10, 5});
  Element* b = AddSegment(f.doc.design, {0, 0}, {0, 10});
  f.frame.pickable = {a, parallel, b};
  f.frame.scale = 5;  // a gravity field of 1 mm
  EXPECT_EQ(f.Click(DimensionAngleCommand, 0, {20, 20}), 0);
  EXPECT_EQ(f.Click(DimensionAngleCommand, 0, {8, 0.1}), 1);
  // This click lands on the parallel line at y = 5, which forms no angle with the first.
  EXPECT_EQ(f.Click(DimensionAngleCommand, 1, {8, 5}), 1);
  EXPECT_EQ(f.Click(DimensionAngleCommand, 1, {50, 50}), 1);
  EXPECT_EQ(f.status.errors,
            (std::vector<int>{kErrorNoElement, kErrorParallelAngle, kErrorNoElement}));
  EXPECT_EQ(f.Click(DimensionAngleCommand, 1, {0.1, 8}), 2);
  f.frame.shift = true;
  EXPECT_EQ(f.Click(DimensionAngleCommand, 2, {3, 4}), 0);
  Element* dim = f.doc.design.last;
  ASSERT_EQ(dim->kind, kDimAngleKind);
  // The segments meet at 90 degrees; with Shift held the dimension takes the rest of the circle,
  // 360 - 90 = 270.
  EXPECT_NEAR(dim->dimAngle.angle / PI * 180.0, 270, 1e-6);
  EXPECT_EQ(dim->dimAngle.vertex, (Point{0, 0}));
}

}  // namespace
}  // namespace korv
