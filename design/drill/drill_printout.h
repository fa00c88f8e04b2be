// The drilling printout: page header, tool table and tape listing on a
// printer device context, laid out in lines of the printing font and
// columns of an 80th of the usable width.
#pragma once

#include <string>

#include "design/drill/drill_job.h"
#include "design/drill/drill_post_processor.h"
#include "platform/win/win_types.h"

namespace korv {

struct DesignDatabase;

struct PageMetrics {
  int lineHeight = 1;  // font height and external leading
  int charWidth = 1;   // average character width
  int usableWidth = 0;  // page width less two character widths
  int unit = 0;         // a column: usable width / 80
  int linesPerPage = 1;
};
PageMetrics MeasurePage(HDC dc);

// "%m/%d/%y" as day/month/year: an 8-character date has its day and month
// swapped; any other text stays as it is.
std::string SwapDayAndMonth(const std::string& date);

// What the header names besides the component.
struct DrillHeaderInfo {
  std::string machineName;  // the post-processor's name of its DrillPP entry
  std::string progID;
};

void PrintDrillPageHeader(HDC dc, unsigned titleId, const Element* component, const DrillHeaderInfo& info);
void PrintToolTable(HDC dc, DrillPostProcessor& pp, DrillJob& job);
void PrintTapeListing(HDC dc, DrillPostProcessor& pp);

// "Mark", ... or "????" for a type without a name.
std::string ToolTypeText(int type);
// The size column of a tool by its type.
std::string ToolSizeText(const DrillTool& tool);
// "n (m)" for one hole, "n (first-last)" for more; m counts on through
// the table.
std::string ToolPointsText(int holes, int runningTotal);

}  // namespace korv
