#include "desktop/x_input.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <vector>

namespace korv::desktop {
namespace {

// Time between the events of one gesture: the toolkit reads a press and its
// release that arrive in the same instant correctly, but a double click
// must fall within its interval and still look like two clicks.
void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

void XInput::Flush() { XSync(display_, False); }

XInput::~XInput() {
  if (probe_ != 0) XDestroyWindow(display_, probe_);
}

// The window manager handles its events in order: once it has answered a
// request for a window's frame extents, sent now, it has handled all that
// came before.
void XInput::WaitForWindowManager() {
  const Window root = DefaultRootWindow(display_);
  if (probe_ == 0) {
    probe_ = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display_, probe_, PropertyChangeMask);
  }
  const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe_;
  request.xclient.message_type = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  Flush();
  for (int waited = 0; waited < 1000; waited += 2) {
    XEvent answer;
    while (XCheckTypedWindowEvent(display_, probe_, PropertyNotify, &answer)) {
      if (answer.xproperty.atom == extents) return;
    }
    Pause(2);
  }
}

void XInput::MoveTo(int x, int y) {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  Flush();
  Pause(15);
}

void XInput::Button(int button, bool down) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  Flush();
  // The window manager holds a press on a window back (its grab for focus
  // on click) until it has focused the window, then passes it on. Keys
  // sent at once after the click reach the program before the press does,
  // and land in the field that had the focus before: "2000" typed after a
  // click in a field came out as "20". A person never types within a
  // millisecond of a click, so the test waits until the window manager has
  // passed the press on.
  if (down) WaitForWindowManager();
}

void XInput::Click(int x, int y) {
  MoveTo(x, y);
  Button(1, true);
  Pause(20);
  Button(1, false);
  Pause(20);
}

void XInput::DoubleClick(int x, int y) {
  MoveTo(x, y);
  for (int i = 0; i < 2; ++i) {
    Button(1, true);
    Pause(15);
    Button(1, false);
    Pause(40);
  }
}

void XInput::Drag(int x, int y, int toX, int toY) {
  Press(x, y);
  MoveHeld(x, y, toX, toY);
  Release();
}

void XInput::Press(int x, int y) {
  MoveTo(x, y);
  Button(1, true);
  Pause(20);
}

void XInput::MoveHeld(int x, int y, int toX, int toY) {
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) MoveTo(x + (toX - x) * i / kSteps, y + (toY - y) * i / kSteps);
}

void XInput::Release() {
  Button(1, false);
  Pause(20);
}

void XInput::KeySym(unsigned long keysym, bool down) {
  KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) return;
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  Flush();
}

namespace {

unsigned long ModifierKeysym(const std::string& modifier) {
  if (modifier == "ctrl") return XK_Control_L;
  if (modifier == "shift") return XK_Shift_L;
  if (modifier == "alt") return XK_Alt_L;
  return NoSymbol;
}

}  // namespace

void XInput::Hold(const std::string& modifier) {
  KeySym(ModifierKeysym(modifier), true);
  Pause(10);
}

void XInput::LetGo(const std::string& modifier) {
  KeySym(ModifierKeysym(modifier), false);
  Pause(10);
}

void XInput::Key(const std::string& chord) {
  std::vector<unsigned long> held;
  std::string rest = chord;
  const std::pair<const char*, unsigned long> modifiers[] = {
      {"ctrl+", XK_Control_L}, {"shift+", XK_Shift_L}, {"alt+", XK_Alt_L}};
  for (bool found = true; found;) {
    found = false;
    for (const auto& [prefix, keysym] : modifiers) {
      if (rest.rfind(prefix, 0) == 0 && rest.size() > std::char_traits<char>::length(prefix)) {
        held.push_back(keysym);
        rest = rest.substr(std::char_traits<char>::length(prefix));
        found = true;
      }
    }
  }
  unsigned long keysym = XStringToKeysym(rest.c_str());
  for (unsigned long m : held) KeySym(m, true);
  KeySym(keysym, true);
  Pause(10);
  KeySym(keysym, false);
  for (auto m = held.rbegin(); m != held.rend(); ++m) KeySym(*m, false);
  Pause(15);
}

void XInput::TypeChar(char c) {
  unsigned long keysym = static_cast<unsigned char>(c);
  if (c == ' ') keysym = XK_space;
  if (c == '\n') keysym = XK_Return;
  KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) return;
  // Shift when the character sits on the key's shifted level.
  bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym && XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
  if (shift) KeySym(XK_Shift_L, true);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (shift) KeySym(XK_Shift_L, false);
  Flush();
  Pause(5);
}

void XInput::Type(const std::string& text) {
  for (char c : text) TypeChar(c);
  Pause(10);
}

}  // namespace korv::desktop
