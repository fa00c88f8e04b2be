/*
 * Reflects placed instances and component definitions by negating x and adapting whatever depends
 * on orientation: angles, lead sides, arc directions and the sign of the area. MirrorInstance
 * changes only the instance record, while MirrorComponentDefinition changes the shared geometry
 * that its instances refer to. The latter passes down through sets and profiles to holes and
 * profile elements, and boxes are recomputed on the way back up.
 */
#include "common/instances/mirror.h"

#include "common/instances/extents.h"
#include "common/instances/refresh.h"
#include "common/model/tolerances.h"

namespace korv {

namespace {

void NegateX(Point& p) { p.x = -p.x; }

std::int8_t Negated(std::int8_t v) { return static_cast<std::int8_t>(-v); }

}  // namespace

void MirrorInstance(Element* element) {
  if (element == nullptr || element->kind != kNestElemKind) return;
  NestElemData& n = element->nestElem;
  n.mirror = Negated(n.mirror);
  // Reflection about the y axis turns a direction of 30 degrees into 150. The instance's position
  // is not touched; a caller mirroring a whole group negates it separately.
  n.angle = PI - n.angle;
  if (n.definition != nullptr && n.definition->kind != kGroupKind && n.leadFlag != 0) {
    ForEachLeadPoint(n.leadIn, n.leadOut, NegateX);
    n.leadIn.side = Negated(n.leadIn.side);
  }
}

void MirrorComponentDefinition(Element* instance) {
  Element* component = instance->nestElem.definition;
  if (component == nullptr || component->kind != kComponentKind) return;
  ComponentData& c = component->cmp;
  // Angle and mirror byte must change together with the geometry, because the refresh compares
  // them with the instance to work out the turn that is still needed.
  c.angle = PI - c.angle;
  c.mirror = Negated(c.mirror);
  for (Element* ce = c.first; ce != nullptr; ce = ce->next) {
    Element* target = ce->cmpElem.target;
    if (ce->cmpElem.role == kRoleHoleSet && target != nullptr && target->kind == kSetKind) {
      MirrorHoleSetX(target);
    } else if (target != nullptr && target->kind == kProfileKind) {
      MirrorProfileX(target);
      ForEachLeadPoint(ce->cmpElem.leadIn, ce->cmpElem.leadOut, NegateX);
      ce->cmpElem.leadIn.side = Negated(ce->cmpElem.leadIn.side);
    }
    if (ce == c.last) break;
  }
  UpdateComponentExtents(component);
}

void MirrorProfileX(Element* profile) {
  ProfileData& p = profile->profile;
  NegateX(p.startPoint);
  for (Element* e = p.first; e != nullptr; e = e->next) {
    MirrorProfileElementX(e);
    if (e == p.last) break;
  }
  UpdateProfileExtents(profile);
  // Reflection reverses the sense in which the contour runs, so the signed area changes sign.
  p.area = -p.area;
}

void MirrorProfileElementX(Element* element) {
  NegateX(element->pfElem.destination);
  Element* base = element->pfElem.base;
  if (base == nullptr) return;
  switch (base->kind) {
    case kPointKind:
      NegateX(base->point.position);
      break;
    case kLineKind:
      NegateX(base->line.start);
      NegateX(base->line.end);
      base->line.d = -base->line.d;
      // A direction (0.6, 0.8) becomes (-0.6, 0.8), so the sine stays as it is.
      base->line.cos = -base->line.cos;
      break;
    case kCircleKind:
      NegateX(base->circle.centre);
      NegateX(base->circle.start);
      NegateX(base->circle.end);
      // A counter-clockwise arc becomes clockwise. UpdateProfileExtents takes the sign for
      // GrowBoxByArc from this field, so a stale direction would box the wrong side of the circle.
      element->pfElem.direction = Negated(element->pfElem.direction);
      break;
    default:
      break;
  }
}

void MirrorHoleSetX(Element* set) {
  for (Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    MirrorHoleX(hole);
    if (hole == set->set.last) break;
  }
  UpdateSetExtents(set);
}

void MirrorHoleX(Element* hole) {
  NegateX(hole->setElem.position);
  // Hole angles are in degrees, unlike the radians of components and instances: 30 becomes 150.
  hole->setElem.angle = 180.0 - hole->setElem.angle;
}

}  // namespace korv
