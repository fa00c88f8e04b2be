#include "platform/forms/mdi_form.h"

#include <algorithm>
#include <cmath>

#include "platform/forms/control.h"
#include "platform/forms/forms_state.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kIconWidth = 160;
constexpr int kIconHeight = 24;
constexpr int kCascadeStep = 24;
constexpr int kScrollBarWidth = 16;
constexpr int kScrollLine = 16;

}  // namespace

MdiForm::MdiForm(std::string name) : Form(std::move(name)) {}
MdiForm::~MdiForm() = default;

void MdiForm::AfterCreate() {
  if (!Window()) return;
  RECT client;
  GetClientRect(Window(), &client);
  // A status bar docked at the bottom keeps its strip.
  int bottom = client.bottom;
  for (Control* c : Controls()) {
    if (c->Window() && c->Visible() && c->Top() > 0 && c->Left() == 0) {
      RECT r = c->PixelRect();
      if (r.bottom >= client.bottom - 1) bottom = std::min(bottom, static_cast<int>(r.top));
    }
  }
  freeArea_ = RECT{0, 0, client.right, bottom};
  if (!client_) {
    RegisterFormsClasses();
    client_ = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right, bottom,
                             Window(), nullptr, nullptr, nullptr);
    hbar_ = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | SBS_HORZ, 0, 0, 0, 0, Window(), nullptr, nullptr, nullptr);
    vbar_ = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, 0, 0, 0, 0, Window(), nullptr, nullptr, nullptr);
  }
  UpdateScrollBars();
}

std::vector<HWND> MdiForm::PlacedChildWindows() const {
  std::vector<HWND> windows;
  for (Form* f : Children()) {
    if (f->Window() && IsWindowVisible(f->Window()) && f->WindowState() != kStateMinimized) {
      windows.push_back(f->Window());
    }
  }
  return windows;
}

RECT MdiForm::PlaceInClient(HWND child) const {
  RECT r;
  GetWindowRect(child, &r);
  POINT topLeft{r.left, r.top};
  ScreenToClient(client_, &topLeft);
  return RECT{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
}

void MdiForm::ChildLayoutChanged() { UpdateScrollBars(); }

void MdiForm::UpdateScrollBars() {
  if (!client_ || updating_) return;
  updating_ = true;
  // What the children cover, in the client area's coordinates, together
  // with the area itself: the part outside is what the bars scroll to.
  RECT covered{0, 0, 0, 0};
  bool any = false;
  for (HWND w : PlacedChildWindows()) {
    RECT placed = PlaceInClient(w);
    if (!any) covered = placed;
    covered = RECT{std::min(covered.left, placed.left), std::min(covered.top, placed.top),
                   std::max(covered.right, placed.right), std::max(covered.bottom, placed.bottom)};
    any = true;
  }
  const int fullWidth = freeArea_.right, fullHeight = freeArea_.bottom;
  bool needH = false, needV = false;
  // A bar takes room from the other direction, which may then need its
  // own bar too: two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    int width = fullWidth - (needV ? kScrollBarWidth : 0);
    int height = fullHeight - (needH ? kScrollBarWidth : 0);
    needH = any && (covered.left < 0 || covered.right > width);
    needV = any && (covered.top < 0 || covered.bottom > height);
  }
  const int width = std::max(0, fullWidth - (needV ? kScrollBarWidth : 0));
  const int height = std::max(0, fullHeight - (needH ? kScrollBarWidth : 0));
  MoveWindow(client_, 0, 0, width, height, true);
  if (needH) {
    // The thumb's place is how far the view has moved right of the
    // leftmost child; its range how far it can go.
    const int left = std::min(0, static_cast<int>(covered.left));
    const int right = std::max(width, static_cast<int>(covered.right));
    MoveWindow(hbar_, 0, height, width, kScrollBarWidth, true);
    SendMessage(hbar_, SBM_SETRANGE, 0, right - left - width);
    SendMessage(hbar_, SBM_SETPOS, static_cast<WPARAM>(-left), 0);
  }
  if (needV) {
    const int top = std::min(0, static_cast<int>(covered.top));
    const int bottom = std::max(height, static_cast<int>(covered.bottom));
    MoveWindow(vbar_, width, 0, kScrollBarWidth, height, true);
    SendMessage(vbar_, SBM_SETRANGE, 0, bottom - top - height);
    SendMessage(vbar_, SBM_SETPOS, static_cast<WPARAM>(-top), 0);
  }
  ShowWindow(hbar_, needH ? SW_SHOWNA : SW_HIDE);
  ShowWindow(vbar_, needV ? SW_SHOWNA : SW_HIDE);
  updating_ = false;
}

void MdiForm::OwnScrollBarMoved(bool vertical, unsigned code, int position) {
  HWND bar = vertical ? vbar_ : hbar_;
  if (!bar || !IsWindowVisible(bar)) return;
  int minimum = 0, maximum = 0;
  SendMessage(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
  const int now = static_cast<int>(SendMessage(bar, SBM_GETPOS, 0, 0));
  RECT area;
  GetClientRect(client_, &area);
  const int page = std::max(1, static_cast<int>(vertical ? area.bottom : area.right));
  int wanted = now;
  switch (code) {
    case SB_LINEUP: wanted = now - kScrollLine; break;
    case SB_LINEDOWN: wanted = now + kScrollLine; break;
    case SB_PAGEUP: wanted = now - page; break;
    case SB_PAGEDOWN: wanted = now + page; break;
    case SB_TOP: wanted = minimum; break;
    case SB_BOTTOM: wanted = maximum; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: wanted = position; break;
    default: return;
  }
  wanted = std::clamp(wanted, minimum, maximum);
  const int shift = wanted - now;
  if (shift == 0) return;
  // Scrolling moves every child the other way, as the view moves over them.
  updating_ = true;
  for (Form* f : Children()) {
    HWND w = f->Window();
    if (!w) continue;
    RECT r = PlaceInClient(w);
    MoveWindow(w, r.left - (vertical ? 0 : shift), r.top - (vertical ? shift : 0), r.right - r.left,
               r.bottom - r.top, true);
  }
  updating_ = false;
  UpdateScrollBars();
}

POINT MdiForm::NewChildOrigin(int width, int height, POINT asked) {
  (void)asked;
  if (!client_) return POINT{0, 0};
  RECT area;
  GetClientRect(client_, &area);
  // Each new child one caption lower and to the right of the one before,
  // back at the corner when it would run past the client area.
  int slot = nextChildSlot_;
  if (slot > 0 && (slot * kCascadeStep + height > area.bottom || slot * kCascadeStep + width > area.right)) slot = 0;
  nextChildSlot_ = slot + 1;
  return POINT{slot * kCascadeStep, slot * kCascadeStep};
}

std::vector<Form*> MdiForm::Children() const {
  std::vector<Form*> children;
  for (Form* f : LoadedForms()) {
    if (f->MdiFrame() == this) children.push_back(f);
  }
  return children;
}

Form* MdiForm::ActiveChild() const {
  std::vector<Form*> children = Children();
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it) {
    if (std::find(children.begin(), children.end(), *it) != children.end()) return *it;
  }
  return children.empty() ? nullptr : children.back();
}

void MdiForm::ActiveChildClosed() {
  if (Form* next = ActiveChild(); next && next->Visible()) next->Activate();
}

void MdiForm::ActivateNextChild(bool backwards) {
  // The visible children, the active one first, then the others from the
  // most recently active to the least.
  std::vector<Form*> order;
  for (Form* f : Children()) {
    if (f->Visible()) order.push_back(f);
  }
  auto recency = [this](Form* f) {
    auto it = std::find(zOrder_.begin(), zOrder_.end(), f);
    return it == zOrder_.end() ? -1 : static_cast<int>(it - zOrder_.begin());
  };
  std::stable_sort(order.begin(), order.end(), [&](Form* a, Form* b) { return recency(a) > recency(b); });
  if (order.empty()) return;
  Form* active = order.front();
  HWND focus = GetFocus();
  const bool holdsFocus = focus && (focus == active->Window() || IsChild(active->Window(), focus));
  // With no child holding the focus, the first key gives it to the active one.
  Form* next = !holdsFocus ? active : backwards ? order.back() : order.size() > 1 ? order[1] : active;
  next->Activate();
  if (!backwards && next != active) {
    // The child left goes behind all the others.
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), active), zOrder_.end());
    zOrder_.insert(zOrder_.begin(), active);
  }
}

void MdiForm::ChildActivated(Form* child) {
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), child), zOrder_.end());
  zOrder_.push_back(child);
}

void MdiForm::ChildStateChanged(Form* child, int state) {
  if (!client_ || !child->Window()) return;
  // The whole area the status bar leaves, scroll bars or not.
  RECT area = freeArea_;
  if (state == kStateMaximized) {
    MoveWindow(child->Window(), 0, 0, area.right, area.bottom, true);
  } else if (state == kStateMinimized) {
    Arrange(kMdiArrangeIcons);
  }
}

void MdiForm::Arrange(int how) {
  if (!client_) return;
  // Arranged children fit the whole area, so no scroll bar takes room.
  RECT area = freeArea_;
  std::vector<Form*> normal, icons;
  for (Form* f : Children()) {
    if (!f->Visible()) continue;
    (f->WindowState() == kStateMinimized ? icons : normal).push_back(f);
  }
  // Icons line up along the bottom, left to right.
  int iconRows = 0;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    int perRow = std::max(1, static_cast<int>(area.right) / kIconWidth);
    int row = static_cast<int>(i) / perRow, col = static_cast<int>(i) % perRow;
    iconRows = row + 1;
    MoveWindow(icons[i]->Window(), col * kIconWidth, area.bottom - (row + 1) * kIconHeight, kIconWidth, kIconHeight,
               true);
  }
  if (how == kMdiArrangeIcons || normal.empty()) return;
  int height = area.bottom - iconRows * kIconHeight;
  int n = static_cast<int>(normal.size());
  for (int i = 0; i < n; ++i) {
    Form* f = normal[static_cast<std::size_t>(i)];
    if (how == kMdiCascade) {
      // Three quarters of the area each, stepping down and right, and
      // starting again at the corner before one would run past the edge.
      int w = std::max(100, area.right * 3 / 4), h = std::max(80, height * 3 / 4);
      int places = 1 + std::max(0, std::min(static_cast<int>(area.right) - w, height - h) / kCascadeStep);
      int place = i % places;
      MoveWindow(f->Window(), place * kCascadeStep, place * kCascadeStep, w, h, true);
    } else if (how == kMdiTileHorizontal) {
      // One above the other.
      int h = height / n;
      MoveWindow(f->Window(), 0, i * h, area.right, h, true);
    } else {
      int w = area.right / n;
      MoveWindow(f->Window(), i * w, 0, w, height, true);
    }
  }
}

}  // namespace korv
