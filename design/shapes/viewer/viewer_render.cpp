/*
 * Paints a faceted model into a window as a flat projection that drops z. RenderModel fits the
 * scale on the first drawing, fills the background, then walks depthOrder, so a facet painted
 * later covers the earlier ones; each facet is filled first and edged second. The order must have
 * been set beforehand: with orderCount at 0 only the background appears.
 */
#include "design/shapes/viewer/viewer_render.h"

#include <algorithm>
#include <vector>

#include "design/shapes/viewer/viewer_model.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kSolidGrey = RGB(192, 192, 192);

bool DrawnInStyle(std::uint32_t kind, int style) {
  if (style == kStyleNormal || style == kStyleHiddenLine) return true;
  return kind == kEdgeOutline || kind == 3 || kind == kEdgeFold;
}

// Half the client size over the box's extent gives the largest scale that fits: 200 pixels over
// 400 gives 0.5, and a scale of 1 drops to it. The smaller of both directions wins, and fitPending
// is cleared even when neither applied.
void FitScale(ShapeWireModel& model, int halfWidth, int halfHeight) {
  ModelBounds box = ComputeModelBounds(model);
  // A bound that comes to nothing (an empty window or box) keeps the scale.
  auto fit = [&](int half, int extent) {
    if (half <= 0 || extent <= 0) return;
    float bound = static_cast<float>(half) / static_cast<float>(extent);
    if (bound > 0) model.scale = std::min(model.scale, bound);
  };
  fit(halfWidth, box.right);
  fit(halfHeight, box.bottom);
  model.fitPending = 0;
}

}  // namespace

void RenderModel(HWND window, ShapeWireModel& model, int style) {
  // An empty model leaves the window untouched, background included.
  if (model.count == 0) return;
  std::vector<POINT> points(static_cast<std::size_t>(model.pointsPerFacet));
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  int oldMode = SetMapMode(dc, MM_TEXT);
  RECT client{};
  GetClientRect(window, &client);
  int halfWidth = (client.right - client.left) / 2;
  int halfHeight = (client.bottom - client.top) / 2;
  if (model.fitPending) FitScale(model, halfWidth, halfHeight);

  COLORREF background = GetSysColor(COLOR_BTNFACE);
  HBRUSH backgroundBrush = CreateSolidBrush(background);
  FillRect(dc, &client, backgroundBrush);
  int oldFill = SetPolyFillMode(dc, WINDING);
  HPEN edgePen = CreatePen(PS_SOLID, 1, kBlack);
  HPEN greyPen = CreatePen(PS_SOLID, 1, kSolidGrey);
  HBRUSH greyBrush = CreateSolidBrush(kSolidGrey);
  HGDIOBJ oldPen = SelectObject(dc, edgePen);
  HGDIOBJ oldBrush = SelectObject(dc, backgroundBrush);

  for (int n = 0; n < model.orderCount; ++n) {
    const WireFacet& f = model.facets[model.depthOrder[n]];
    // The buffer holds pointsPerFacet points, so a larger count is cut to it.
    int count = std::min(f.pointCount, model.pointsPerFacet);
    for (int j = 0; j < count; ++j) {
      points[j].x = static_cast<int>(model.scale * f.points[j].x) + halfWidth;
      points[j].y = static_cast<int>(model.scale * f.points[j].y) + halfHeight;
    }
    // kStyleNormal fills nothing, which leaves the edges of covered facets visible.
    if (style != kStyleNormal && count >= 3) {
      HPEN shadePen = nullptr;
      HBRUSH shadeBrush = nullptr;
      if (style == kStyleHiddenLine) {
        SelectObject(dc, edgePen);
        SelectObject(dc, backgroundBrush);
      } else if (style == kStyleSolid) {
        SelectObject(dc, greyPen);
        SelectObject(dc, greyBrush);
      } else {
        shadePen = CreatePen(PS_SOLID, 1, f.fillColour);
        shadeBrush = CreateSolidBrush(f.fillColour);
        SelectObject(dc, shadePen);
        SelectObject(dc, shadeBrush);
      }
      Polygon(dc, points.data(), count);
      // GDI objects must be out of the DC before they are deleted, so the shared pair goes back in
      // first.
      SelectObject(dc, edgePen);
      SelectObject(dc, backgroundBrush);
      if (shadePen != nullptr) DeleteObject(shadePen);
      if (shadeBrush != nullptr) DeleteObject(shadeBrush);
    }
    SelectObject(dc, edgePen);
    for (int j = 0; j < count; ++j) {
      if (!DrawnInStyle(f.points[j].kind, style)) continue;
      const POINT& a = points[j];
      // The modulo closes the facet: after the last point comes point 0.
      const POINT& b = points[(j + 1) % count];
      MoveToEx(dc, a.x, a.y, nullptr);
      LineTo(dc, b.x, b.y);
    }
  }

  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(edgePen);
  DeleteObject(greyPen);
  DeleteObject(greyBrush);
  DeleteObject(backgroundBrush);
  SetPolyFillMode(dc, oldFill);
  SetMapMode(dc, oldMode);
  ReleaseDC(window, dc);
}

}  // namespace korv
