/*
 * Collects the outlines and openings of a placed part and tells whether another part lies in one
 * of them. SolidsOf gathers the geometry through VisitPlacedComponents, which walks groups down to
 * their components, and the point tests then work on the collected outlines. A point within the
 * coincidence tolerance of an edge decides nothing, so touching an edge does not count as lying
 * inside.
 */
#include "nest/edit/part_openings.h"

#include "common/instances/refresh.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"

namespace korv {

namespace {

bool OffEdges(const Point& p, const PartSolid& solid) {
  auto clear = [&p](const Outline& outline) {
    for (const OutlinePiece& piece : outline) {
      if (DistanceToPiece(piece, p) <= kCoincidenceTolerance) return false;
    }
    return true;
  };
  if (!clear(solid.outline)) return false;
  for (const PartOpening& opening : solid.openings) {
    if (!clear(opening.edge)) return false;
  }
  return true;
}

}  // namespace

void VisitPlacedComponents(Element* instance, const Point& at,
                           const std::function<void(Element* component, const Point& here)>& visit) {
  if (!IsPlacedInstance(instance)) return;
  RefreshInstance(instance);
  // Positions add up down the groups: a group at (100,50) with a member at (10,5) puts the
  // member's geometry at (110,55).
  const Point here = at + instance->nestElem.position;
  Element* definition = instance->nestElem.definition;
  if (definition->kind == kComponentKind) {
    // The visitor should take what it needs at once, as refreshing a later instance can change a
    // definition they share.
    visit(instance, here);
    return;
  }
  for (Element* m = definition->group.first; m != nullptr; m = m->next) {
    if (m->kind == kNestElemKind) {
      VisitPlacedComponents(m, here, visit);
      // A member group held its own members at its orientation; the
      // group's own come back to the group's.
      RefreshInstance(instance);
    }
    if (m == definition->group.last) break;
  }
}

OutlineBox PlacedExtents(Element* instance) {
  RefreshInstance(instance);
  const NestElemData& n = instance->nestElem;
  OutlineBox box;
  box.Widen(n.position + n.lowerLeftOffset);
  box.Widen(n.position + n.upperRightOffset);
  return box;
}

std::vector<PartSolid> SolidsOf(Element* instance) {
  std::vector<PartSolid> solids;
  VisitPlacedComponents(instance, Point{0, 0}, [&solids](Element* placed, const Point& here) {
    PartSolid solid;
    const Element* major = MajorProfileOf(placed->nestElem.definition);
    AppendProfileOutline(major, here, solid.outline);
    solid.closed = IsClosedProfile(major);
    for (const Element* e = placed->nestElem.definition->cmp.first; e != nullptr; e = e->next) {
      // An open minor profile encloses nothing and is not an opening.
      if (e->kind != kComponentElemKind || e->cmpElem.role != kRoleMinor || !IsClosedProfile(e->cmpElem.target)) continue;
      PartOpening opening;
      AppendProfileOutline(e->cmpElem.target, here, opening.edge);
      AppendLeadRecordsOutline(e->cmpElem.leadIn, e->cmpElem.leadOut, here, opening.leads);
      if (!opening.edge.empty()) solid.openings.push_back(std::move(opening));
    }
    solids.push_back(std::move(solid));
  });
  return solids;
}

bool PointOffEdges(const Outline& outline, const PartSolid& solid, Point& point) {
  for (const OutlinePiece& piece : outline) {
    // Middles are tested because the ends of a piece may sit on a shared corner while the rest
    // lies clear. Without a hit `point` keeps its old value.
    const Point middle = MiddleOf(piece);
    if (OffEdges(middle, solid)) {
      point = middle;
      return true;
    }
  }
  return false;
}

const PartOpening* OpeningHolding(const PartSolid& solid, const Point& p) {
  for (const PartOpening& opening : solid.openings) {
    // The pointer leads into `solid`, so it holds only while that solid lives and its openings are
    // unchanged.
    if (OutlineHolds(opening.edge, p)) return &opening;
  }
  return nullptr;
}

bool LiesInOpeningOf(const std::vector<PartSolid>& part, const std::vector<PartSolid>& host) {
  for (const PartSolid& h : host) {
    if (h.openings.empty()) continue;
    for (const PartSolid& p : part) {
      for (const OutlinePiece& piece : p.outline) {
        for (const Point& at : {piece.a, MiddleOf(piece)}) {
          // One point clear of the edges and inside an opening is enough to settle it.
          if (OffEdges(at, h) && OpeningHolding(h, at) != nullptr) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace korv
