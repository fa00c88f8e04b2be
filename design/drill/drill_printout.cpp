#include "design/drill/drill_printout.h"

#include <algorithm>

#include "common/device/printout.h"
#include "common/model/element.h"
#include "common/ui/ui_resources.h"
#include "platform/text/c_locale.h"
#include "platform/win/gdi.h"
#include "platform/win/local_time.h"
#include "platform/win/print.h"

namespace korv {

namespace {

constexpr int kColumns = 80;
// The tool table starts this many lines above the page's end.
constexpr int kTableLinesFromEnd = 12;

void Text(HDC dc, const PageMetrics& m, int line, int x, const std::string& text) {
  TextOut(dc, m.charWidth + x, line * m.lineHeight, text.c_str(), static_cast<int>(text.size()));
}

// Advances to the next line, on a new page when it reaches the page's end.
int NextLine(HDC dc, const PageMetrics& m, int line) {
  ++line;
  if (m.linesPerPage > 0 && line % m.linesPerPage == 0) {
    NextPrintedPage(dc, nullptr);
    line = 1;
  }
  return line;
}

}  // namespace

PageMetrics MeasurePage(HDC dc) {
  PageMetrics m;
  TEXTMETRIC t;
  if (GetTextMetrics(dc, &t)) {
    m.lineHeight = std::max(t.tmHeight + t.tmExternalLeading, 1);
    m.charWidth = std::max(t.tmAveCharWidth, 1);
  }
  m.usableWidth = GetDeviceCaps(dc, HORZRES) - 2 * m.charWidth;
  m.unit = m.usableWidth / kColumns;
  m.linesPerPage = std::max(GetDeviceCaps(dc, VERTRES) / m.lineHeight, 1);
  return m;
}

std::string SwapDayAndMonth(const std::string& date) {
  if (date.size() != 8) return date;
  return date.substr(3, 2) + "/" + date.substr(0, 2) + date.substr(5);
}

void PrintDrillPageHeader(HDC dc, unsigned titleId, const Element* component, const DrillHeaderInfo& info) {
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  const PageMetrics m = MeasurePage(dc);
  const LocalTime now = GetLocalTime();
  const std::string date = SwapDayAndMonth(FormatC("%02d/%02d/%02d", now.month, now.day, now.year % 100));
  const std::string time = FormatC("%02d:%02d:%02d", now.hour, now.minute, now.second);
  const char* title = GetResString(titleId);
  Text(dc, m, 1, 0, FormatC("%s", title != nullptr ? title : ""));
  const std::string stamp = FormatC("%s - %s  ", date.c_str(), time.c_str());
  const UINT align = SetTextAlign(dc, TA_RIGHT);
  TextOut(dc, m.charWidth + m.usableWidth, m.lineHeight, stamp.c_str(), static_cast<int>(stamp.size()));
  SetTextAlign(dc, align);
  Text(dc, m, 2, 0, PrintedRule(dc, '=', m.usableWidth));
  if (component == nullptr) return;
  const Element* description = component->cmp.description;
  Text(dc, m, 3, 0,
       FormatC("Component File: %s%s\\%s", component->drive.c_str(), component->directory.c_str(),
               component->name.c_str()));
  Text(dc, m, 4, 0, FormatC("Description: %s", description != nullptr ? description->description.c_str() : ""));
  Text(dc, m, 5, 0,
       FormatC("Boundary: X%.1lf mm x Y%.1lf mm", component->cmp.upperRight.x - component->cmp.lowerLeft.x,
               component->cmp.upperRight.y - component->cmp.lowerLeft.y));
  Text(dc, m, 6, 0, FormatC("Post Processor: %s", info.machineName.c_str()));
  Text(dc, m, 7, 0, FormatC("Program ID: %s", info.progID.c_str()));
}

std::string ToolTypeText(int type) {
  switch (type) {
    case kMarkTool: return "Mark";
    case kCentreTool: return "Centre";
    case kHoleTool: return "Hole";
    case kCSinkTool: return "C/Sink";
    case kTapTool: return "Tap";
    case kSlotTool: return "Slot";
    case kRectTool: return "Rect";
    case kCRectTool: return "C/Rect";
    case kFRectTool: return "F/Rect";
    default: return "????";
  }
}

std::string ToolSizeText(const DrillTool& t) {
  switch (t.type) {
    case kMarkTool: return "-";
    case kCentreTool: return FormatC("%.1lf Dia", t.size1);
    // A blind hole and a thread say their depth; through, they say nothing
    // more.
    case kHoleTool: return t.size2 > 0 ? FormatC("%.1lf Dia D%.1lf", t.size1, t.size2) : FormatC("%.1lf Dia", t.size1);
    case kTapTool:
      return t.size2 > 0 ? FormatC("%.1lf Dia Thread D%.1lf", t.size1, t.size2)
                         : FormatC("%.1lf Dia Thread", t.size1);
    case kCSinkTool: return FormatC("%.1lf Dia D%.1lf", t.size1, t.size2);
    case kSlotTool: return FormatC("CD%.1lf x W%.1lf %.1lf Deg", t.size1, t.size2, t.angle);
    case kRectTool: return FormatC("L%.1lf x H%.1lf %.1lf Deg", t.size1, t.size2, t.angle);
    case kCRectTool: return FormatC("L%.1lf x H%.1lf C%.1lf %.1lf Deg", t.size1, t.size2, t.corner, t.angle);
    case kFRectTool: return FormatC("L%.1lf x H%.1lf R%.1lf %.1lf Deg", t.size1, t.size2, t.corner, t.angle);
    default: return "????";
  }
}

std::string ToolPointsText(int n, int m) {
  return n == 1 ? FormatC("%d (%d)", n, m) : FormatC("%d (%d-%d)", n, m - n + 1, m);
}

void PrintToolTable(HDC dc, DrillPostProcessor& pp, DrillJob& job) {
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  const PageMetrics m = MeasurePage(dc);
  const int u = m.unit;
  int line = m.linesPerPage - kTableLinesFromEnd;
  Text(dc, m, line, 0, "Tool");
  Text(dc, m, line, 6 * u, "Loc");
  Text(dc, m, line, 12 * u, "Type");
  Text(dc, m, line, 20 * u, "Size");
  Text(dc, m, line, 55 * u, "Points");
  Text(dc, m, line, 70 * u, "Path Len");
  int total = 0;
  double totalLength = 0;
  for (DrillTool* t = job.firstOrdered; t != nullptr; t = t->orderedNext) {
    line = NextLine(dc, m, line);
    std::string station;
    pp.GetStationText(t->station, &station, t->spindlesUsed[0] != 0 ? t->spindleNumbers[0] : 0,
                      t->spindlesUsed[1] != 0 ? t->spindleNumbers[1] : 0,
                      t->spindlesUsed[2] != 0 ? t->spindleNumbers[2] : 0);
    total += t->holeCount;
    totalLength += t->pathLength;
    Text(dc, m, line, 0, FormatC("%d", t->number));
    Text(dc, m, line, 6 * u, station);
    Text(dc, m, line, 12 * u, ToolTypeText(t->type));
    Text(dc, m, line, 20 * u, ToolSizeText(*t));
    Text(dc, m, line, 55 * u, ToolPointsText(t->holeCount, total));
    Text(dc, m, line, 70 * u, FormatC("%.1lf", t->pathLength));
  }
  line = NextLine(dc, m, line);
  Text(dc, m, line, 55 * u, FormatC("%d", total));
  Text(dc, m, line, 70 * u, FormatC("%.1lf", totalLength));
}

void PrintTapeListing(HDC dc, DrillPostProcessor& pp) {
  NextPrintedPage(dc, nullptr);
  const PageMetrics m = MeasurePage(dc);
  int line = 1;
  if (pp.StartListing() == 0) return;
  int column = 0;
  std::string text;
  while (pp.NextListingLine(&column, &text) != 0) {
    if (column == -1) {
      line = NextLine(dc, m, line);
      continue;
    }
    Text(dc, m, line, column * m.unit, text);
  }
}

}  // namespace korv
