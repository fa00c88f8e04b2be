// What a drilling machine cannot make, and the box that names each hole it
// would have made wrong: a tape holds every hole as its set says, or none.
#include "common/holes/hole_set.h"
#include "common/model/element.h"
#include "design/drill/drill_drivers.h"
#include "design/drill/drill_job.h"
#include "design/drill/drill_run.h"
#include "platform/text/c_locale.h"

namespace korv {

std::string DrillPostProcessor::CannotMake(int type, double size1, double size2) const {
  switch (type) {
    case kCentreTool:
    case kHoleTool:
    case kCSinkTool:
    case kTapTool:
      if (!(size1 > 0)) return "cannot drill a hole of no diameter";
      if (type == kTapTool) return "cannot cut a thread: it has no tapping cycle";
      if (type == kHoleTool && size2 > 0) return "cannot drill to a depth: its tape gives no depth";
      return {};
    default:
      // A slot or rectangle is one hit of the tool its station holds.
      return {};
  }
}

std::string CannotMakeWithDrillsOnly(int type) {
  switch (type) {
    case kSlotTool:
      return "cannot mill a slot: its cycles only drill";
    case kRectTool:
    case kCRectTool:
    case kFRectTool:
      return "cannot cut a rectangular hole: its cycles only drill";
    default:
      return {};
  }
}

std::string HolesMachineCannotMake(const DrillJob& job, const DrillPostProcessor& pp) {
  std::string text;
  std::size_t named = 0, more = 0;
  for (const DrillTool* tool = job.firstTool; tool != nullptr; tool = tool->next) {
    const std::string cannot = pp.CannotMake(tool->type, tool->size1, tool->size2);
    if (cannot.empty()) continue;
    for (const ClampRegion* region = job.firstRegion; region != nullptr; region = region->next) {
      for (const RegionTool* rt = region->first; rt != nullptr; rt = rt->next) {
        if (rt->tool != tool) continue;
        for (const JobHole* hole = rt->first; hole != nullptr; hole = hole->next) {
          if (named == kRefusedHolesNamed) {
            ++more;
            continue;
          }
          std::string line = hole->set != nullptr ? DescribeHole(hole->set->set.params) : std::string("hole");
          line += FormatC(" at X %g Y %g", hole->position.x, hole->position.y);
          if (hole->source != nullptr && hole->source->setElem.sourceLine > 0) {
            line += FormatC(" (DSTV line %d)", static_cast<int>(hole->source->setElem.sourceLine));
          }
          text += "\n" + line + ": the machine " + cannot + ".";
          ++named;
        }
      }
    }
  }
  if (text.empty()) return text;
  if (more > 0) text += FormatC("\nand %zu more.", more);
  return kHolesRefused + text;
}

}  // namespace korv
