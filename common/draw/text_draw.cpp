/*
 * Draws multi-line texts and the head-spacing, stop and start markers. Each drawer refreshes the
 * element's instance before using its frame, maps world positions to pixels and draws with the pen
 * the caller selected. Lettering uses a temporary world-size font that is selected, used,
 * deselected and deleted within the call. On a metafile context the lettering is left out: a text
 * becomes its frame and a marker keeps its shapes.
 */
#include "common/draw/text_draw.h"

#include <cmath>
#include <string>
#include <string_view>

#include "common/draw/draw_state.h"
#include "common/draw/primitives.h"
#include "common/geom/numeric.h"
#include "common/instances/refresh.h"
#include "common/model/element.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/text/c_locale.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

constexpr unsigned kHeadSpacingLabel = 30020;
constexpr unsigned kStopLabel = 30080;
constexpr unsigned kStartLabel = 30085;

// The label string of the common library; the built-in text when the
// library is not loaded.
std::string Label(unsigned id, const char* fallback) {
  const char* text = GetResString(id);
  return text != nullptr && *text != '\0' ? std::string(text) : std::string(fallback);
}

// Pixel arithmetic on coordinates that may have saturated far off screen.
std::int32_t Px(std::int64_t value) { return AddPixels(0, value); }

void DrawMarker(HDC dc, Element* marker, unsigned labelId, const char* fallback) {
  if (dc == nullptr || marker == nullptr) return;
  RefreshInstance(marker);
  const MarkerData& m = marker->marker;
  // With top alignment this is the upper edge of the label, half a marker size below the position
  // in world y.
  const PixelPoint t = WorldToScreen({m.position.x, m.position.y - m.size / 2.0});
  const PixelPoint l = WorldToScreen(m.position + Point{m.frameLeft, m.frameBottom});
  const PixelPoint r = WorldToScreen(m.position + Point{m.frameRight, m.frameTop});
  const std::int32_t left = l.x;
  const std::int32_t right = r.x;
  const std::int32_t top = r.y;
  const std::int32_t bottom = l.y;
  DrawPixelEllipse(dc, left, top, right, bottom);
  // A tenth of the height, negative when top is the smaller pixel value. With top 100 and bottom
  // 200, d is -10 and the tick runs from 90 to 110, across the top of the ellipse. The 64-bit type
  // keeps the subtraction from overflowing.
  const std::int64_t d = (static_cast<std::int64_t>(top) - bottom) / 10;
  const std::int32_t cx = Px((static_cast<std::int64_t>(left) + right) / 2);
  DrawPixelLine(dc, cx, Px(top + d), cx, Px(top - d));
  if (IsMetafileDC(dc)) return;
  HFONT font = CreateWorldFont(m.size, 0.0);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_TOP);
  SetBkMode(dc, TRANSPARENT);
  const std::string label = Label(labelId, fallback);
  TextOut(dc, t.x, t.y, label.c_str(), static_cast<int>(label.size()));
  // The old font goes back first, since GDI cannot properly delete a font that is still selected.
  SelectObject(dc, oldFont);
  SetTextAlign(dc, oldAlign);
  DeleteObject(font);
}

}  // namespace

bool TextMayShow(const Element& text, const Point& offset) {
  const TextData& t = text.textData;
  const Point corners[4] = {t.bottomLeft, t.bottomRight, t.topLeft, t.topRight};
  // The corners are relative to the position, so the offset is added there alone.
  return FrameMayShow(t.position + offset, corners, std::fabs(t.width) + std::fabs(t.height));
}

void DrawTextElement(HDC dc, Element* text) {
  if (dc == nullptr || text == nullptr) return;
  RefreshInstance(text);
  const TextData& t = text->textData;
  if (IsMetafileDC(dc)) {
    const Point bl = t.position + t.bottomLeft;
    const Point br = t.position + t.bottomRight;
    const Point tl = t.position + t.topLeft;
    const Point tr = t.position + t.topRight;
    DrawLineWorld(dc, bl, br);
    DrawLineWorld(dc, br, tr);
    DrawLineWorld(dc, tr, tl);
    DrawLineWorld(dc, tl, bl);
    return;
  }
  // Tested after the metafile branch, so an empty text still leaves its frame in a metafile.
  if (text->text.empty()) return;
  HFONT font = CreateWorldFont(t.height, t.angle);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  Point step{};
  // One line's advance, turned with the text. At angle 0 and height 10 the third line (k = 2)
  // starts 20 below the position.
  RotateVector({0.0, -t.height}, step, t.angle);
  std::string_view rest(text->text);
  // Text ending in a line feed gives one last empty line; "A\nB" gives two. Working from k instead
  // of adding up pixels keeps rounding errors from accumulating.
  for (int k = 0;; ++k) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    // Shortens the drawn view only; rest is still advanced by the full line, so the following line
    // starts correctly.
    if (line.size() > static_cast<std::size_t>(kTextLineBuffer - 1)) line = line.substr(0, kTextLineBuffer - 1);
    const PixelPoint p = WorldToScreen(t.position + step * k);
    // A line a billion pixels away cannot show.
    if (!PixelFarOff(p)) {
      // The box merely supplies the upper left corner, since DT_NOCLIP lets the text run beyond
      // it. DT_NOPREFIX keeps an ampersand as a plain character.
      RECT box{p.x, p.y, AddPixels(p.x, 1), AddPixels(p.y, 1)};
      DrawText(dc, line.data(), static_cast<int>(line.size()), &box,
               DT_LEFT | DT_NOCLIP | DT_NOPREFIX | DT_EXPANDTABS);
    }
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void DrawHeadSpacing(HDC dc, Element* marker) {
  if (dc == nullptr || marker == nullptr) return;
  const std::int32_t w = WorldTextHeightToPixels(marker->headSpacing.labelHeight, PI / 2.0);
  RefreshInstance(marker);
  const HeadSpacingData& h = marker->headSpacing;
  const PixelPoint p = WorldToScreen(h.position);
  const PixelPoint a = WorldToScreen(h.position + Point{h.frameLeft, h.frameBottom});
  const PixelPoint b = WorldToScreen(h.position + Point{h.frameRight, h.frameTop});
  // The upright of the dimension mark; the two bars below close it at the frame's top and bottom,
  // centred on the same x.
  DrawPixelLine(dc, p.x, a.y, p.x, b.y);
  const std::int32_t half = w / 2;
  const std::int32_t x1 = Px(static_cast<std::int64_t>(p.x) - half);
  const std::int32_t x2 = Px(static_cast<std::int64_t>(p.x) + half);
  DrawPixelLine(dc, x1, b.y, x2, b.y);
  DrawPixelLine(dc, x1, a.y, x2, a.y);
  if (IsMetafileDC(dc)) return;
  // Three quarters of a turn makes the lettering run vertically, along the upright.
  HFONT font = CreateWorldFont(h.labelHeight, 3.0 * PI / 2.0);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_TOP);
  SetBkMode(dc, TRANSPARENT);
  const std::string label = Label(kHeadSpacingLabel, "HEAD SPACING");
  // The columns are spaced by the label height in pixels. With a.x = 100 and w = 20 the label goes
  // at 120 and the spacing value at 160.
  TextOut(dc, Px(static_cast<std::int64_t>(a.x) + w), p.y, label.c_str(), static_cast<int>(label.size()));
  const std::string spacing = FormatC("%.1fmm", h.spacing);
  TextOut(dc, Px(static_cast<std::int64_t>(a.x) + 3 * static_cast<std::int64_t>(w)), p.y, spacing.c_str(),
          static_cast<int>(spacing.size()));
  SelectObject(dc, oldFont);
  SetTextAlign(dc, oldAlign);
  DeleteObject(font);
}

void DrawStopMarker(HDC dc, Element* marker) { DrawMarker(dc, marker, kStopLabel, "STOP"); }

void DrawStartMarker(HDC dc, Element* marker) { DrawMarker(dc, marker, kStartLabel, "START"); }

}  // namespace korv
