// What a drilling machine cannot make, and the box that names each hole it
// would have made wrong: a tape holds every hole as its set says, or none.
#include <cmath>

#include "common/holes/hole_set.h"
#include "common/model/element.h"
#include "common/model/tolerances.h"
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
      if (type == kHoleTool && size2 > 0) return "cannot drill to a depth: its cycle drills through the plate";
      return {};
    case kSlotTool:
      return "cannot mill a slot: it only drills";
    case kRectTool:
    case kCRectTool:
    case kFRectTool:
      return "cannot cut a rectangular hole: it only drills";
    default:
      return {};
  }
}

double TapFeedForDiameter(const DrillPostProcessor& pp, double d) {
  for (int row = 1;; ++row) {
    const std::string text = pp.ReadSectionText(FormatC("TapFeedrate%d", row), "");
    if (text.empty()) return 0;
    std::size_t used = 0;
    const double diameter = StrToDoubleC(text, &used);
    const std::size_t comma = text.find(',', used);
    if (comma != std::string::npos && std::fabs(diameter - d) < kCoincidenceTolerance) {
      return StrToDoubleC(std::string_view(text).substr(comma + 1));
    }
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
