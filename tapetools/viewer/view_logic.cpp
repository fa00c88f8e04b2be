/*
 * Computes what a tape window needs without touching the window: the box around all entities,
 * whether an entity meets the view, and the status bar texts. Both texts get their numbers from
 * FormatTwoDecimals.
 */
#include "tapetools/viewer/view_logic.h"

#include <charconv>

namespace korv {

void ZoomAllRectangle(const TapeEntityList& entities, CPoint& min, CPoint& max) {
  // The corners start inside out, so the first entity's box replaces both, given coordinates
  // within 999999 either way.
  min = CPoint{999999, 999999};
  max = CPoint{-999999, -999999};
  for (const auto& entity : entities) {
    CPoint bl, tr;
    entity->GetExtents(bl, tr);
    min = CPoint{Min(bl.X, min.X), Min(bl.Y, min.Y)};
    max = CPoint{Max(tr.X, max.X), Max(tr.Y, max.Y)};
  }
  // Extents from 0 to 200 give a margin of 10, so the view runs from -10 to 210.
  const double mx = (max.X - min.X) / 20;
  const double my = (max.Y - min.Y) / 20;
  min = CPoint{min.X - mx, min.Y - my};
  max = CPoint{max.X + mx, max.Y + my};
}

bool EntityVisible(const TapeEntity& entity, const CPoint& vbl, const CPoint& vtr) {
  CPoint ebl, etr;
  entity.GetExtents(ebl, etr);
  return !(etr.X < vbl.X || ebl.X > vtr.X || etr.Y < vbl.Y || ebl.Y > vtr.Y);
}

std::string FormatTwoDecimals(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  // A value too long for the buffer, such as 1e100, ends here.
  if (result.ec != std::errc()) return "0.00";
  std::string text(buffer, result.ptr);
  // A value that rounds to nothing shows without a sign.
  if (text == "-0.00") text = "0.00";
  return text;
}

std::string MousePositionText(const CPoint& p) {
  return "X" + FormatTwoDecimals(p.X) + ", Y" + FormatTwoDecimals(p.Y) + " (mm)";
}

std::string MeasureText(const CPoint& s, const CPoint& e) {
  return "( X" + FormatTwoDecimals(s.X) + ", Y" + FormatTwoDecimals(s.Y) + " )-" + "( X" +
         FormatTwoDecimals(e.X) + ", Y" + FormatTwoDecimals(e.Y) + " ) " +
         "Distance = " + FormatTwoDecimals(Distance(s, e)) + " (mm)";
}

}  // namespace korv
