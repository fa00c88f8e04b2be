#pragma once
// Pointer and keyboard input sent through the X server's XTest extension:
// the programs receive it exactly as they would from a person's mouse and
// keyboard, through the window manager's focus and stacking.
#include <X11/Xlib.h>

#include <string>

namespace korv::desktop {

class XInput {
 public:
  explicit XInput(Display* display) : display_(display) {}
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  void MoveTo(int x, int y);
  void Click(int x, int y);
  void DoubleClick(int x, int y);
  // Presses the left button at (x, y), moves with it held to (toX, toY) in
  // steps, and lets it go there.
  void Drag(int x, int y, int toX, int toY);
  // The halves of a drag, for a gesture with keys between them: presses the
  // left button at (x, y) and keeps it down; moves with it held to (toX,
  // toY) in steps; lets it go where the pointer is.
  void Press(int x, int y);
  void MoveHeld(int x, int y, int toX, int toY);
  void Release();
  // A key by its keysym name ("Return", "Escape", "Down", "a", "F4"), with
  // modifiers held around it: any of "ctrl+", "shift+", "alt+" before it
  // ("ctrl+i", "alt+f").
  void Key(const std::string& chord);
  // Presses a modifier ("ctrl", "shift", "alt") and keeps it down, as a
  // person holds it while the program answers the key pressed with it;
  // LetGo releases it.
  void Hold(const std::string& modifier);
  void LetGo(const std::string& modifier);
  // Types printable ASCII text, holding Shift where a character needs it.
  void Type(const std::string& text);
  // Returns once the window manager has handled everything that happened
  // before the call (at most a second when it does not answer).
  void WaitForWindowManager();

 private:
  void Button(int button, bool down);
  void KeySym(unsigned long keysym, bool down);
  void TypeChar(char c);
  void Flush();

  Display* display_;
  // An unmapped window of the test's own, whose frame extents the window
  // manager is asked for (see WaitForWindowManager).
  Window probe_ = 0;
};

}  // namespace korv::desktop
