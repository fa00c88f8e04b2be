#pragma once
// The top-level windows of the desktop as the window manager lists them:
// found by their title, with the rectangle of their client area on the
// screen, their owner (the transient-for hint) and their place in the
// stacking order.
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace korv::desktop {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
};

struct TopWindow {
  Window id = 0;
  std::string title;
  ScreenRect client;  // the program's own window, without the frame
  ScreenRect outer;   // with the frame the window manager drew round it
  Window transientFor = 0;
  bool viewable = false;
  bool maximized = false;  // the window manager shows it maximised both ways
  int stackIndex = -1;  // 0 at the bottom; larger is nearer the viewer
};

// Every managed window, bottom to top.
std::vector<TopWindow> ManagedWindows(Display* display);
// The managed window whose title is exactly `title`, viewable ones first.
std::optional<TopWindow> FindWindow(Display* display, const std::string& title);
// The managed window whose title starts with `prefix`.
std::optional<TopWindow> FindWindowStartingWith(Display* display, const std::string& prefix);
// The window that has the input focus (its managed top-level window), if any.
std::optional<TopWindow> ActiveWindow(Display* display);
// Whether the X server sends the keyboard's keys to `window` (or a window
// inside it).
bool HoldsKeyboardFocus(Display* display, Window window);
// The pop-ups shown (drop-down lists, menus, tooltips: unmanaged
// override-redirect windows), bottom to top.
std::vector<ScreenRect> Popups(Display* display);
// The topmost pop-up shown (a drop-down list, a menu): an unmanaged
// override-redirect window.
std::optional<ScreenRect> TopmostPopup(Display* display);
// What the program asks of the window manager for the frame of `window`
// (the Motif hints' functions and decorations) and what the window
// manager then lets a person do with it (_NET_WM_ALLOWED_ACTIONS).
struct FrameBoxes {
  bool asksForMinimise = false;
  bool asksForMaximise = false;
  bool minimiseAllowed = false;
  bool maximiseAllowed = false;
  bool resizeAllowed = false;
};
FrameBoxes FrameBoxesOf(Display* display, Window window);
// The titles of the managed windows, for failure messages.
std::string DescribeWindows(Display* display);

}  // namespace korv::desktop
