// Point-in-profile look-ups used by the profile, lead and corner commands:
// which profile, which of its elements, which corner lies under a point.
//
// Kept in their own namespace: the picking layer of the drawing frame has
// its own, screen-aware versions of these searches.
#pragma once

#include "common/model/design_database.h"

namespace korv::pick {

// 1 when `point` lies on the profile element's span within `tol`.
int OnElementSpan(const Element* profile, const Element* element, const Point& point, double tol);

// The last visible profile of the element list that has an element under
// the point; `skip` is never returned.
Element* FindProfileAtPoint(DesignDatabase& design, const Point& point, double tol,
                            const Element* skip = nullptr);
// The last visible point, line or circle under the point.
Element* FindElementAtPoint(DesignDatabase& design, const Point& point, double tol);
// The last visible text whose box holds the point, widened by `tol`.
Element* FindTextAtPoint(DesignDatabase& design, const Point& point, double tol);
// The profile element under the point; the point is moved onto it.
Element* SnapToProfileElement(const Element* profile, Point& point, double tol);
// The element that ends at a corner of the profile at the point: a joint
// between two of its elements (between the last and the first when the
// profile is closed). Null when the point is at no corner.
Element* FindProfileCorner(const Element* profile, const Point& point, double tol);
// The first line segment or arc of the active set, in active-set order, one
// of whose ends lies within `tol` of the point; `end` is 1 for its start, 2
// for its end, and the point moves onto that end.
Element* FindActiveElementAtPoint(DesignDatabase& design, Point& point, double tol, int& end);

}  // namespace korv::pick
