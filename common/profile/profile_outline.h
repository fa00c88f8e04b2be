// A closed profile as the polygon it cuts (arcs in short chords), and the
// side of it a point lies on: whether one profile lies within another.
#pragma once

#include <vector>

#include "common/model/design_database.h"

namespace korv {

// The corners of the profile in cutting order, an arc walked in chords of
// at most five degrees in its own direction.
std::vector<Point> ProfileOutline(const Element* profile);

// Whether the point lies inside the polygon (crossings of a ray to the
// right, so a polygon that runs round twice counts its inside twice).
bool InsideOutline(const std::vector<Point>& polygon, const Point& p);

// The complete closed profiles of the design, other than the closed
// profile `outer`, whose every corner lies inside it.
std::vector<const Element*> ClosedProfilesWithin(const DesignDatabase& design, const Element* outer);

}  // namespace korv
