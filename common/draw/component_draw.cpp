/*
 * Draws a component by walking its member chain: hole sets go to DrawHoleSets, while other members
 * get their leads, direction arrow and profile in that order, and EraseUncutStretch then paints
 * over what an underrun leaves uncut. Pens are shared state: the lead and outline pens come from
 * CurrentPens(), and DrawComponent swaps the outline pen for one member at a time and puts it
 * back. Points are matched against elements in the component's own coordinates, and `offset` is
 * added only to what is drawn.
 */
#include "common/draw/component_draw.h"

#include <cmath>

#include "common/draw/draw_state.h"
#include "common/draw/hole_draw.h"
#include "common/draw/primitives.h"
#include "common/draw/profile_draw.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/design_database.h"
#include "common/model/drilling_datum.h"
#include "common/model/element.h"
#include "common/model/lead_types.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

// The profile element whose span holds the point, or null.
const Element* ElementUnder(const Element* profile, const Point& point) {
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    if (ElementSpanTest(point, e, profile, kCoincidenceTolerance) != 0) return e;
    if (e == profile->profile.last) break;
  }
  return nullptr;
}

// Treats the chain as a ring: the element before the first is the last.
const Element* PreviousInChain(const Element* profile, const Element* e) {
  return e == profile->profile.first || e->prev == nullptr ? profile->profile.last : e->prev;
}

const Element* NextInChain(const Element* profile, const Element* e) {
  return e == profile->profile.last || e->next == nullptr ? profile->profile.first : e->next;
}

}  // namespace

void DrawShiftedShape(HDC dc, const LeadInRecord& leadIn, const Point& offset) {
  if (dc == nullptr || !Switches().leadDisplay) return;
  const Point p = leadIn.pierce + offset;
  const Point e = leadIn.entry + offset;
  SelectObject(dc, CurrentPens().leadPen);
  if ((leadIn.type & kLeadLowPowerPierce) != 0) {
    // A pierce 8 units from the entry gets a circle of radius 2; when the two coincide the radius
    // is 1. This comes before the length test, so a lead-in without length still shows its pierce.
    double r = PointDistance(p, e) / 4.0;
    if (r < kCoincidenceTolerance) r = 1.0;
    DrawCircleWorld(dc, p, r);
  }
  if (!(leadIn.length > 0.0)) return;
  const int type = leadIn.type & 0xFF;
  if (type == kLeadInLine) {
    DrawLineWorld(dc, p, e);
  } else if (type == kLeadInArc || type == kLeadInA180) {
    const Point centre = leadIn.arcCentre + offset;
    // kLeadInArc takes its length as the radius, kLeadInA180 as the diameter: a length of 10 gives
    // 10 or 5.
    const double radius = type == kLeadInArc ? leadIn.length : leadIn.length / 2.0;
    if (leadIn.side == -1) {
      DrawArcWorld(dc, centre, e, p, radius);
    } else {
      DrawArcWorld(dc, centre, p, e, radius);
    }
  }
}

void DrawShiftedShapeWithPen(HDC dc, const LeadInRecord& leadIn, const LeadOutRecord& leadOut, const Point& offset) {
  if (dc == nullptr || !Switches().leadDisplay || !(leadOut.length > 0.0)) return;
  const Point x = leadOut.exit + offset;
  const Point z = leadOut.end + offset;
  SelectObject(dc, CurrentPens().leadPen);
  if (leadOut.type == kLeadOutLine) {
    DrawLineWorld(dc, x, z);
  } else if (leadOut.type == kLeadOutArc || leadOut.type == kLeadOutA180) {
    const Point centre = leadOut.arcCentre + offset;
    const double radius = leadOut.type == kLeadOutArc ? leadOut.length : leadOut.length / 2.0;
    // The side comes from the lead-in record; -1 swaps the ends so that the arc turns the other
    // way.
    if (leadIn.side == -1) {
      DrawArcWorld(dc, centre, z, x, radius);
    } else {
      DrawArcWorld(dc, centre, x, z, radius);
    }
  }
}

void DrawDirectionArrow(HDC dc, const Element* profile, const LeadInRecord& leadIn, const Point& offset, HPEN pen) {
  if (dc == nullptr || profile == nullptr) return;
  const ProfileData& p = profile->profile;
  if ((p.flags & (kProfileComplete | kProfileOpen)) != (kProfileComplete | kProfileOpen)) return;
  const Element* head = p.first;
  if (head == nullptr || head == p.last || head->next == nullptr) return;
  // The first element only sets the start point, so the lead-in must enter where it ends, and the
  // direction is read from the element after it.
  if (!(head->pfElem.destination == leadIn.entry) || leadIn.side == 0) return;
  const Point e = leadIn.entry + offset;
  const Element* after = head->next;
  const Element* base = after->pfElem.base;
  if (base == nullptr) return;
  // n stands at right angles to the path at the entry: a line from (0,0) to (10,0) gives (0,10),
  // and an arc gives the radius outwards, or inwards for direction 1.
  Point n{};
  if (base->kind == kLineKind) {
    const Point end = after->pfElem.destination + offset;
    n = {-(end.y - e.y), end.x - e.x};
  } else if (base->kind == kCircleKind) {
    const Point centre = base->circle.centre + offset;
    n = {e.x - centre.x, e.y - centre.y};
    if (after->pfElem.direction == 1) n = {-n.x, -n.y};
  } else {
    return;
  }
  const double length = std::hypot(n.x, n.y);
  if (!(length > 0.0)) return;
  const DesignDatabase* design = Drawing().document;
  const double arrowSize = design != nullptr ? design->dimensionStyle.arrowSize : 0.0;
  const double arrowAngle = design != nullptr ? design->dimensionStyle.arrowAngle : 0.0;
  const double s = leadIn.side;
  // n is scaled to unit length, so the shaft measures twice arrowSize; side -1 turns it to the
  // other side of the path.
  const Point q{e.x + s * n.x / length * 2.0 * arrowSize, e.y + s * n.y / length * 2.0 * arrowSize};
  SelectObject(dc, pen != nullptr ? pen : CurrentPens().outlinePen);
  DrawLineWorld(dc, e, q);
  // The barbs are the outer half of the shaft turned about the tip, so each is arrowSize long.
  const Point m{e.x + (q.x - e.x) / 2.0, e.y + (q.y - e.y) / 2.0};
  const double half = DegreesToRadians(arrowAngle / 2.0);
  Point barb{};
  RotatePointAbout(m, barb, q, half);
  DrawLineWorld(dc, barb, q);
  RotatePointAbout(m, barb, q, -half);
  DrawLineWorld(dc, barb, q);
}

void EraseUncutStretch(HDC dc, const Element* member, const LeadInRecord& leadIn, const LeadOutRecord& leadOut,
                       int side, const Point& offset) {
  if (dc == nullptr || member == nullptr || member->kind != kComponentElemKind) return;
  if (!(leadOut.overrun < 0.0)) return;
  const Element* profile = member->cmpElem.target;
  if (profile == nullptr || profile->kind != kProfileKind || profile->profile.first == nullptr) return;
  const Element* entryElement = ElementUnder(profile, leadIn.entry);
  const Element* exitElement = ElementUnder(profile, leadOut.exit);
  if (entryElement == nullptr || exitElement == nullptr) return;
  // The product of three signs settles which way round leads from exit to entry: role, side and
  // area all positive give 1 and walk against the chain, while one negative sign walks with it.
  const int w = SignOf(member->cmpElem.role) * SignOf(side) * SignOf(profile->profile.area);
  const bool backwards = w == 1;

  HGDIOBJ previousPen = SelectObject(dc, Pens().ErasePen);
  Point current = leadOut.exit;
  const Element* e = exitElement;
  // A chain is walked at most once round.
  for (int guard = 0; guard <= profile->profile.count && e != nullptr; ++guard) {
    const bool last = e == entryElement;
    Point end{};
    if (last) {
      end = leadIn.entry;
    } else if (backwards) {
      // An element's start is the destination of the one before it, and that is where a backward
      // walk leaves it.
      end = PreviousInChain(profile, e)->pfElem.destination;
    } else {
      end = e->pfElem.destination;
    }
    const Element* base = e->pfElem.base;
    const bool zero = std::fabs(current.x - end.x) < kCoincidenceTolerance &&
                      std::fabs(current.y - end.y) < kCoincidenceTolerance;
    if (!zero && base != nullptr) {
      const Point a = current + offset;
      const Point b = end + offset;
      if (base->kind == kLineKind) {
        DrawLineWorld(dc, a, b);
      } else if (base->kind == kCircleKind) {
        const Point centre = base->circle.centre + offset;
        // Walking an arc backwards reverses its sense: direction 1 becomes -1 and the ends are
        // swapped, so the same arc is covered.
        const int sense = e->pfElem.direction * (backwards ? -1 : 1);
        if (sense == 1) {
          DrawArcWorld(dc, centre, a, b, base->circle.radius);
        } else {
          DrawArcWorld(dc, centre, b, a, base->circle.radius);
        }
      }
    }
    if (last) break;
    current = end;
    e = backwards ? PreviousInChain(profile, e) : NextInChain(profile, e);
  }
  SelectObject(dc, previousPen);
  // The erase pen may have crossed the lead-out where it meets the profile, so the lead-out is
  // drawn again.
  DrawShiftedShapeWithPen(dc, leadIn, leadOut, offset);
}

void DrawComponentMarker(HDC dc, const Point& point) {
  if (dc == nullptr) return;
  // Dividing by the view scale keeps the marker one size on screen: at scale 4, p is 0.25 and the
  // circle's radius 2.
  const double p = 1.0 / View().scale;
  const double x = point.x;
  const double y = point.y;
  DrawLineWorld(dc, {x - 7 * p, y}, {x + 8 * p, y});
  DrawLineWorld(dc, {x, y - 7 * p}, {x, y + 8 * p});
  DrawCircleWorld(dc, point, 8 * p);
  const double ticks[6][2] = {{5, -2}, {4, -4}, {2, -6}, {-7, 2}, {-6, 4}, {-5, 6}};
  for (const auto& t : ticks) DrawLineWorld(dc, point, {x + t[0] * p, y + t[1] * p});
}

void DrawComponent(HDC dc, Element* component, const Point& offset, bool firstMemberLeads,
                   const LeadInRecord* instanceLeadIn, bool secondary, std::int8_t sense, bool mirror,
                   bool highlight) {
  if (dc == nullptr || component == nullptr || component->cmp.first == nullptr) return;
  PenTriple& pens = CurrentPens();
  bool hasHoleSet = false;
  for (Element* m = component->cmp.first; m != nullptr; m = m->next) {
    ComponentElemData& data = m->cmpElem;
    Element* target = data.target;
    const int role = data.role;
    if (role == kRoleHoleSet) {
      DrawHoleSets(dc, target, offset);
      hasHoleSet = true;
    } else {
      const bool leads = role != kRoleMajorWithPreCut && !(m == component->cmp.first && !firstMemberLeads);
      bool leadsDrawn = false;
      if (leads) {
        // The drawing calls read the side from the record itself, so it is changed there for the
        // time of the calls and then put back; side 1 with sense -1 draws as -1.
        const std::int8_t savedSide = data.leadIn.side;
        if (role == kRoleOpenMajorPiece) data.leadIn.side = static_cast<std::int8_t>(data.leadIn.side * data.sense);
        if (!(highlight && role >= 1)) {
          DrawShiftedShape(dc, data.leadIn, offset);
          DrawShiftedShapeWithPen(dc, data.leadIn, data.leadOut, offset);
          if (component->cmp.offsetCopy == 0 && role != kRoleOpenMajorPiece) {
            DrawDirectionArrow(dc, target, data.leadIn, offset, nullptr);
          }
          leadsDrawn = true;
        }
        data.leadIn.side = savedSide;
      }
      const HPEN keptOutline = pens.outlinePen;
      // Low power shows only in place of the plain component pen, so another outline pen chosen
      // beforehand is kept here. For the two major roles below, an instance's lead-in, when given,
      // decides instead of the member's.
      if (pens.outlinePen == Pens().ComponentPen) {
        const bool useInstance = instanceLeadIn != nullptr && m->kind == kComponentElemKind &&
                                 (role == kRoleClosedMajor || role == kRoleOpenMajorPiece);
        const LeadInRecord& deciding = useInstance ? *instanceLeadIn : data.leadIn;
        if ((deciding.type & kLeadLowPowerCutting) != 0) pens.outlinePen = Pens().LowPowerPen;
      }
      if (highlight && role >= 1) pens.outlinePen = Pens().ElementPen;
      DrawProfile(dc, target, offset, secondary, sense, mirror, static_cast<std::int8_t>(role));
      pens.outlinePen = keptOutline;
      // Must follow DrawProfile, which would otherwise draw the erased stretch again; it is left
      // out together with the leads.
      if (leadsDrawn) EraseUncutStretch(dc, m, data.leadIn, data.leadOut, data.leadIn.side, offset);
    }
    if (m == component->cmp.last) break;
  }
  if (hasHoleSet && DrawingInDesignProgram() && component->cmp.description != nullptr) {
    DrawComponentMarker(dc, DrillingDatum(*component));
  }
}

}  // namespace korv
