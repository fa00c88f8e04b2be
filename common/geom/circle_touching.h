// A circle of a given radius touching two circles, chosen by where the user
// pointed: of every solution (each circle touched from outside or from
// inside) the one whose touch points lie nearest the two guesses, and whose
// centre lies nearest the side point too when one is given. The guesses are
// places near the wanted touch points, not side selectors, so the choice
// does not depend on how the two circles lie to each other or to the axes.
#pragma once

#include <cstdint>

#include "common/model/element.h"

namespace korv {

struct DesignDatabase;

// Fills the centre, the start (the touch point on c1) and the end (on c2)
// of `out`, whose radius the caller has set. Either circle may be a point
// circle. 1 when solved, 0 when there is no solution.
std::int16_t CircleTouchingTwoCircles(const CircleData& c1, const CircleData& c2, const Point& guess1,
                                      const Point& guess2, const Point* side, CircleData& out);

// Element layer. Without a side point, `status` (may be null) is set to 1
// and nothing is made when the radius is large enough for a circle that
// encloses both (the caller then asks for a side point), else to 0.
Element* CreateCircleTouchingTwoCircles(DesignDatabase& design, const CircleData& c1, const CircleData& c2,
                                        const Point& guess1, const Point& guess2, const Point* side, double radius,
                                        std::int32_t* status, std::uint8_t arc);

}  // namespace korv
