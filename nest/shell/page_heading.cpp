#include "nest/shell/page_heading.h"

#include <cstdio>

#include "common/device/printout.h"
#include "common/resource_ids/message_ids.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "common/ui/ui_resources.h"
#include "nest/model/nest_model.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"
#include "platform/win/gdi.h"
#include "platform/win/local_time.h"

namespace korv {

namespace {

void Line(HDC dc, int line, int height, const std::string& text) {
  TextOut(dc, 0, line * height, text.c_str(), static_cast<int>(text.size()));
}
}  // namespace

std::string NestPrintDateTime() {
  const LocalTime now = GetLocalTime();
  char text[64];
  // The year is cut to two digits, so 2007 prints as 07.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d - %02d:%02d:%02d  ", now.day, now.month, now.year % 100,
                now.hour, now.minute, now.second);
  return text;
}

int PrintPageHeading(HDC dc, const Element* header, int titleId) {
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  const int height = metrics.tmHeight + metrics.tmExternalLeading;
  // Keeps the width at least 1 if the font reports none.
  const int charWidth = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 1;
  // Leaves two average characters free at the right: 2400 pixels and a character width of 20 give
  // 2360.
  const int width = GetDeviceCaps(dc, HORZRES) - 2 * charWidth;
  const std::string title = GetResString(static_cast<unsigned>(titleId));
  TextOut(dc, 0, height, title.c_str(), static_cast<int>(title.size()));
  const std::string stamp = NestPrintDateTime();
  RECT line{0, height, width, 2 * height};
  DrawText(dc, stamp.c_str(), static_cast<int>(stamp.size()), &line, DT_RIGHT | DT_SINGLELINE);
  Line(dc, 2, height, PrintedRule(dc, '=', width));
  // Without a header only the title, stamp and rule are printed.
  if (header == nullptr) return height;
  Line(dc, 3, height,
       "Program ID: " + std::string(NestProgramId(header)) + "  -  Nest File: " + header->drive + header->directory +
           "\\" + header->name);
  const NestData& n = header->nest;
  const std::string material =
      FormatMaterialDescription(header->drive, header->directory, n.materialNumber, 0).value_or("");
  Line(dc, 4, height,
       "Plate     : " + TruncatedText(n.size[0]) + " x " + TruncatedText(n.size[1]) + " - " + material);
  if (ProgramConfiguration().user.Nest.AllowKerfProg && n.kerfProgrammed == 1) {
    // The resource texts share one buffer: each is copied before the next.
    std::string compensated = GetResString(kStringCompensatedProgram);
    compensated += " " + FormatC("%g ", n.kerf);
    compensated += GetResString(kStringCompensatedUnit);
    Line(dc, 5, height, compensated);
  }
  return height;
}

}  // namespace korv
