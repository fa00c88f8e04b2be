/*
 * Finds the design's holes that lie on a component's plate but in sets without users, and words a
 * message about them. HolesLeftOut builds the plate outline from the component's members first,
 * then tests the holes of every unused set against it; HolesLeftOutText turns its result into
 * text.
 */
#include "design/drill/left_out_holes.h"

#include "common/model/tolerances.h"
#include "common/profile/plate_outline.h"
#include "platform/text/c_locale.h"

namespace korv {

std::vector<Point> HolesLeftOut(const DesignDatabase& design, const Element* component) {
  std::vector<Point> left;
  PlateOutline outline;
  for (const Element* member = component->cmp.first; member != nullptr; member = member->next) {
    if (member->kind != kComponentElemKind || member->cmpElem.target == nullptr) continue;
    const std::int8_t role = member->cmpElem.role;
    // The first closed major profile becomes the outer contour; a later one is ignored, while each
    // minor profile adds an opening.
    if ((role == kRoleClosedMajor || role == kRoleMajorWithPreCut) && !outline.HasOuter()) {
      outline.SetOuter(ContourOfProfile(member->cmpElem.target));
    } else if (role == kRoleMinor) {
      outline.AddOpening(ContourOfProfile(member->cmpElem.target));
    }
  }
  if (!outline.HasOuter()) return left;
  for (const Element* set = design.first; set != nullptr; set = set->next) {
    // A set some component takes is drilled by that component's tape.
    if (set->kind != kSetKind || set->set.users > 0) continue;
    for (const Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
      if (hole->setElem.excluded != 0) continue;
      if (outline.Holds(hole->setElem.position, kCoincidenceTolerance)) left.push_back(hole->setElem.position);
    }
  }
  return left;
}

std::string HolesLeftOutText(const std::vector<Point>& holes, const std::string& componentName, std::size_t named) {
  if (holes.empty()) return {};
  const bool one = holes.size() == 1;
  std::string text = FormatC(kHolesLeftOutFormat, holes.size(), one ? "hole" : "holes", componentName.c_str(),
                             one ? "lies" : "lie");
  // Twelve holes with named at 10 list ten places and end in "and 2 more."; three holes list all
  // and end in a full stop.
  for (std::size_t i = 0; i < holes.size() && i < named; ++i) {
    text += FormatC("%s X %g Y %g", i == 0 ? "" : ",", holes[i].x, holes[i].y);
  }
  text += holes.size() > named ? " " + FormatC(kMoreHolesLeftOutFormat, holes.size() - named) : std::string(".");
  return text;
}

}  // namespace korv
