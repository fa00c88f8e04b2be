// What the five hole-set dialogs edit: the values of each set kind and the
// hole part they share, the records that remember the last confirmed
// values, the checks made on OK and the parameter block built from them.
#pragma once

#include <string>

#include "common/holes/hole_set.h"

namespace korv {

struct HolePartValues {
  bool pointsOnly = true;
  int holeKind = kRoundHole;  // round hole, slot or rectangle
  bool rotateWithSet = true;
  double diameter = 10;
  bool tapped = false;
  bool markOnly = false;
  bool countersink = false;
  double countersinkDiameter = 15;
  double countersinkDepth = 0;
  // A blind hole's depth, as its file gave it (no dialog field shows it):
  // kept through an edit of the set, 0 drills through.
  double depth = 0;
  double slotDistance = 20, slotWidth = 10, slotAngle = 0;
  double rectLength = 30, rectHeight = 20, rectAngle = 0;
  int corner = kSquareCorner;
  double cornerSize = 5;
};

struct RectangularValues {
  double length = 200, height = 100, angle = 0;
  bool centre = false;
};

struct CircularValues {
  double quantity = 6, pitch = 60, startAngle = 0, radius = 200;
  bool centre = true;
};

struct LinearValues {
  double quantity = 5, pitch = 100, angle = 0;
  bool centre = false;
};

struct GridValues {
  double quantity1 = 5, quantity2 = 3, pitch1 = 100, pitch2 = 50, angle1 = 0, angle2 = 90;
  bool centre = false;
};

// The values one dialog works on.
struct HoleSetDialogValues {
  int setKind = kRectangularSet;
  RectangularValues rectangular;
  CircularValues circular;
  LinearValues linear;
  GridValues grid;
  HolePartValues hole;
};

// The last confirmed values of each kind and of the hole part, for the
// program run.
HoleSetDialogValues& HoleSetMemory();

// Control identifiers of the dialogs.
namespace holeids {
inline constexpr int kPicture = 1009;
inline constexpr int kRectLength = 1247, kRectHeight = 421, kRectAngle = 422;
inline constexpr int kCircQuantity = 1000, kCircPitch = 1001, kCircStart = 1002, kCircRadius = 433;
inline constexpr int kLinQuantity = 1005, kLinPitch = 1004, kLinAngle = 1003;
inline constexpr int kGridQuantity1 = 1006, kGridPitch1 = 1007, kGridAngle1 = 1008;
inline constexpr int kGridQuantity2 = 1248, kGridPitch2 = 433, kGridAngle2 = 434;
inline constexpr int kFirstPoint = 1253, kSetCentre = 1254;
inline constexpr int kPointsOnly = 1228, kHole = 1229, kSlot = 1230, kRectangle = 1231;
inline constexpr int kDiameter = 423, kTapped = 1232, kMarkOnly = 1233, kCountersink = 1234;
inline constexpr int kCsDiameter = 424, kCsDepth = 425;
inline constexpr int kSlotDistance = 426, kSlotWidth = 427, kSlotAngle = 428, kRotateWithSet = 1238;
inline constexpr int kRectHoleLength = 429, kRectHoleHeight = 430, kRectHoleAngle = 431, kCornerSize = 432;
inline constexpr int kSquare = 1243, kRadius = 1244, kChamfer = 1245;
}  // namespace holeids

// A failed check: the text shown and the field selected.
struct HoleSetProblem {
  int control = 0;  // 0: the values are accepted
  std::string text;
};

// The largest quantity a set keeps, and the most holes the design file
// reader takes in one set.
inline constexpr int kMaxSetQuantity = 32767;
inline constexpr int kMaxSetHoles = 100000;

// The checks made on OK, in their order; the first failure.
HoleSetProblem CheckHoleSetValues(const HoleSetDialogValues& values);

// "Rectangular Set Parameter Error" and its siblings.
const char* HoleSetErrorCaption(int setKind);
// "RECTANGULAR_SET" and its siblings.
const char* HoleSetTemplate(int setKind);

// The block of a set at `origin` from the dialog values.
HoleSet BuildHoleSetBlock(const HoleSetDialogValues& values, Point origin);
// The dialog values of a set's block; what the block does not hold comes
// from `base`.
HoleSetDialogValues ValuesFromBlock(const HoleSet& block, const HoleSetDialogValues& base);

}  // namespace korv
