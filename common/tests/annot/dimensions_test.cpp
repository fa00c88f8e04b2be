/*
 * Checks how dimensions are measured, laid out and styled, without going through the commands or
 * the dialog. Creation reads the frame that is installed at that moment, so ortho mode, Shift,
 * scale and text size are set on TestFrame before the call. Text boxes come out in world units as
 * left, bottom, right, top.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/annot/dimensions.h"
#include "common/model/tolerances.h"
#include "common/tests/model/model_fixtures.h"
#include "test_frame.h"

namespace korv {
namespace {

using testing::AddCircle;
using testing::AddContainer;
using testing::AddPoint;
using testing::TestDocument;
using testing::TestFrame;

TEST(DimensionsTest, LinearValueAndDirectionByOrthoMode) {
  TestFrame frame;
  TestDocument doc;
  doc.design.dimensionStyle.textSize = 5;
  // Ortho 0 measures the true distance, 1 the horizontal part, 2 the vertical part and 3 the
  // larger of the two: from (0, 0) to (10, 3), mode 3 gives 10 along x.
  struct Case {
    int ortho;
    Point p1, p2;
    double value;
    Point direction;
  };
  const Case cases[] = {
      {3, {0, 0}, {10, 3}, 10, {1, 0}},
      {3, {0, 0}, {3, 10}, 10, {0, 1}},
      {0, {0, 0}, {0, 10}, 10, {0, 1}},
      {0, {0, 10}, {0, 0}, 10, {0, 1}},
      {0, {10, 0}, {0, 5}, std::hypot(10, 5), {10 / std::hypot(10, 5), -5 / std::hypot(10, 5)}},
      {1, {0, 0}, {10, 30}, 10, {1, 0}},
      {2, {0, 0}, {10, 30}, 30, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ortho);
    frame.SetOrthoMode(c.ortho);
    Element* dim = CreateLineDimension(doc.design, c.p1, c.p2, {5, 5});
    EXPECT_NEAR(dim->dimLine.value, c.value, 1e-9);
    EXPECT_NEAR(dim->dimLine.direction.x, c.direction.x, 1e-9);
    EXPECT_NEAR(dim->dimLine.direction.y, c.direction.y, 1e-9);
    // A direction is turned so that x is not negative: (0, 10) to (0, 0) is stored as (0, 1), and
    // (10, 0) to (0, 5) points right and down.
    EXPECT_GE(dim->dimLine.direction.x, 0.0);
  }
  // Moving the text measures again in the mode then in force.
  frame.SetOrthoMode(1);
  Element* dim = CreateLineDimension(doc.design, {0, 0}, {10, 30}, {5, 5});
  frame.SetOrthoMode(2);
  // Made in mode 1 the value was 10; the move under mode 2 makes it 30 from the same two points.
  MoveDimensionText(doc.design, dim, {0, 40});
  EXPECT_EQ(dim->dimLine.value, 30);
  EXPECT_EQ(dim->dimLine.anchor, (Point{0, 40}));
}

TEST(DimensionsTest, TextBoxesAndValueTexts) {
  TestFrame frame;
  frame.fixedText = {20, 10};
  TestDocument doc;
  DesignDatabase& d = doc.design;
  d.dimensionStyle.textSize = 5;
  d.dimensionStyle.decimalPlaces = 1;
  Element* line = CreateLineDimension(d, {0, 0}, {10, 0}, {5, 2});
  // The text is 20 by 10 at scale 1: centred on x = 5 it spans -5 to 15, and it stands on y = 2
  // and reaches 12.
  EXPECT_EQ(line->dimLine.textBox[0], -5);
  EXPECT_EQ(line->dimLine.textBox[1], 2);
  EXPECT_EQ(line->dimLine.textBox[2], 15);
  EXPECT_EQ(line->dimLine.textBox[3], 12);
  // A vertical dimension stands its text to the left of the line.
  Element* vertical = CreateLineDimension(d, {0, 0}, {0, 10}, {5, 5});
  // Turned by a quarter, the height of 10 runs left from x = 5 and the width of 20 is centred on y
  // = 5.
  EXPECT_NEAR(vertical->dimLine.textBox[0], -5, 1e-12);
  EXPECT_NEAR(vertical->dimLine.textBox[2], 5, 1e-12);
  EXPECT_NEAR(vertical->dimLine.textBox[1], -5, 1e-12);
  EXPECT_NEAR(vertical->dimLine.textBox[3], 15, 1e-12);

  Element* circle = AddCircle(d, {0, 0}, 4);
  Element* radius = CreateRadiusDimension(d, circle, {10, 0});
  EXPECT_EQ(radius->dimRadius.value, 4);
  // The direction points from the text at (10, 0) to the centre.
  EXPECT_EQ(radius->dimRadius.direction, (Point{-1, 0}));
  EXPECT_EQ(radius->dimRadius.textPixels, 20);
  Element* diameter = CreateDiameterDimension(d, circle, {0, 10});
  EXPECT_EQ(diameter->dimRadius.value, 8);
  // The value stays when the text moves.
  MoveDimensionText(d, diameter, {0, -10});
  EXPECT_EQ(diameter->dimRadius.value, 8);
  EXPECT_EQ(diameter->dimRadius.direction, (Point{0, 1}));

  Element* angle = CreateAngleDimension(d, {10, 0}, {0, 10}, {3, 4}, {0, 0});
  // This box starts at the anchor instead of being centred: left is 3 and top is 4 + 10.
  EXPECT_EQ(angle->dimAngle.textBox[0], 3);
  EXPECT_EQ(angle->dimAngle.textBox[3], 14);

  EXPECT_EQ(DimensionValueText(d, 12.345, kDimLineKind), "12.3");
  EXPECT_EQ(DimensionValueText(d, 4, kDimRadiusKind), "R 4.0");
  // The signs are single bytes, so these texts are not UTF-8.
  EXPECT_EQ(DimensionValueText(d, 90, kDimAngleKind), "90.0\xBA");
  EXPECT_EQ(DimensionValueText(d, 8, kDimDiameterKind), "\xD8 8.0");
}

TEST(DimensionsTest, AngleTakesTheShortOrWithShiftTheLargeSweep) {
  TestFrame frame;
  TestDocument doc;
  doc.design.dimensionStyle.textSize = 5;
  Element* small = CreateAngleDimension(doc.design, {10, 0}, {0, 10}, {3, 4}, {0, 0});
  EXPECT_NEAR(small->dimAngle.angle, PI / 2, 1e-9);
  // The anchor (3, 4) lies 5 from the vertex, which sets the arc's radius and where the arms end.
  EXPECT_EQ(small->dimAngle.radius, 5);
  EXPECT_NEAR(small->dimAngle.armStart.x, 5, 1e-12);
  EXPECT_NEAR(small->dimAngle.armEnd.y, 5, 1e-12);

  frame.shift = true;
  Element* large = CreateAngleDimension(doc.design, {10, 0}, {0, 10}, {3, 4}, {0, 0});
  EXPECT_NEAR(large->dimAngle.angle, 3 * PI / 2, 1e-8);
  // Swapped so the arc still runs counter-clockwise from start to end.
  EXPECT_NEAR(large->dimAngle.armStart.y, 5, 1e-12);
  EXPECT_NEAR(large->dimAngle.armEnd.x, 5, 1e-12);
}

TEST(DimensionsTest, ContainerTextSizeAndOptions) {
  TestFrame frame;
  TestDocument doc;
  DesignDatabase& d = doc.design;
  AddPoint(d, 0, 0);
  AddPoint(d, 50, 1000);
  frame.areaHeight = 500;
  frame.settings.dimensionTextSize = 15;
  Element* dim = CreateLineDimension(d, {0, 0}, {1, 0}, {0, 0});
  // The design is 1000 high on 500 pixels, so 15 pixels of text are 15 * 1000 / 500 = 30 units.
  EXPECT_EQ(d.dimensionStyle.textSize, 30);  // chosen on first use
  EXPECT_EQ(d.last, dim);

  Element* nest = AddContainer(d);
  Element* member = CreateLineDimension(d, {0, 0}, {1, 0}, {0, 0});
  EXPECT_EQ(nest->nest.last, member);
  EXPECT_NE(d.last, member);

  DimensionOptionsText fields = LoadDimensionOptions(d);
  EXPECT_EQ(fields.textSize, "30");
  EXPECT_EQ(fields.decimalPlaces, "0");
  fields.textSize = "0.5";
  fields.arrowSize = "-3";
  fields.arrowAngle = "20";
  // Incomplete expressions still give a number: "2*" yields 2 and "abc" yields 0.
  fields.leaderOffset = "2*";
  fields.leaderExtension = "abc";
  fields.decimalPlaces = "-2";
  // Cleared here so that the 1 checked below can come from nothing but ApplyDimensionOptions.
  d.modified = 0;
  ApplyDimensionOptions(d, fields);
  EXPECT_EQ(d.dimensionStyle.textSize, 30);  // below 1: the extents-based default
  EXPECT_EQ(d.dimensionStyle.arrowSize, 0);
  EXPECT_EQ(d.dimensionStyle.arrowAngle, 20);
  EXPECT_EQ(d.dimensionStyle.leaderOffset, 2);
  EXPECT_EQ(d.dimensionStyle.leaderExtension, 0);
  EXPECT_EQ(d.dimensionStyle.decimalPlaces, 0);
  EXPECT_EQ(d.numberFormat, "%.0f");
  EXPECT_EQ(d.modified, 1);
  fields.decimalPlaces = "3";
  ApplyDimensionOptions(d, fields);
  EXPECT_EQ(d.numberFormat, "%.3f");

  // An empty design has no height: the pixel size stands in.
  TestDocument empty;
  frame.scale = 0.5;
  InitDimensionTextSize(empty.design);
  // 15 pixels at 0.5 pixels per unit make 30 units.
  EXPECT_EQ(empty.design.dimensionStyle.textSize, 30);
}

}  // namespace
}  // namespace korv
