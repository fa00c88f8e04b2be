/*
 * Checks, without opening a window, the rules for hole set dialog values and their conversion to
 * and from the stored block. CheckHoleSetValues answers with the first problem as a control id and
 * a message, BuildHoleSetBlock turns values into parameters and a base point, and ValuesFromBlock
 * leads back to dialog values. Each test starts from a default-built HoleSetDialogValues, so the
 * defaults are part of what is tested.
 */
#include "design/holes/hole_set_values.h"

#include <gtest/gtest.h>

#include <functional>

namespace korv {
namespace {

using namespace holeids;

struct Case {
  const char* name;
  int setKind;
  // Changes the values in place, which is why it takes a reference; it runs after the set kind and
  // points only have been set.
  std::function<void(HoleSetDialogValues&)> change;
  // The control the problem must name, or 0 with an empty text when the values are good.
  int control;
  const char* text;
};

// The checks come in order: each case breaks one value of otherwise good
// values (a hole of 10 mm unless changed).
TEST(HoleSetChecks, EveryFailureNamesItsField) {
  // Cases that break two values fix the order: length is reported before height, and slot width
  // before slot distance. Limits are tried at their edges: 360 and -360 are already outside, 32768
  // is one above the highest quantity, and 0.9 fails because its whole part is 0. The grid limit
  // is on the product, so 1000 x 101 = 101000 is refused. The countersink depth case only switches
  // the countersink on, as the default depth is not above zero. Cases with control 0 show that
  // values not in use go unchecked.
  const Case cases[] = {
      {"good rectangular", kRectangularSet, [](auto&) {}, 0, ""},
      {"length", kRectangularSet, [](auto& v) { v.rectangular.length = 0; v.rectangular.height = 0; }, kRectLength,
       "Length must not be zero"},
      {"height", kRectangularSet, [](auto& v) { v.rectangular.height = 0; }, kRectHeight, "Height must not be zero"},
      {"rect angle", kRectangularSet, [](auto& v) { v.rectangular.angle = 360; }, kRectAngle,
       "Angle must be between +/- 360 degrees"},
      {"circ quantity", kCircularSet, [](auto& v) { v.circular.quantity = 0.9; }, kCircQuantity,
       "Quantity must be greater than zero"},
      {"circ quantity limit", kCircularSet, [](auto& v) { v.circular.quantity = 32768; }, kCircQuantity,
       "Quantity must not be greater than 32767"},
      {"circ pitch zero", kCircularSet, [](auto& v) { v.circular.pitch = 0; }, kCircPitch,
       "Anglular Pitch must be between +/- 360 degrees"},
      {"circ pitch", kCircularSet, [](auto& v) { v.circular.pitch = -360; }, kCircPitch,
       "Anglular Pitch must be between +/- 360 degrees"},
      {"circ start", kCircularSet, [](auto& v) { v.circular.startAngle = 400; }, kCircStart,
       "Start Angle must be between +/- 360 degrees"},
      {"circ radius", kCircularSet, [](auto& v) { v.circular.radius = 0; }, kCircRadius,
       "Radius must be greater than zero"},
      {"lin quantity", kLinearSet, [](auto& v) { v.linear.quantity = 0; }, kLinQuantity,
       "Quantity must be greater than zero"},
      {"lin pitch", kLinearSet, [](auto& v) { v.linear.pitch = 0; }, kLinPitch, "Pitch must not be zero"},
      {"lin angle", kLinearSet, [](auto& v) { v.linear.angle = -360; }, kLinAngle,
       "Angle must be between +/- 360 degrees"},
      {"grid q1", kGridSet, [](auto& v) { v.grid.quantity1 = 0; }, kGridQuantity1,
       "Quantity(1) must be greater than zero"},
      {"grid q2", kGridSet, [](auto& v) { v.grid.quantity2 = 0; }, kGridQuantity2,
       "Quantity(2) must be greater than zero"},
      {"grid holes", kGridSet, [](auto& v) { v.grid.quantity1 = 1000; v.grid.quantity2 = 101; }, kGridQuantity1,
       "A set must not have more than 100000 holes"},
      {"grid p1", kGridSet, [](auto& v) { v.grid.pitch1 = 0; }, kGridPitch1, "Pitch(1) must not be zero"},
      {"grid p2", kGridSet, [](auto& v) { v.grid.pitch2 = 0; }, kGridPitch2, "Pitch(2) must not be zero"},
      {"grid a1", kGridSet, [](auto& v) { v.grid.angle1 = 360; }, kGridAngle1,
       "Angle(1) must be between +/- 360 degrees"},
      {"grid a2 equal", kGridSet, [](auto& v) { v.grid.angle2 = 0; }, kGridAngle2,
       "Angle(2) must be between +/- 360 degrees, and not equal to Angle(1)"},
      {"diameter", kLinearSet, [](auto& v) { v.hole.diameter = 0; }, kDiameter, "Diameter must be greater than zero"},
      {"mark only needs no diameter", kLinearSet, [](auto& v) { v.hole.diameter = 0; v.hole.markOnly = true; }, 0, ""},
      {"points only checks no hole", kLinearSet, [](auto& v) { v.hole.pointsOnly = true; v.hole.diameter = 0; }, 0,
       ""},
      {"countersink diameter", kLinearSet, [](auto& v) { v.hole.countersink = true; v.hole.countersinkDiameter = 0; },
       kCsDiameter, "Countersink Diameter must be greater than zero"},
      {"countersink depth", kLinearSet, [](auto& v) { v.hole.countersink = true; }, kCsDepth,
       "Countersink Depth must be greater than zero"},
      {"slot width first", kRandomSet,
       [](auto& v) { v.hole.holeKind = kSlotHole; v.hole.slotWidth = 0; v.hole.slotDistance = 0; }, kSlotWidth,
       "Width must be greater than zero"},
      {"slot distance", kRandomSet, [](auto& v) { v.hole.holeKind = kSlotHole; v.hole.slotDistance = 0; },
       kSlotDistance, "Centre distance must be greater than zero"},
      {"slot angle", kRandomSet, [](auto& v) { v.hole.holeKind = kSlotHole; v.hole.slotAngle = 720; }, kSlotAngle,
       "Angle must be between +/- 360 degrees"},
      {"rect length", kRandomSet, [](auto& v) { v.hole.holeKind = kRectangleHole; v.hole.rectLength = 0; },
       kRectHoleLength, "Length must be greater than zero"},
      {"rect height", kRandomSet, [](auto& v) { v.hole.holeKind = kRectangleHole; v.hole.rectHeight = -1; },
       kRectHoleHeight, "Height must be greater than zero"},
      {"rect angle", kRandomSet, [](auto& v) { v.hole.holeKind = kRectangleHole; v.hole.rectAngle = 360; },
       kRectHoleAngle, "Angle must be between +/- 360 degrees"},
      {"square corners ignore the size", kRandomSet,
       [](auto& v) { v.hole.holeKind = kRectangleHole; v.hole.cornerSize = 99; }, 0, ""},
      {"corner above half the height", kRandomSet,
       [](auto& v) { v.hole.holeKind = kRectangleHole; v.hole.corner = kRadiusCorner; v.hole.cornerSize = 10.5; },
       kCornerSize, "Invalid corner size"},
      {"corner zero", kRandomSet,
       [](auto& v) { v.hole.holeKind = kRectangleHole; v.hole.corner = kChamferCorner; v.hole.cornerSize = 0; },
       kCornerSize, "Invalid corner size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so a broken value does not carry over into the next one.
    HoleSetDialogValues v;
    v.setKind = c.setKind;
    // Points only is on by default and would skip the hole checks. It is turned off before the
    // change is applied, so that the case about points only can turn it on again.
    v.hole.pointsOnly = false;
    c.change(v);
    HoleSetProblem p = CheckHoleSetValues(v);
    EXPECT_EQ(p.control, c.control);
    EXPECT_EQ(p.text, c.text);
  }
}

TEST(HoleSetChecks, BlocksCarryOnlyWhatTheirKindUses) {
  HoleSetDialogValues v;
  v.setKind = kCircularSet;
  // Above the half on purpose: rounding would give 7, while cutting off the fraction gives 6.
  v.circular.quantity = 6.9;
  v.hole.pointsOnly = false;
  v.hole.holeKind = kSlotHole;
  HoleSet block = BuildHoleSetBlock(v, {5, 6});
  EXPECT_EQ(block.base, (Point{5, 6}));
  EXPECT_EQ(block.params.set.circular.quantity, 6) << "fractions of a quantity are dropped";
  EXPECT_EQ(block.params.holeKind, kSlotHole);
  // The default centre distance reaches the block because the chosen hole kind is a slot.
  EXPECT_EQ(block.params.hole.slot.centreDistance, 20);
  EXPECT_EQ(block.params.hole.slot.rotateWithSet, 1);

  // The dialog values still name a slot as hole kind, but points only overrides it in the block,
  // and the slot fields come out cleared.
  v.hole.pointsOnly = true;
  block = BuildHoleSetBlock(v, {5, 6});
  EXPECT_EQ(block.params.holeKind, kPointHoles);
  EXPECT_EQ(block.params.hole.slot.centreDistance, 0) << "what a kind does not use is zero";

  // The way back cannot restore 6.9, because the fraction was lost when the block was built.
  HoleSetDialogValues back = ValuesFromBlock(BuildHoleSetBlock(v, {0, 0}), HoleSetDialogValues{});
  EXPECT_EQ(back.setKind, kCircularSet);
  EXPECT_EQ(back.circular.quantity, 6);
  EXPECT_TRUE(back.hole.pointsOnly);
  // The base point passed in is the same (5, 6) as before; the change of set kind alone turns it
  // into (0, 0).
  v.setKind = kRandomSet;
  EXPECT_EQ(BuildHoleSetBlock(v, {5, 6}).base, (Point{0, 0})) << "random sets lie at the origin";
}

TEST(HoleSetChecks, TheFirstDialogsStartFromTheDocumentedValues) {
  // HoleSetMemory is reset to these same defaults in the command tests, whose expected dialog
  // texts such as "200" and "60" depend on them. A changed default has to be changed in both
  // places.
  const HoleSetDialogValues v;
  EXPECT_TRUE(v.hole.pointsOnly);
  EXPECT_EQ(v.hole.holeKind, kRoundHole);
  EXPECT_EQ(v.hole.diameter, 10);
  EXPECT_EQ(v.hole.countersinkDiameter, 15);
  EXPECT_EQ(v.hole.slotDistance, 20);
  EXPECT_EQ(v.hole.rectLength, 30);
  EXPECT_EQ(v.hole.cornerSize, 5);
  EXPECT_EQ(v.rectangular.length, 200);
  // A rectangular set is placed by its first point and a circular one by its centre, which matches
  // the buttons their dialogs open with.
  EXPECT_FALSE(v.rectangular.centre);
  EXPECT_EQ(v.circular.quantity, 6);
  EXPECT_TRUE(v.circular.centre);
  EXPECT_EQ(v.linear.pitch, 100);
  // This must differ from the default of angle1, which is 0, or an untouched grid dialog would
  // fail its own check.
  EXPECT_EQ(v.grid.angle2, 90);
}

}  // namespace
}  // namespace korv
