/*
 * Turns window properties and the X window tree into plain values. ManagedWindows reads the
 * stacking list from the root window and has Describe take a snapshot of each entry; the searches
 * by title, ActiveWindow and DescribeWindows all work on that result. Popups and
 * HoldsKeyboardFocus walk the window tree instead. Nothing is kept between calls, so a result
 * shows the desktop at the time of asking, and a window in it may since have closed.
 */
#include "desktop/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace korv::desktop {
namespace {

// Reads a property made of 32-bit items, at most 4096 of them. A missing property, one of another
// type and a failed request all give an empty list, so callers need no error path of their own.
std::vector<unsigned long> CardinalList(Display* display, Window window, const char* name, Atom type) {
  Atom property = XInternAtom(display, name, False);
  Atom actual;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    // Xlib returns 32-bit items as an array of longs, even where a long has 64 bits; reading them
    // as 32-bit integers would give wrong values there.
    auto* longs = reinterpret_cast<unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

// Prefers the UTF-8 title and falls back on the older WM_NAME when that is missing or empty. The
// length of 1024 counts units of four bytes, so up to 4096 bytes of title are read.
std::string Title(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom actual;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &actual, &format, &count, &after, &data) ==
          Success &&
      data && count > 0) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// If the window has closed in the meantime, the attributes are not found and the result keeps
// empty rectangles and viewable false.
TopWindow Describe(Display* display, Window window) {
  TopWindow top;
  top.id = window;
  top.title = Title(display, window);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes)) {
    int x = 0, y = 0;
    Window child;
    // The position in the attributes is relative to the parent, which is the frame once the window
    // manager has put one round the window. Translating the window's own corner to the root gives
    // screen coordinates.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    top.client = {x, y, attributes.width, attributes.height};
    top.viewable = attributes.map_state == IsViewable;
  }
  std::vector<unsigned long> extents = CardinalList(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  top.outer = top.client;
  // The extents come as left, right, top, bottom. With 2, 2, 20, 4, a client of 400x300 at (100,
  // 120) gets an outer rectangle of 404x324 at (98, 100).
  if (extents.size() == 4) {
    top.outer.x -= static_cast<int>(extents[0]);
    top.outer.y -= static_cast<int>(extents[2]);
    top.outer.width += static_cast<int>(extents[0] + extents[1]);
    top.outer.height += static_cast<int>(extents[2] + extents[3]);
  }
  Window owner = 0;
  if (XGetTransientForHint(display, window, &owner)) top.transientFor = owner;
  int maximizedWays = 0;
  for (unsigned long atom : CardinalList(display, window, "_NET_WM_STATE", XA_ATOM)) {
    if (atom == XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False) ||
        atom == XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)) {
      ++maximizedWays;
    }
  }
  // A window maximised in one direction only reaches 1 and does not count.
  top.maximized = maximizedWays == 2;
  return top;
}

}  // namespace

std::vector<TopWindow> ManagedWindows(Display* display) {
  XSync(display, False);
  std::vector<unsigned long> stacking =
      CardinalList(display, DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  std::vector<TopWindow> windows;
  for (std::size_t i = 0; i < stacking.size(); ++i) {
    TopWindow top = Describe(display, static_cast<Window>(stacking[i]));
    top.stackIndex = static_cast<int>(i);
    windows.push_back(top);
  }
  return windows;
}

// A match gives way to a later one only when it is hidden and the later one is viewable. With a
// hidden match at index 0 and viewable ones at 2 and 3, the window at 2 is returned.
std::optional<TopWindow> FindWindow(Display* display, const std::string& title) {
  std::optional<TopWindow> found;
  for (const TopWindow& w : ManagedWindows(display)) {
    if (w.title == title && (!found || (w.viewable && !found->viewable))) found = w;
  }
  return found;
}

// Chooses among several matches as FindWindow does. An empty prefix matches every window.
std::optional<TopWindow> FindWindowStartingWith(Display* display, const std::string& prefix) {
  std::optional<TopWindow> found;
  for (const TopWindow& w : ManagedWindows(display)) {
    if (w.title.rfind(prefix, 0) == 0 && (!found || (w.viewable && !found->viewable))) found = w;
  }
  return found;
}

FrameBoxes FrameBoxesOf(Display* display, Window window) {
  FrameBoxes boxes;
  // Flags, functions, decorations: without hints every box is asked for.
  Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  std::vector<unsigned long> hints = CardinalList(display, window, "_MOTIF_WM_HINTS", motif);
  constexpr unsigned long kFunctionsGiven = 1, kDecorationsGiven = 2;
  constexpr unsigned long kFunctionAll = 1, kFunctionMinimise = 8, kFunctionMaximise = 16;
  constexpr unsigned long kDecorationAll = 1, kDecorationMinimise = 32, kDecorationMaximise = 64;
  // Fewer than three items count as no hints. The flags are then 0, and the tests below stop
  // before they index into the list.
  unsigned long flags = hints.size() >= 3 ? hints[0] : 0;
  // A box is not asked for only when functions and decorations are both given and neither names
  // it. With flags 3, functions 8 and decorations 0, minimise is asked for and maximise is not.
  auto asks = [&](unsigned long function, unsigned long decoration) {
    bool byFunction = !(flags & kFunctionsGiven) || (hints[1] & (kFunctionAll | function));
    bool byDecoration = !(flags & kDecorationsGiven) || (hints[2] & (kDecorationAll | decoration));
    return byFunction || byDecoration;
  };
  boxes.asksForMinimise = asks(kFunctionMinimise, kDecorationMinimise);
  boxes.asksForMaximise = asks(kFunctionMaximise, kDecorationMaximise);
  for (unsigned long atom : CardinalList(display, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)) {
    char* name = XGetAtomName(display, static_cast<Atom>(atom));
    if (!name) continue;
    std::string action = name;
    XFree(name);
    if (action == "_NET_WM_ACTION_MINIMIZE") boxes.minimiseAllowed = true;
    if (action == "_NET_WM_ACTION_MAXIMIZE_HORZ" || action == "_NET_WM_ACTION_MAXIMIZE_VERT") {
      boxes.maximiseAllowed = true;
    }
    if (action == "_NET_WM_ACTION_RESIZE") boxes.resizeAllowed = true;
  }
  return boxes;
}

std::optional<TopWindow> ActiveWindow(Display* display) {
  std::vector<unsigned long> active =
      CardinalList(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  // An id of 0 is how the window manager says that no window is active.
  if (active.empty() || active[0] == 0) return std::nullopt;
  for (const TopWindow& w : ManagedWindows(display)) {
    if (w.id == active[0]) return w;
  }
  return std::nullopt;
}

bool HoldsKeyboardFocus(Display* display, Window window) {
  Window focus = 0;
  int revert = 0;
  // The answer can also be None or PointerRoot, which are not windows and must not be passed to
  // XQueryTree.
  XGetInputFocus(display, &focus, &revert);
  // The focus may be on a window inside the top-level one.
  while (focus != 0 && focus != PointerRoot && focus != DefaultRootWindow(display)) {
    if (focus == window) return true;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Fails when the window closed during the climb; the focus is then reported as not held.
    if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    focus = parent;
  }
  return false;
}

std::vector<ScreenRect> Popups(Display* display) {
  XSync(display, False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<ScreenRect> popups;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return popups;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    // Direct children of the root have positions that are already screen coordinates, so no
    // translation is needed. Windows one pixel wide or high are left out.
    if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect && a.map_state == IsViewable &&
        a.width > 1 && a.height > 1) {
      popups.push_back(ScreenRect{a.x, a.y, a.width, a.height});
    }
  }
  if (children) XFree(children);
  return popups;
}

std::optional<ScreenRect> TopmostPopup(Display* display) {
  // Children come bottom to top: the last one is the topmost.
  std::vector<ScreenRect> popups = Popups(display);
  if (popups.empty()) return std::nullopt;
  return popups.back();
}

// Each window gets a line with its title, client size and position, such as 400x300+100+120,
// followed by the states that apply.
std::string DescribeWindows(Display* display) {
  std::string text = "windows (bottom to top):";
  for (const TopWindow& w : ManagedWindows(display)) {
    text += "\n  \"" + w.title + "\" " + std::to_string(w.client.width) + "x" + std::to_string(w.client.height) +
            "+" + std::to_string(w.client.x) + "+" + std::to_string(w.client.y) + (w.viewable ? "" : " (hidden)") + (w.maximized ? " maximized" : "") +
            (w.transientFor ? " transient" : "");
  }
  return text;
}

}  // namespace korv::desktop
