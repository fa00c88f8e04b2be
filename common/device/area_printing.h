#pragma once
// Printing a page-sized piece of the drawing at real size: one millimetre of
// the design is one millimetre on paper. After the print dialog a frame of
// the page's printable size follows the cursor, the page turns between
// portrait and landscape with a key, and a click places the frame's lower-
// left corner; that piece is printed as one page.
#include <string>

#include "common/model/design_database.h"
#include "common/view/view_mapping.h"
#include "platform/win/print.h"
#include "platform/win/win_types.h"

namespace korv {

struct PrintingState {
  PRINTDLG* record = nullptr;
  // The mapping the last page was drawn with, and its job title.
  ViewMapping lastMapping;
  std::string lastTitle;
  int lastThickWidth = 0;
};
PrintingState& Printing();

int PrintSetup(HWND window, DesignDatabase& document);
void ToggleOrientation(HWND window);
int PrintDrawing(int step, HWND window, DesignDatabase& document, POINT pixel, const Point& lowerLeft);
void FreePrinter(HWND window);
void SetLeadDisplay(int on);
// PlotLineWidth millimetres at the printer's resolution; at least 1.
int ThickPenWidth(double plotLineWidth, int logPixelsX);

}  // namespace korv
