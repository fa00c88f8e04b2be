// What every component must be, however it was made or read: an outline
// that encloses material has the area it encloses (never 0), and each
// lead-in starts outside its part for the outline and inside its hole for
// a closed inner profile.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "common/tests/support/profile_outline.h"

namespace korv::testing {

// The faults of the component, one line each; empty when it is sound.
inline std::string ComponentFaults(const Element* component) {
  std::string faults;
  const std::string name = component->name;
  auto fault = [&](const std::string& what) { faults += name + ": " + what + "\n"; };
  bool outlined = false;
  for (const Element* e = component->cmp.first; e != nullptr; e = e->next) {
    const ComponentElemData& c = e->cmpElem;
    const Element* profile = c.target;
    const bool outline = c.role == kRoleClosedMajor || c.role == kRoleMajorWithPreCut;
    if (profile == nullptr || profile->kind != kProfileKind || (!outline && c.role != kRoleMinor)) continue;
    const ProfileData& p = profile->profile;
    if ((p.flags & kProfileComplete) == 0 || (p.flags & kProfileOpen) != 0) continue;
    const std::vector<Point> polygon = ProfileOutline(profile);
    const double encloses = std::fabs(OutlineArea(polygon));
    const std::string which = outline ? "the outline" : "the inner profile from (" + std::to_string(p.startPoint.x) +
                                                            ", " + std::to_string(p.startPoint.y) + ")";
    outlined = outlined || outline;
    // The chords of an arc cut a little off what the arc encloses.
    if (std::fabs(std::fabs(p.area) - encloses) > 0.01 * encloses + 1e-6) {
      fault(which + " has an area of " + std::to_string(p.area) + " but encloses " + std::to_string(encloses));
    }
    const double box = (p.upperRight.x - p.lowerLeft.x) * (p.upperRight.y - p.lowerLeft.y);
    if (p.area == 0 && box > 0) fault(which + " has an area of 0");
    // A profile through one point twice is two outlines whose areas cancel.
    for (const Element* a = p.first; a != nullptr; a = a->next) {
      for (const Element* b = a->next; b != nullptr; b = b->next) {
        const Point& x = a->pfElem.destination;
        if (std::hypot(x.x - b->pfElem.destination.x, x.y - b->pfElem.destination.y) < 1e-3) {
          fault(which + " passes (" + std::to_string(x.x) + ", " + std::to_string(x.y) + ") twice");
        }
      }
    }
    const LeadInRecord& lead = c.leadIn;
    const double length = std::hypot(lead.pierce.x - lead.entry.x, lead.pierce.y - lead.entry.y);
    if (length < 1e-3) continue;  // pierced on the profile itself
    if (InsideOutline(polygon, lead.pierce) == outline) {
      fault(which + "'s lead-in starts " + (outline ? "inside the part" : "outside the hole") + " at (" +
            std::to_string(lead.pierce.x) + ", " + std::to_string(lead.pierce.y) + ")");
    }
  }
  if (outlined && component->cmp.area == 0) fault("the component has an area of 0");
  return faults;
}

}  // namespace korv::testing
