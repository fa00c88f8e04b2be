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
  if (!client_) {
    RegisterFormsClasses();
    client_ = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right, bottom,
                             Window(), nullptr, nullptr, nullptr);
  } else {
    MoveWindow(client_, 0, 0, client.right, bottom, true);
  }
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

void MdiForm::ChildActivated(Form* child) {
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), child), zOrder_.end());
  zOrder_.push_back(child);
}

void MdiForm::ChildStateChanged(Form* child, int state) {
  if (!client_ || !child->Window()) return;
  RECT area;
  GetClientRect(client_, &area);
  if (state == kStateMaximized) {
    MoveWindow(child->Window(), 0, 0, area.right, area.bottom, true);
  } else if (state == kStateMinimized) {
    Arrange(kMdiArrangeIcons);
  }
}

void MdiForm::Arrange(int how) {
  if (!client_) return;
  RECT area;
  GetClientRect(client_, &area);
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
      int w = std::max(100, area.right * 3 / 4), h = std::max(80, height * 3 / 4);
      MoveWindow(f->Window(), i * kCascadeStep, i * kCascadeStep, w, h, true);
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
