/*
 * Computes the points of lead-ins and lead-outs on a profile: straight ones from the direction of
 * travel at the attachment point, arc ones by building the straight point first and placing a
 * centre and far end around it. FindLeadElement supplies the element and the point on it.
 * ApplyLeadOutOverrun sets the exit and must run before LeadOutLinePoint or LeadOutArcPoints, as
 * both measure from it. LeadInProximityError needs a finished pierce point. The lead-in and
 * lead-out builders share one override, kept in program state, that replaces the profile's
 * orientation sign while it is enabled.
 */
#include "common/component/lead_geometry.h"

#include <cmath>

#include "common/component/lead_records.h"
#include "common/component/lead_settings.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/point_math.h"
#include "common/profile/profile.h"
#include "common/profile/profile_messages.h"
#include "common/profile/profile_pick.h"
#include "common/program/program_state.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

namespace {

// While enabled, value stands in for the orientation sign of the profile, for lead-ins and
// lead-outs alike.
struct Override {
  bool enabled = false;
  int value = 0;
};

Override& SideOverride() { return ProgramMember<Override>(); }

Point Rotate(const Point& v, double angle) {
  double c = std::cos(angle);
  double s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

Point Turn90(const Point& v) { return {-v.y, v.x}; }

int LeadInOrientation(const Element* profile) {
  if (SideOverride().enabled) return SideOverride().value;
  if ((profile->profile.flags & kProfileOpen) != 0) return 1;
  return SignOf(profile->profile.area);
}

int LeadOutOrientation(const Element* profile) {
  if (SideOverride().enabled) return SideOverride().value;
  return SignOf(profile->profile.area);
}

// Gives the unit direction in which the element runs through p. On a circle it is the radius to p
// turned by 90 degrees and flipped by direction: centre (0, 0), p (2, 0) and direction 1 give (0,
// 1). At the centre there is no radius to scale, so (1, 0) is returned in place of a division by
// zero.
Point Travel(const Element* element, const Point& p) {
  const Element* base = element->pfElem.base;
  int dir = element->pfElem.direction;
  if (base->kind == kLineKind) return {dir * base->line.cos, dir * base->line.sin};
  if (base->kind == kCircleKind) {
    Point r = p - base->circle.centre;
    double len = std::hypot(r.x, r.y);
    if (len == 0.0) return {1.0, 0.0};
    return Turn90(r * (1.0 / len)) * dir;
  }
  return {1.0, 0.0};
}

// The unit vector along which a straight lead leaves the point.
Point LeadVector(const Element* element, const Point& p, int o, int s, int k, double angle, bool extension,
                 bool leadOut) {
  Point t = Travel(element, p);
  Point tr{t.y, -t.x};  // t turned by -90 degrees
  if (!extension) {
    // At angle 0 the lead stands square to the element, and k * angle tilts it, the other way
    // round for a lead-out. With t (1, 0) and o, s and k all 1, a lead-in leaves along (0, -1) at
    // 0 degrees and along t at 90 degrees.
    Point n = tr * (o * s);
    return Rotate(n, leadOut ? -k * angle : k * angle);
  }
  // An extension measures its angle from the direction of travel instead, so at angle 0 the lead
  // lies on the tangent.
  if (!leadOut) return Rotate(t, -k * angle) * (k * s * o);
  return Rotate(t, k * angle) * (-k * s * o);
}

// The point matters only on circles. IsLeadCornerAllowed passes the shared corner point for both
// neighbours, so the second one is measured where it starts.
double TravelAngle(const Element* element, const Point& at) {
  const Element* base = element->pfElem.base;
  if (base->kind == kLineKind) {
    return Atan2Positive(element->pfElem.direction * base->line.cos, element->pfElem.direction * base->line.sin);
  }
  if (base->kind == kCircleKind) {
    return NormaliseAngle(DirectionAngle(base->circle.centre, at) + element->pfElem.direction * PI / 2.0);
  }
  return 0.0;
}

// The point of the profile nearest to p among its elements within `tol`
// of p (p itself when there is none).
Point NearestProfilePoint(const Element* profile, const Point& p, double tol) {
  Point nearest = p;
  double best = -1.0;
  for (const Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) {
    if (pe->pfElem.base == nullptr || pe->pfElem.base->kind == kPointKind) continue;
    // The projection below gets only the base line or circle, without the element's ends, so parts
    // of the base beyond them have to be ruled out first.
    if (!pick::OnElementSpan(profile, pe, p, tol)) continue;
    Point on = p;
    if (ProjectPointOnElement(pe->pfElem.base, on, -1.0) == 0) continue;
    const double distance = PointDistance(p, on);
    if (best < 0.0 || distance < best) {
      best = distance;
      nearest = on;
    }
  }
  return nearest;
}

bool SamePoint(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) < kCoincidenceTolerance && std::fabs(a.y - b.y) < kCoincidenceTolerance;
}

// A profile element that runs all the way round its circle.
bool IsWholeCircle(const Element* profile, const Element* element) {
  return element->pfElem.base->kind == kCircleKind &&
         SamePoint(ElementStartPoint(profile, element), element->pfElem.destination);
}

}  // namespace

// The setting lasts until the next call. It has to be switched off again after the open piece is
// led, or leads on other profiles take the same value.
void SetLeadSideOverride(bool enabled, int value) {
  SideOverride().enabled = enabled;
  SideOverride().value = value;
}

// Entry, side, angle and length must be filled in before the call. Without extensionAllowed the
// extension bit is ignored and the angle counts from the perpendicular.
int LeadInLinePoint(const Element* element, const Element* profile, LeadInRecord& leadIn, int extensionAllowed,
                    int sign) {
  bool extension = extensionAllowed != 0 && (leadIn.type & kLeadInExtensionBit) != 0;
  Point u = LeadVector(element, leadIn.entry, LeadInOrientation(profile), sign, leadIn.side, leadIn.angle,
                       extension, false);
  leadIn.pierce = leadIn.entry + u * leadIn.length;
  return 1;
}

// The lead-out record holds no side of its own, so the side of its lead-in is used.
int LeadOutLinePoint(const Element* element, const Element* profile, const LeadInRecord& leadIn,
                     LeadOutRecord& leadOut, int extensionAllowed, int sign) {
  bool extension = extensionAllowed != 0 && leadOut.extension != 0;
  Point u = LeadVector(element, leadOut.exit, LeadOutOrientation(profile), sign, leadIn.side, leadOut.angle,
                       extension, true);
  leadOut.end = leadOut.exit + u * leadOut.length;
  return 1;
}

int LeadInArcPoints(const Element* element, const Element* profile, LeadInRecord& leadIn, int extensionAllowed,
                    int sign, bool halfCircle) {
  // The extension bit is cleared for this one call, so that the helper point is measured from the
  // perpendicular, and then put back because the record has to keep it.
  std::uint16_t saved = leadIn.type;
  leadIn.type = static_cast<std::uint16_t>(leadIn.type & ~kLeadInExtensionBit);
  LeadInLinePoint(element, profile, leadIn, extensionAllowed, sign);
  leadIn.type = saved;
  Point p = leadIn.entry;
  Point q = leadIn.pierce;
  if (!halfCircle) {
    // The helper point becomes the centre of a quarter circle whose radius is the length. Entry
    // (0, 0), helper point (0, -5) and side 1 give the pierce point (5, -5).
    leadIn.arcCentre = q;
    leadIn.pierce = q + Turn90(p - q) * -leadIn.side;
  } else {
    // For the half circle the length is the diameter: the helper point stays the pierce point and
    // the centre lies midway.
    leadIn.arcCentre = {(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
    leadIn.pierce = q;
  }
  return 1;
}

int LeadOutArcPoints(const Element* element, const Element* profile, const LeadInRecord& leadIn,
                     LeadOutRecord& leadOut, int extensionAllowed, int sign, bool halfCircle) {
  std::uint8_t saved = leadOut.extension;
  leadOut.extension = 0;
  LeadOutLinePoint(element, profile, leadIn, leadOut, extensionAllowed, sign);
  leadOut.extension = saved;
  Point p = leadOut.exit;
  Point q = leadOut.end;
  if (!halfCircle) {
    leadOut.arcCentre = q;
    // The sign of side is opposite to that in LeadInArcPoints, so the arc bends to the other hand:
    // exit (0, 0), helper point (0, -5) and side 1 end at (-5, -5).
    leadOut.end = q + Turn90(p - q) * leadIn.side;
  } else {
    leadOut.arcCentre = {(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
    leadOut.end = q;
  }
  return 1;
}

int LeadInProximityError(const Element* profile, const LeadInRecord& leadIn) {
  const LeadSettings& settings = GetLeadSettings();
  if (settings.proximityCheck == 0) return 0;
  Point probe = leadIn.pierce;
  if (pick::SnapToProfileElement(profile, probe, settings.proximityDistance) == nullptr) return 0;
  // Every kind of lead-in puts its pierce point at the entry point plus its
  // length times a fixed direction, so a longer one moves the pierce point
  // along (pierce - entry). It is too short when that takes it away from
  // the nearest part of the profile, and too long when it takes it nearer.
  // The proximity distance itself is refused too, and there the same test
  // holds: a pierce point exactly that far from its own edge goes clear of
  // it with a longer lead-in.
  const Point away = leadIn.pierce - NearestProfilePoint(profile, leadIn.pierce, settings.proximityDistance);
  const Point growth = leadIn.pierce - leadIn.entry;
  // Across a small hole, entry (0, 0), pierce point (0, -8) and nearest point (0, -10) give growth
  // (0, -8), away (0, 2) and a product of -16: too long. A product of 0, as when no nearest point
  // was found, counts as too short.
  return growth.x * away.x + growth.y * away.y < 0.0 ? kErrLeadInTooLong : kErrLeadInTooShort;
}

bool IsLeadCornerAllowed(const Element* corner, const Element* profile, int expectedTurn) {
  const Point& at = corner->pfElem.destination;
  const Element* next = corner->next != nullptr ? corner->next : profile->profile.first;
  double a1 = TravelAngle(corner, at);
  double a2 = TravelAngle(next, at);
  int sign = SignOf(profile->profile.area);
  // The turn is measured in the sense of the profile's area, or as +1 when the area is 0. Headings
  // 0 and PI / 2 with sign 1 give PI / 2, which passes for an expected turn of 1 and fails for -1.
  double turn = NormaliseAngle(SweepAngle(a1, a2, sign == 0 ? 1 : sign));
  if (std::fabs(turn - PI) < kCoincidenceTolerance) return true;
  if (expectedTurn == 1) return turn < PI;
  return turn >= PI;
}

Element* FindLeadElement(DesignDatabase& design, const Element* profile, Point& point, int& cornerFlag,
                         int direction, bool cornerCheck, int expectedTurn, double tolerance) {
  int o = SignOf(profile->profile.area);
  Element* element = pick::SnapToProfileElement(profile, point, tolerance);
  if (element == nullptr) {
    ShowStatusError(design, kErrorNoProfile);
    return nullptr;
  }
  Element* corner = pick::FindProfileCorner(profile, point, tolerance);
  if (corner == nullptr) {
    cornerFlag = 0;
    return element;
  }
  cornerFlag = 1;
  // The point moves onto the corner before the test, so a refusal returns null with point and
  // cornerFlag already changed.
  point = corner->pfElem.destination;
  if (cornerCheck && !IsLeadCornerAllowed(corner, profile, expectedTurn)) {
    ShowStatusError(design, kErrIllegalLeadIn);
    return nullptr;
  }
  // Two elements meet at the corner. A positive product takes the one that starts there, wrapping
  // from the last element to the first; otherwise the one that ends there is taken.
  if (o * direction > 0) return corner->next != nullptr ? corner->next : profile->profile.first;
  return corner;
}

Element* ApplyLeadOutOverrun(DesignDatabase& design, const LeadInRecord& leadIn, LeadOutRecord& leadOut,
                             Element* entryElement, const Element* profile, int role, int& landing) {
  const ProfileData& p = profile->profile;
  double v = leadOut.overrun;
  // Without an overrun the exit is the entry point, except on an open major piece, where it is the
  // end of the last element. Only that case writes landing; otherwise the caller's value stays.
  if (v == 0.0) {
    leadOut.exit = leadIn.entry;
    leadOut.end = leadIn.entry;
    if (role == kRoleOpenMajorPiece && p.last != nullptr) {
      leadOut.exit = p.last->pfElem.destination;
      leadOut.end = p.last->pfElem.destination;
      landing = 1;
    }
    return nullptr;
  }
  landing = 0;
  // An overrun may reach at most half the perimeter. With a perimeter of 100, an overrun of 70 is
  // reported, cut to 50, written back to the record and then walked.
  double half = std::fabs(p.perimeter) / 2.0;
  if (std::fabs(v) > half) {
    ShowStatusError(design, v > 0 ? kErrOverrunTooBig : kErrOverrunTooSmall);
    v = v > 0 ? half : -half;
    leadOut.overrun = v;
  }
  // Turns the sign of the overrun into a direction along the element list. With side -1, a
  // positive area and role 1, w is 1 and a positive overrun runs forward; side 1 sends it
  // backward.
  int w = -(leadIn.side * SignOf(p.area) * role);
  bool forward = SignOf(v) * w == 1;
  double remaining = std::fabs(v);
  Point at = leadIn.entry;
  Element* element = entryElement;
  // The guard ends the walk even when elements have no length, as those take nothing off
  // remaining.
  for (int guard = 0; element != nullptr && guard < 4 * p.count + 4; ++guard) {
    const Element* base = element->pfElem.base;
    Point target = forward ? element->pfElem.destination : ElementStartPoint(profile, element);
    double distance = 0.0;
    double sweep = 0.0;
    int turn = 0;
    if (base->kind == kLineKind) {
      double t0 = at.x * base->line.cos + at.y * base->line.sin;
      double t1 = target.x * base->line.cos + target.y * base->line.sin;
      distance = std::fabs(t1 - t0);
    } else if (base->kind == kCircleKind) {
      turn = forward ? element->pfElem.direction : -element->pfElem.direction;
      double a0 = DirectionAngle(base->circle.centre, at);
      double a1 = DirectionAngle(base->circle.centre, target);
      sweep = SweepAngle(a0, a1, turn);
      // A whole circle entered at its own start and end point: the way to
      // its end is the whole turn, not nothing.
      if (sweep < kAngleTolerance && IsWholeCircle(profile, element) && SamePoint(at, target)) sweep = TWO_PI;
      distance = sweep * base->circle.radius;
    }
    // An overrun that ends at the element's end, within the tolerance, is put exactly there and
    // flagged in landing. Testing this first keeps a rounding remainder from spilling onto the
    // neighbour; the element just walked is returned.
    if (std::fabs(remaining - distance) <= kRoundingTolerance) {
      at = target;
      landing = 1;
      break;
    }
    if (remaining > distance) {
      remaining -= distance;
      at = target;
      if (forward) {
        element = element->next != nullptr ? element->next : p.first;
      } else {
        element = element->prev != nullptr ? element->prev : p.last;
      }
      continue;
    }
    if (base->kind == kLineKind) {
      Point dir = target - at;
      double len = std::hypot(dir.x, dir.y);
      if (len > 0.0) at = at + dir * (remaining / len);
    } else if (base->kind == kCircleKind) {
      Point r{};
      // Arc length over radius gives the angle: 5 left on a radius of 10 turns by 0.5 radians, in
      // the sense of turn.
      RotatePointAbout(at, r, base->circle.centre, turn * remaining / base->circle.radius);
      at = r;
    }
    break;
  }
  leadOut.exit = at;
  leadOut.end = at;
  return element;
}

}  // namespace korv
