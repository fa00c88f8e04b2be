#include "platform/forms/status_bar.h"

#include <cmath>

#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr double kBarHeight = 330;

int Px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

void Sunken(HDC dc, const RECT& r) {
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old = SelectObject(dc, dark);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, light);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(dark);
  DeleteObject(light);
}

}  // namespace

StatusBar::StatusBar(Form& form, std::string name) : Control(form, std::move(name)) {
  Move(0, 0, 4800, kBarHeight);
}

HWND StatusBar::MakeWindow(HWND formWindow, const RECT&) {
  // Docked at the bottom from the start: the place is worked out before the
  // window is made there (a move before the control has its window would
  // leave the window where the bar was first put).
  FormResized();
  return MakeOwn(formWindow, PixelRect(), kControlClass, 0);
}

void StatusBar::FormResized() {
  Form& form = Parent();
  if (!form.Loaded()) return;
  double width = form.ScaleWidth();
  double top = form.ScaleHeight() - kBarHeight;
  if (Left() != 0 || Top() != top || Width() != width) Move(0, top, width, kBarHeight);
}

int StatusBar::AddPanel(double width, const std::string& text) {
  panels_.push_back({width, text});
  Invalidate();
  return PanelCount();
}

std::string StatusBar::PanelText(int panel) const {
  if (panel < 1 || panel > PanelCount()) return {};
  return panels_[static_cast<std::size_t>(panel - 1)].text;
}

void StatusBar::SetPanelText(int panel, const std::string& text) {
  if (panel < 1 || panel > PanelCount()) return;
  panels_[static_cast<std::size_t>(panel - 1)].text = text;
  Invalidate();
}

void StatusBar::Invalidate() {
  if (Window()) InvalidateRect(Window(), nullptr, true);
}

void StatusBar::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Window(), &ps);
  RECT client;
  GetClientRect(Window(), &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  auto show = [&](RECT r, const std::string& text) {
    Sunken(dc, r);
    RECT inside{r.left + 3, r.top + 2, r.right - 3, r.bottom - 2};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &inside, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  };
  if (panels_.empty()) {
    show({client.left + 1, client.top + 2, client.right - 1, client.bottom - 1}, "");
  } else {
    int left = 1;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
      bool last = i + 1 == panels_.size();
      int right = last ? client.right - 1 : left + Px(panels_[i].width);
      show({left, client.top + 2, right, client.bottom - 1}, panels_[i].text);
      left = right + 2;
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(Window(), &ps);
}

LRESULT StatusBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  if (message == WM_PAINT) {
    *handled = true;
    Paint();
    return 0;
  }
  return Control::HandleMessage(message, wParam, lParam, handled);
}

// SpinButton ---------------------------------------------------------------

HWND SpinButton::MakeWindow(HWND formWindow, const RECT& rect) {
  return MakeOwn(formWindow, rect, kControlClass, WS_TABSTOP);
}

void SpinButton::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Window(), &ps);
  RECT client;
  GetClientRect(Window(), &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  int mid = client.bottom / 2;
  Sunken(dc, {client.left, client.top, client.right, mid});
  Sunken(dc, {client.left, mid, client.right, client.bottom});
  HBRUSH arrow = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ oldBrush = SelectObject(dc, arrow);
  int cx = client.right / 2;
  int h = std::max(2, mid / 3);
  POINT up[3] = {{cx - h, mid / 2 + h / 2}, {cx + h, mid / 2 + h / 2}, {cx, mid / 2 - h / 2}};
  POINT down[3] = {{cx - h, mid + mid / 2 - h / 2}, {cx + h, mid + mid / 2 - h / 2}, {cx, mid + mid / 2 + h / 2}};
  Polygon(dc, up, 3);
  Polygon(dc, down, 3);
  SelectObject(dc, oldBrush);
  DeleteObject(arrow);
  EndPaint(Window(), &ps);
}

LRESULT SpinButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  if (message == WM_PAINT) {
    *handled = true;
    Paint();
    return 0;
  }
  LRESULT r = Control::HandleMessage(message, wParam, lParam, handled);
  if (*handled) return r;
  if (message == WM_LBUTTONDOWN) {
    *handled = true;
    RECT client;
    GetClientRect(Window(), &client);
    bool upper = GET_Y_LPARAM(lParam) < client.bottom / 2;
    FormEvent& event = upper ? OnSpinUp : OnSpinDown;
    if (event) event();
  }
  return 0;
}

LRESULT SpinButton::OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    FormEvent& event = wParam == VK_UP ? OnSpinUp : OnSpinDown;
    if (event) event();
    return 0;
  }
  return DefWindowProc(Window(), message, wParam, lParam);
}

}  // namespace korv
