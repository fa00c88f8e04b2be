#include "design/holes/hole_set_values.h"

#include <cmath>

#include "common/program/program_state.h"
#include "platform/text/c_locale.h"

namespace korv {

HoleSetDialogValues& HoleSetMemory() {
  return ProgramMember<HoleSetDialogValues>();
}

const char* HoleSetErrorCaption(int setKind) {
  switch (setKind) {
    case kRectangularSet:
      return "Rectangular Set Parameter Error";
    case kCircularSet:
      return "Circular Set Parameter Error";
    case kLinearSet:
      return "Linear Set Parameter Error";
    case kGridSet:
      return "Grid Set Parameter Error";
    default:
      return "Random Set Parameter Error";
  }
}

const char* HoleSetTemplate(int setKind) {
  switch (setKind) {
    case kRectangularSet:
      return "RECTANGULAR_SET";
    case kCircularSet:
      return "CIRCULAR_SET";
    case kLinearSet:
      return "LINEAR_SET";
    case kGridSet:
      return "GRID_SET";
    default:
      return "RANDOM_SET";
  }
}

namespace {

using namespace holeids;

bool InTurn(double angle) { return angle > -360 && angle < 360; }
double Whole(double quantity) { return std::trunc(quantity); }

HoleSetProblem Problem(int control, std::string text) { return {control, std::move(text)}; }

// The quantity's own limit, checked after "must be greater than zero".
bool TooMany(double quantity) { return Whole(quantity) > kMaxSetQuantity; }

HoleSetProblem CheckKind(const HoleSetDialogValues& v) {
  const std::string limit = FormatC("must not be greater than %d", kMaxSetQuantity);
  const std::string tooManyHoles = FormatC("A set must not have more than %d holes", kMaxSetHoles);
  switch (v.setKind) {
    case kRectangularSet: {
      const RectangularValues& r = v.rectangular;
      if (r.length == 0) return Problem(kRectLength, "Length must not be zero");
      if (r.height == 0) return Problem(kRectHeight, "Height must not be zero");
      if (!InTurn(r.angle)) return Problem(kRectAngle, "Angle must be between +/- 360 degrees");
      return {};
    }
    case kCircularSet: {
      const CircularValues& c = v.circular;
      if (Whole(c.quantity) < 1) return Problem(kCircQuantity, "Quantity must be greater than zero");
      if (TooMany(c.quantity)) return Problem(kCircQuantity, "Quantity " + limit);
      if (!InTurn(c.pitch) || c.pitch == 0) {
        return Problem(kCircPitch, "Anglular Pitch must be between +/- 360 degrees");
      }
      if (!InTurn(c.startAngle)) return Problem(kCircStart, "Start Angle must be between +/- 360 degrees");
      if (!(c.radius > 0)) return Problem(kCircRadius, "Radius must be greater than zero");
      return {};
    }
    case kLinearSet: {
      const LinearValues& l = v.linear;
      if (Whole(l.quantity) < 1) return Problem(kLinQuantity, "Quantity must be greater than zero");
      if (TooMany(l.quantity)) return Problem(kLinQuantity, "Quantity " + limit);
      if (l.pitch == 0) return Problem(kLinPitch, "Pitch must not be zero");
      if (!InTurn(l.angle)) return Problem(kLinAngle, "Angle must be between +/- 360 degrees");
      return {};
    }
    case kGridSet: {
      const GridValues& g = v.grid;
      if (Whole(g.quantity1) < 1) return Problem(kGridQuantity1, "Quantity(1) must be greater than zero");
      if (TooMany(g.quantity1)) return Problem(kGridQuantity1, "Quantity(1) " + limit);
      if (Whole(g.quantity2) < 1) return Problem(kGridQuantity2, "Quantity(2) must be greater than zero");
      if (TooMany(g.quantity2)) return Problem(kGridQuantity2, "Quantity(2) " + limit);
      if (Whole(g.quantity1) * Whole(g.quantity2) > kMaxSetHoles) return Problem(kGridQuantity1, tooManyHoles);
      if (g.pitch1 == 0) return Problem(kGridPitch1, "Pitch(1) must not be zero");
      if (g.pitch2 == 0) return Problem(kGridPitch2, "Pitch(2) must not be zero");
      if (!InTurn(g.angle1)) return Problem(kGridAngle1, "Angle(1) must be between +/- 360 degrees");
      if (!InTurn(g.angle2) || g.angle2 == g.angle1) {
        return Problem(kGridAngle2, "Angle(2) must be between +/- 360 degrees, and not equal to Angle(1)");
      }
      return {};
    }
    default:
      return {};
  }
}

HoleSetProblem CheckHolePart(const HolePartValues& h) {
  if (h.pointsOnly) return {};
  switch (h.holeKind) {
    case kRoundHole:
      if (!(h.diameter > 0) && !h.markOnly) return Problem(kDiameter, "Diameter must be greater than zero");
      if (h.diameter > 0 && h.countersink && !h.markOnly) {
        if (!(h.countersinkDiameter > 0)) {
          return Problem(kCsDiameter, "Countersink Diameter must be greater than zero");
        }
        if (!(h.countersinkDepth > 0)) return Problem(kCsDepth, "Countersink Depth must be greater than zero");
      }
      return {};
    case kSlotHole:
      if (!(h.slotWidth > 0)) return Problem(kSlotWidth, "Width must be greater than zero");
      if (!(h.slotDistance > 0)) return Problem(kSlotDistance, "Centre distance must be greater than zero");
      if (!InTurn(h.slotAngle)) return Problem(kSlotAngle, "Angle must be between +/- 360 degrees");
      return {};
    case kRectangleHole:
      if (!(h.rectLength > 0)) return Problem(kRectHoleLength, "Length must be greater than zero");
      if (!(h.rectHeight > 0)) return Problem(kRectHoleHeight, "Height must be greater than zero");
      if (!InTurn(h.rectAngle)) return Problem(kRectHoleAngle, "Angle must be between +/- 360 degrees");
      if ((h.corner == kRadiusCorner || h.corner == kChamferCorner) &&
          (!(h.cornerSize > 0) || h.cornerSize > h.rectHeight / 2 || h.cornerSize > h.rectLength / 2)) {
        return Problem(kCornerSize, "Invalid corner size");
      }
      return {};
    default:
      return {};
  }
}

}  // namespace

HoleSetProblem CheckHoleSetValues(const HoleSetDialogValues& values) {
  HoleSetProblem kind = CheckKind(values);
  if (kind.control != 0) return kind;
  return CheckHolePart(values.hole);
}

HoleSet BuildHoleSetBlock(const HoleSetDialogValues& v, Point origin) {
  HoleSet block;
  HoleSetParams& p = block.params;
  p = HoleSetParams{};
  block.base = v.setKind == kRandomSet ? Point{0, 0} : origin;
  p.setKind = static_cast<std::int8_t>(v.setKind);
  switch (v.setKind) {
    case kRectangularSet:
      p.set.rectangular = {static_cast<float>(v.rectangular.length), static_cast<float>(v.rectangular.height),
                           static_cast<float>(v.rectangular.angle), static_cast<std::uint8_t>(v.rectangular.centre)};
      break;
    case kCircularSet:
      p.set.circular = {static_cast<std::int16_t>(Whole(v.circular.quantity)), static_cast<float>(v.circular.radius),
                        static_cast<float>(v.circular.startAngle), static_cast<float>(v.circular.pitch),
                        static_cast<std::uint8_t>(v.circular.centre)};
      break;
    case kLinearSet:
      p.set.linear = {static_cast<std::int16_t>(Whole(v.linear.quantity)), static_cast<float>(v.linear.pitch),
                      static_cast<float>(v.linear.angle), static_cast<std::uint8_t>(v.linear.centre)};
      break;
    case kGridSet:
      p.set.grid = {static_cast<std::int16_t>(Whole(v.grid.quantity1)), static_cast<std::int16_t>(Whole(v.grid.quantity2)),
                    static_cast<float>(v.grid.pitch1), static_cast<float>(v.grid.pitch2),
                    static_cast<float>(v.grid.angle1), static_cast<float>(v.grid.angle2),
                    static_cast<std::uint8_t>(v.grid.centre)};
      break;
    default:
      break;
  }
  const HolePartValues& h = v.hole;
  p.holeKind = static_cast<std::int8_t>(h.pointsOnly ? kPointHoles : h.holeKind);
  switch (p.holeKind) {
    case kRoundHole:
      p.hole.round = {static_cast<float>(h.diameter), static_cast<float>(h.countersinkDiameter),
                      static_cast<float>(h.countersinkDepth), static_cast<std::uint8_t>(h.tapped),
                      static_cast<std::uint8_t>(h.countersink), static_cast<std::uint8_t>(h.markOnly),
                      h.markOnly ? 0.0f : static_cast<float>(h.depth)};
      break;
    case kSlotHole:
      p.hole.slot = {static_cast<float>(h.slotDistance), static_cast<float>(h.slotWidth),
                     static_cast<float>(h.slotAngle), static_cast<std::uint8_t>(h.rotateWithSet)};
      break;
    case kRectangleHole:
      p.hole.rectangle = {static_cast<float>(h.rectLength), static_cast<float>(h.rectHeight),
                          static_cast<float>(h.cornerSize), static_cast<float>(h.rectAngle),
                          static_cast<std::uint8_t>(h.corner), static_cast<std::uint8_t>(h.rotateWithSet)};
      break;
    default:
      break;
  }
  return block;
}

HoleSetDialogValues ValuesFromBlock(const HoleSet& block, const HoleSetDialogValues& base) {
  HoleSetDialogValues v = base;
  const HoleSetParams& p = block.params;
  v.setKind = p.setKind;
  switch (p.setKind) {
    case kRectangularSet:
      v.rectangular = {p.set.rectangular.length, p.set.rectangular.height, p.set.rectangular.angle,
                       p.set.rectangular.origin != 0};
      break;
    case kCircularSet:
      v.circular = {static_cast<double>(p.set.circular.quantity), p.set.circular.pitch, p.set.circular.startAngle,
                    p.set.circular.radius, p.set.circular.origin != 0};
      break;
    case kLinearSet:
      v.linear = {static_cast<double>(p.set.linear.quantity), p.set.linear.pitch, p.set.linear.angle,
                  p.set.linear.origin != 0};
      break;
    case kGridSet:
      v.grid = {static_cast<double>(p.set.grid.quantity1), static_cast<double>(p.set.grid.quantity2),
                p.set.grid.pitch1, p.set.grid.pitch2, p.set.grid.angle1, p.set.grid.angle2, p.set.grid.origin != 0};
      break;
    default:
      break;
  }
  HolePartValues& h = v.hole;
  h.pointsOnly = p.holeKind == kPointHoles;
  switch (p.holeKind) {
    case kRoundHole:
      h.holeKind = kRoundHole;
      h.diameter = p.hole.round.diameter;
      h.countersinkDiameter = p.hole.round.countersinkDiameter;
      h.countersinkDepth = p.hole.round.countersinkDepth;
      h.tapped = p.hole.round.tapped != 0;
      h.countersink = p.hole.round.countersink != 0;
      h.markOnly = p.hole.round.markOnly != 0;
      h.depth = p.hole.round.depth;
      break;
    case kSlotHole:
      h.holeKind = kSlotHole;
      h.slotDistance = p.hole.slot.centreDistance;
      h.slotWidth = p.hole.slot.width;
      h.slotAngle = p.hole.slot.angle;
      h.rotateWithSet = p.hole.slot.rotateWithSet != 0;
      break;
    case kRectangleHole:
      h.holeKind = kRectangleHole;
      h.rectLength = p.hole.rectangle.length;
      h.rectHeight = p.hole.rectangle.height;
      h.cornerSize = p.hole.rectangle.cornerSize;
      h.rectAngle = p.hole.rectangle.angle;
      h.corner = p.hole.rectangle.cornerType;
      h.rotateWithSet = p.hole.rectangle.rotateWithSet != 0;
      break;
    default:
      break;
  }
  return v;
}

}  // namespace korv
