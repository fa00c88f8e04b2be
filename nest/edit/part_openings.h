#pragma once
// The openings of placed parts: the closed minor profiles of a part's
// component (each component member's, for a group), the holes and windows
// whose slugs drop out of the plate once they are cut. A part placed in one
// must keep the clearance from its edge and be cut before it; a part lying
// inside another's outline but in none of its openings lies on its
// material.
#include <functional>
#include <vector>

#include "common/model/element.h"
#include "nest/edit/part_outline.h"

namespace korv {

struct PartOpening {
  Outline edge;
  Outline leads;  // the opening's own lead-in and lead-out
};

// One component of a placed part at its place.
struct PartSolid {
  Outline outline;      // its major profile
  bool closed = false;  // the major profile is closed: the outline bounds material
  std::vector<PartOpening> openings;
};

// Calls `visit` for every placed component a placed part is made of, with
// the point its geometry is taken at: a component instance itself, a group
// member by member (a member group in turn by its members), each brought up
// to date with its definition first.
void VisitPlacedComponents(Element* instance, const Point& at,
                           const std::function<void(Element* component, const Point& here)>& visit);

// The box a placed part covers on the plate, brought up to date.
OutlineBox PlacedExtents(Element* instance);

// The solids of a placed part.
std::vector<PartSolid> SolidsOf(Element* instance);

// A point of the outline further than the coincidence tolerance from every
// edge of the solid (the middle of one of its pieces); false when there is
// none, as for an outline lying along the solid's edges.
bool PointOffEdges(const Outline& outline, const PartSolid& solid, Point& point);

// The opening of the solid that holds the point, or none.
const PartOpening* OpeningHolding(const PartSolid& solid, const Point& p);

// Whether a part lies in an opening of the host: a point of one of its
// outlines (a piece's start or middle) lies inside one of the host's
// openings. A part that crosses the
// opening's edge lies in it too: its slug would carry the part away.
bool LiesInOpeningOf(const std::vector<PartSolid>& part, const std::vector<PartSolid>& host);

}  // namespace korv
