// Drawing on a form's client area, measuring text, and pop-up menus.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/form_menu.h"
#include "platform/forms/forms_state.h"
#include "platform/win/gdi.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

int Px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

int PenStyleOf(int drawStyle) {
  switch (drawStyle) {
    case kDrawDash:
      return PS_DASH;
    case kDrawDot:
      return PS_DOT;
    case kDrawDashDot:
      return PS_DASHDOT;
    default:
      return PS_SOLID;
  }
}

// A device context of the form with its pen and drawing mode.
class FormPen {
 public:
  FormPen(const Form& form, std::uint32_t colour) : window_(form.Window()) {
    dc_ = GetDC(window_);
    // Styled lines are one pixel wide, as the runtime draws them.
    int width = form.DrawStyle == kDrawSolid ? std::max(1, form.DrawWidth) : 1;
    pen_ = CreatePen(PenStyleOf(form.DrawStyle), width, colour);
    oldPen_ = SelectObject(dc_, pen_);
    oldBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
    SetROP2(dc_, form.DrawMode == kDrawXorPen ? R2_XORPEN : R2_COPYPEN);
    SetBkMode(dc_, TRANSPARENT);
  }
  ~FormPen() {
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    DeleteObject(pen_);
    ReleaseDC(window_, dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HPEN pen_;
  HGDIOBJ oldPen_;
  HGDIOBJ oldBrush_;
};

}  // namespace

struct Form::BatchPen {
  // A pen the batch made, kept for the batch's length: drawings switch
  // between a few pens (rapid traverse, cut) many thousand times.
  struct Made {
    std::uint32_t colour;
    int style;
    int width;
    HPEN pen;
  };
  HWND window = nullptr;
  HDC dc = nullptr;
  std::vector<Made> pens;
  HPEN pen = nullptr;  // the one selected
  HGDIOBJ oldPen = nullptr;
  HGDIOBJ oldBrush = nullptr;
  std::uint32_t colour = 0;
  int style = 0;
  int width = 0;
  int rop = 0;
};

Form::DrawingBatch::DrawingBatch(Form& form) : form_(form) { ++form_.batchDepth_; }

Form::DrawingBatch::~DrawingBatch() {
  if (--form_.batchDepth_ == 0) form_.CloseBatchDc();
}

HDC Form::BatchDc(std::uint32_t colour) {
  if (batchDepth_ == 0 || !window_) return nullptr;
  if (!batch_) {
    batch_ = new BatchPen;
    batch_->window = window_;
    batch_->dc = GetDC(window_);
    batch_->oldBrush = SelectObject(batch_->dc, GetStockObject(NULL_BRUSH));
    SetBkMode(batch_->dc, TRANSPARENT);
  }
  BatchPen& b = *batch_;
  // Styled lines are one pixel wide, as the runtime draws them.
  const int style = PenStyleOf(DrawStyle);
  const int width = DrawStyle == kDrawSolid ? std::max(1, DrawWidth) : 1;
  if (!b.pen || b.colour != colour || b.style != style || b.width != width) {
    HPEN pen = nullptr;
    for (const BatchPen::Made& made : b.pens) {
      if (made.colour == colour && made.style == style && made.width == width) pen = made.pen;
    }
    if (!pen) {
      // A drawing of many colours keeps no more than a handful of pens.
      constexpr std::size_t kMaxPens = 16;
      if (b.pens.size() >= kMaxPens) {
        auto unused = std::find_if(b.pens.begin(), b.pens.end(),
                                   [&](const BatchPen::Made& m) { return m.pen != b.pen; });
        DeleteObject(unused->pen);
        b.pens.erase(unused);
      }
      pen = CreatePen(style, width, colour);
      b.pens.push_back({colour, style, width, pen});
    }
    HGDIOBJ old = SelectObject(b.dc, pen);
    if (!b.pen) b.oldPen = old;
    b.pen = pen;
    b.colour = colour;
    b.style = style;
    b.width = width;
  }
  const int rop = DrawMode == kDrawXorPen ? R2_XORPEN : R2_COPYPEN;
  if (b.rop != rop) {
    SetROP2(b.dc, rop);
    b.rop = rop;
  }
  return b.dc;
}

void Form::CloseBatchDc() {
  if (!batch_) return;
  BatchPen& b = *batch_;
  SelectObject(b.dc, b.oldBrush);
  if (b.pen) SelectObject(b.dc, b.oldPen);
  for (const BatchPen::Made& made : b.pens) DeleteObject(made.pen);
  // The device context has the window show what it drew. Invalidating the
  // window as well would make the program's own Paint handler run after
  // every batch: the tape viewer's draws the whole tape a second time.
  ReleaseDC(b.window, b.dc);
  delete batch_;
  batch_ = nullptr;
}

void Form::Cls() {
  if (!window_) return;
  HDC dc = GetDC(window_);
  RECT client;
  GetClientRect(window_, &client);
  HBRUSH brush = CreateSolidBrush(BackColor);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  ReleaseDC(window_, dc);
  // Inside a batch, as for its lines and circles, the form's Paint event is
  // not raised: a program redrawing on Paint would draw it all again.
  if (batchDepth_ == 0) InvalidateRect(window_, nullptr, false);
}

void Form::Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, ForeColor); }

void Form::Line(double x1, double y1, double x2, double y2, std::uint32_t colour) {
  if (!window_) return;
  if (HDC dc = BatchDc(colour)) {
    MoveToEx(dc, Px(x1), Px(y1), nullptr);
    LineTo(dc, Px(x2), Px(y2));
    return;
  }
  FormPen pen(*this, colour);
  MoveToEx(pen.dc(), Px(x1), Px(y1), nullptr);
  LineTo(pen.dc(), Px(x2), Px(y2));
  InvalidateRect(window_, nullptr, false);
}

void Form::Circle(double x, double y, double radius, std::uint32_t colour, double startAngle, double endAngle) {
  if (!window_) return;
  HDC batch = BatchDc(colour);
  std::optional<FormPen> own;
  if (!batch) own.emplace(*this, colour);
  HDC dc = batch ? batch : own->dc();
  int cx = Px(x), cy = Px(y), r = Px(radius);
  if (startAngle == endAngle) {
    Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
  } else {
    // Angles count counter-clockwise from the right, with y growing down.
    int sx = cx + static_cast<int>(std::lround(r * std::cos(startAngle)));
    int sy = cy - static_cast<int>(std::lround(r * std::sin(startAngle)));
    int ex = cx + static_cast<int>(std::lround(r * std::cos(endAngle)));
    int ey = cy - static_cast<int>(std::lround(r * std::sin(endAngle)));
    Arc(dc, cx - r, cy - r, cx + r + 1, cy + r + 1, sx, sy, ex, ey);
  }
  if (!batch) InvalidateRect(window_, nullptr, false);
}

void Form::PopupMenu(MenuItem& menu) {
  if (!window_) return;
  HMENU popup = CreatePopupMenu();
  std::vector<MenuItem*> shown;
  for (MenuItem* item : menu.Items()) {
    if (!item->Visible()) continue;
    if (item->IsSeparator()) {
      AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(popup, MF_STRING | (item->Enabled() ? 0 : MF_GRAYED) | (item->Checked() ? MF_CHECKED : 0),
                 item->Command(), item->Caption().c_str());
      shown.push_back(item);
    }
  }
  POINT at;
  GetCursorPos(&at);
  int command = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
  DestroyMenu(popup);
  for (MenuItem* item : shown) {
    if (static_cast<int>(item->Command()) == command && item->Enabled() && item->OnClick) {
      item->OnClick();
      break;
    }
  }
}

}  // namespace korv
