// One profile of a placed part: the pierce, the lead-in, the walk along the
// profile's elements in the cutting direction, the overrun and the lead-out.
//
// The walk keeps its own point in the part's coordinates; the moves add the
// instance position, and the post's current point stays in plate
// coordinates. A profile entered exactly at a corner starts on the element
// that leaves the corner in the cutting direction and ends on the one that
// arrives there, so no element is ever written as a move of no length (a
// zero-length arc would cut a whole circle on the controls).
#include <cmath>

#include "common/geom/numeric.h"
#include "common/model/element.h"
#include "common/model/lead_types.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "common/profile/profile_pick.h"
#include "nest/postproc/nest_entities.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv {

namespace {

constexpr int kNoStartElementString = 50560;

bool Same(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) < kCoincidenceTolerance && std::fabs(a.y - b.y) < kCoincidenceTolerance;
}


Element* Following(const Element* profile, Element* e) { return e->next != nullptr ? e->next : profile->profile.first; }
Element* Preceding(const Element* profile, Element* e) { return e->prev != nullptr ? e->prev : profile->profile.last; }

// Where the walk in direction d leaves (`arrive` false) or reaches
// (`arrive` true) the point on the profile; null when the point is not on
// it.
Element* ElementAt(const Element* profile, const Point& point, int d, bool arrive) {
  if (Element* corner = pick::FindProfileCorner(profile, point, kCoincidenceTolerance)) {
    Element* after = Following(profile, corner);
    return (d > 0) != arrive ? after : corner;
  }
  Point on = point;
  return pick::SnapToProfileElement(profile, on, kCoincidenceTolerance);
}

// The element's end in the walking direction.
Point WalkEnd(const Element* profile, const Element* e, int d) {
  return d > 0 ? e->pfElem.destination : ElementStartPoint(profile, e);
}

bool IsArc(const Element* e) { return e->pfElem.base != nullptr && e->pfElem.base->kind == kCircleKind; }

}  // namespace

void NestPostProcessor::CutProfile(Element* element, double x, double y, const LeadInRecord* leadIn,
                                   const LeadOutRecord* leadOut, int first) {
  const ComponentElemData& ce = element->cmpElem;
  const LeadInRecord& L = leadIn != nullptr ? *leadIn : ce.leadIn;
  const LeadOutRecord& O = leadOut != nullptr ? *leadOut : ce.leadOut;
  Element* profile = ce.target;
  if (profile == nullptr || profile->profile.first == nullptr) return;
  const ProfileData& pd = profile->profile;
  const Point at{x, y};
  const int role = ce.role;
  const int leadKind = L.type & 0xFF;
  const bool hasLead = IsLeadInType(leadKind);
  const bool hold = settings.heightControlFreeze != 0 && plasmaProcess != 0 && plasmaByMaterial &&
                    !(O.type == kLeadOutNone && O.overrun == 0);

  // The pierce.
  const Point entry = hasLead ? L.entry : pd.startPoint;
  const Point pierce = (hasLead ? L.pierce : pd.startPoint) + at;
  MoveTo(pierce.x, pierce.y);

  // The loop's repeat point.
  if (first != 0 && tool.loopOpen == 0 && tool.loopClosed == 0 && firstCuttable_ != nullptr) {
    const Point reference = LoopReferencePoint(firstCuttable_);
    loopOffset = pierce - reference;
  }
  if (first != 0 && options.loopCheck == 0) GuardedBeginLoop();

  // The operation.
  int k = L.side;
  if (role == kRoleOpenMajorPiece) k *= ce.sense;
  if (role == kRoleLineMarked) {
    if (options.freezeHeightWhileMarking == 0) GuardedReleaseHeight();
    BeginLineMarking();
  } else {
    const bool openMinor = settings.lowPowerPierceOpenMinors != 0 && role == kRoleMinor && pd.flags == 3;
    if ((L.type & kLeadInLowPowerPierce) != 0 || openMinor) GuardedLowPowerPierce();
    if ((L.type & kLeadInLowPowerCut) != 0) GuardedLowPowerCut();
    BeginCut(static_cast<signed char>(k));
  }

  // The loop check's start at the first profile.
  if (first != 0 && options.loopCheck == 1) {
    GuardedBeginLoop();
    tool.loopKerfSide = L.side;
  }

  // The lead-in.
  if (leadKind == kLeadInLine) {
    MoveBy(L.entry.x - L.pierce.x, L.entry.y - L.pierce.y);
  } else if (leadKind == kLeadInArc || leadKind == kLeadInA180) {
    ArcMoveBy(L.entry.x - L.pierce.x, L.entry.y - L.pierce.y, L.arcCentre.x - L.pierce.x,
              L.arcCentre.y - L.pierce.y, k);
  }
  Point walk = entry;

  // The direction. An open profile starts at the end it was led from and
  // runs forwards to the other: backwards it would wrap across its gap.
  const bool open = (pd.flags & kProfileOpen) != 0;
  int d = 1;
  if (hasLead && !open) {
    const int sign = role < 0 ? -1 : 1;
    d = -SignOf(pd.area) * sign * L.side;
    if (d == 0) d = 1;
  }

  // The elements where the walk starts and ends.
  Element* start = hasLead ? ElementAt(profile, entry, d, false) : pd.first;
  if (start == nullptr) {
    ui_->ShowStringMessage(kNoStartElementString);
    throw PostProcessAbort{};
  }
  Element* end = ElementAt(profile, O.exit, d, true);
  Point exit = O.exit;
  if (end == nullptr || !hasLead) {
    // No exit on the profile: the walk ends where it began.
    end = d > 0 ? Preceding(profile, start) : Following(profile, start);
    exit = WalkEnd(profile, end, d);
  }
  // A closed profile entered and left on one element goes round once more
  // to reach the exit; an open one runs once from end to end, whatever
  // element its two ends share (a single line holds both).
  int passesLeft = open ? 0 : (O.overrun > 0 ? 1 : (end == start ? 1 : 0));
  const bool single = pd.count == 1;
  if (single && O.overrun <= 0) passesLeft = 0;
  if (single) end = start;

  // The walk.
  Element* e = start;
  bool traversed = false;
  bool stopped = false;
  const int limit = 4 * pd.count + 8;
  for (int step = 0; step < limit; ++step) {
    const Point p = walk;
    Point q = single ? entry : WalkEnd(profile, e, d);
    bool holdWritten = false;
    bool partial = false;
    if (e == start && traversed && passesLeft == 0 && hold && O.overrun >= 0) {
      if (!stopped && !single) {
        q = entry;
        partial = true;
        stopped = true;
      } else {
        SetPlasmaHold(1);
        holdWritten = true;
      }
    }
    bool lastElement = false;
    if (!partial && e == end) {
      if (passesLeft == 0) {
        q = exit;
        lastElement = true;
      } else {
        --passesLeft;
      }
    }
    if (settings.heightControlFreeze != 0 && !holdWritten) SetPlasmaHold(e->pfElem.preCut != 0 ? 1 : 0);
    // A move of no length is left out, except the whole circle of a
    // one-element profile.
    const bool fullCircle = single && IsArc(e) && Same(p, q) && !lastElement;
    const bool wholeCircleLast = single && IsArc(e) && Same(p, q) && lastElement && step == 0;
    if (!Same(p, q) || fullCircle || wholeCircleLast) {
      if (IsArc(e)) {
        const Point centre = e->pfElem.base->circle.centre;
        const int direction = e->pfElem.direction * d;
        if (settings.arcSplitting != 0) {
          const double a0 = std::atan2(p.y - centre.y, p.x - centre.x);
          const double a1 = std::atan2(q.y - centre.y, q.x - centre.x);
          double sweep = std::fabs(SweepAngle(a0, a1, direction));
          if (sweep < kAngleTolerance) sweep = TWO_PI;
          // A half circle is a half circle whichever way up it lies: the
          // sweep comes from atan2 and the nine-digit 2π, so an exact half
          // turn lands a little either side of π.
          if (sweep >= PI - kAngleTolerance) {
            Point half;
            RotatePointAbout(p, half, centre, direction * sweep / 2);
            ArcMoveTo(half.x + x, half.y + y, centre.x + x, centre.y + y, direction);
          }
        }
        ArcMoveTo(q.x + x, q.y + y, centre.x + x, centre.y + y, direction);
      } else {
        MoveTo(q.x + x, q.y + y);
      }
    }
    walk = q;
    if (lastElement) break;
    if (partial) continue;
    Element* next = d > 0 ? Following(profile, e) : Preceding(profile, e);
    if (next == start) traversed = true;
    e = next;
  }

  // On to the exit when the walk stopped short of it.
  if (hasLead && pd.count > 1 && !Same(walk, exit)) {
    if (IsArc(e)) {
      const Point centre = e->pfElem.base->circle.centre;
      ArcMoveTo(exit.x + x, exit.y + y, centre.x + x, centre.y + y, e->pfElem.direction * d);
    } else {
      MoveTo(exit.x + x, exit.y + y);
    }
  }

  // The lead-out.
  if (role == kRoleMinor && hold && O.overrun <= 0) SetPlasmaHold(1);
  if (O.type == kLeadOutLine) {
    MoveBy(O.end.x - O.exit.x, O.end.y - O.exit.y);
  } else if (O.type == kLeadOutArc || O.type == kLeadOutA180) {
    ArcMoveBy(O.end.x - O.exit.x, O.end.y - O.exit.y, O.arcCentre.x - O.exit.x, O.arcCentre.y - O.exit.y, k);
  }
}

}  // namespace korv
