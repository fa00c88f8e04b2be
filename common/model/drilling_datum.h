#pragma once
// The point a component's holes are drilled from. A machine is zeroed on a
// corner of the plate, so the datum is the lower-left corner of the
// component's outline (its major profile): a hole on the plate's edge or a
// marking that sticks out of the outline widens the component's extents but
// does not move the datum. A datum the user picked is kept as an offset from
// the component's lower-left extent (the description's drilling datum) and
// stays where it was picked.
#include "common/model/element.h"
#include "common/model/point.h"

namespace korv {

// The lower-left corner of the box of the component's major profile (the
// profiles of its outline roles); the component's lower-left extent when
// it has none.
Point OutlineLowerLeft(const Element& component);

// The drilling datum in the component's coordinates: the outline's
// lower-left corner while the description holds no offset, else the
// component's lower-left extent plus the offset the user picked.
Point DrillingDatum(const Element& component);

}  // namespace korv
