#pragma once
// A multiple-document frame: child forms (their MdiFrame set to this frame
// before they load) live inside its client area, which its menu bar and a
// docked status bar leave free. The frame knows its active child and
// arranges the children: cascaded, tiled one above the other or side by
// side, and the icons of minimised children lined up along the bottom.
#include "platform/forms/form.h"

namespace korv {

enum MdiArrange : int { kMdiCascade = 0, kMdiTileHorizontal = 1, kMdiTileVertical = 2, kMdiArrangeIcons = 3 };

class MdiForm : public Form {
 public:
  explicit MdiForm(std::string name);
  ~MdiForm() override;

  // The active child form (nullptr when none is loaded).
  Form* ActiveChild() const;
  void Arrange(int how);
  // The loaded children, oldest first.
  std::vector<Form*> Children() const;

  HWND ClientWindowForChildren() const override { return client_; }
  void ChildActivated(Form* child) override;
  void ChildStateChanged(Form* child, int state) override;
  void ChildLayoutChanged() override;
  void ActiveChildClosed() override;
  // Ctrl+F6 or Ctrl+Tab: the next child comes to the front and the active
  // one goes behind every other; with Shift, the child at the back comes
  // to the front.
  void ActivateNextChild(bool backwards);
  POINT NewChildOrigin(int width, int height, POINT asked) override;
  void OwnScrollBarMoved(bool vertical, unsigned code, int position) override;

  // The frame's scroll bars (nullptr before the frame loads); shown while
  // a child lies partly outside the client area.
  HWND HorizontalScrollBar() const { return hbar_; }
  HWND VerticalScrollBar() const { return vbar_; }

 protected:
  void AfterCreate() override;

 private:
  // Lays out the client area and the scroll bars for where the children are.
  void UpdateScrollBars();
  // Where a child's window lies in the client area, in pixels.
  RECT PlaceInClient(HWND child) const;
  // The visible, not minimised children's windows.
  std::vector<HWND> PlacedChildWindows() const;

  HWND client_ = nullptr;
  HWND hbar_ = nullptr;
  HWND vbar_ = nullptr;
  RECT freeArea_{};     // the frame's client area the status bar leaves
  bool updating_ = false;
  int nextChildSlot_ = 0;  // the cascade place the next new child takes
  std::vector<Form*> zOrder_;  // most recently activated last
};

}  // namespace korv
