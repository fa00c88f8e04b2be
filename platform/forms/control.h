#pragma once
// What every control of a form has: a name (and an index inside a control
// array), a place in its container in twips, visibility, enabled state, tab
// order, focus and the key, mouse and focus events. A control is a member
// of its form object; its window exists while the form is loaded, and the
// control keeps its properties when the window does not exist.
#include <string>

#include "platform/forms/form_types.h"
#include "platform/win/win_types.h"

namespace korv {

class Form;
class Frame;

class Control {
 public:
  // `container` is the frame the control sits in (nullptr: the form).
  Control(Form& form, std::string name, Frame* container = nullptr);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  // The element's index in its control array, -1 for a single control.
  int Index() const { return index_; }
  Form& Parent() const { return form_; }
  Frame* Container() const { return container_; }

  // Position inside the container and size, in twips.
  void Move(double left, double top, double width, double height);
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }

  // Visible and Enabled as set; a control inside an invisible or disabled
  // frame is shown or usable only when the frame is.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int TabIndex() const { return tabIndex_; }
  // Places the control at `index` in the form's tab order; the controls
  // from there on move one place up, as the runtime renumbers them.
  void SetTabIndex(int index);
  bool TabStop() const { return tabStop_; }
  std::string Tag;

  // Moves the focus here (LostFocus of the control that had it, then
  // GotFocus); refused (false) while the control cannot take it.
  bool SetFocus();
  bool HasFocus() const;
  // Whether the user can reach it: loaded, visible and enabled, with its
  // frames and its form.
  bool Usable() const;

  FormEvent OnGotFocus;
  FormEvent OnLostFocus;
  KeyEvent OnKeyDown;
  KeyEvent OnKeyUp;
  KeyPressEvent OnKeyPress;
  MouseEvent OnMouseDown;
  MouseEvent OnMouseMove;
  MouseEvent OnMouseUp;

  // The control's window while the form is loaded (test driver, drawing).
  HWND Window() const { return window_; }

  // Inside the runtime.
  void SetIndex(int index) { index_ = index; }
  void CreateWindowOf(HWND formWindow);
  void DestroyWindowOf();
  virtual void HandleCommand(unsigned code) { (void)code; }
  // Whether Tab reaches the control's key events instead of moving the
  // focus (the grid).
  virtual bool WantsTab() const { return false; }
  // Whether the control can hold the focus at all (labels and frames
  // cannot).
  virtual bool CanTakeFocus() const { return true; }
  // Whether Enter and the arrow keys belong to the control rather than to
  // the form's default button and option groups.
  virtual bool IsCommandButton() const { return false; }
  virtual bool IsOptionButton() const { return false; }
  // The form's client area changed size (docked controls follow it).
  virtual void FormResized() {}
  // The control's place on the form in pixels (frames added in).
  RECT PixelRect() const;
  // Re-applies visibility and enabled state (a frame changed).
  void RefreshState();
  // The window procedure the control's window had before the runtime
  // subclassed it.
  WNDPROC BaseProcedure() const { return baseProc_; }
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
  // What the window does with a message the control did not take: the
  // class's procedure for a built-in control, OwnProcedure for the
  // runtime's own classes.
  LRESULT CallBase(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Makes the window inside the form's window at `rect` (pixels).
  virtual HWND MakeWindow(HWND formWindow, const RECT& rect) = 0;
  // Puts the properties kept while unloaded into the new window.
  virtual void ApplyToWindow() {}
  // The behaviour of the runtime's own control classes.
  virtual LRESULT OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam);
  // Whether a typed character reaches the window (after KeyPress).
  virtual bool AcceptsChar(int ascii) { (void)ascii; return true; }
  // Makes a window of a built-in class and subclasses it.
  HWND MakeBuiltIn(HWND formWindow, const RECT& rect, const char* className, const std::string& text,
                   std::uint32_t style);
  // Makes a window of one of the runtime's own classes (its procedure
  // calls HandleMessage).
  HWND MakeOwn(HWND formWindow, const RECT& rect, const char* className, std::uint32_t style);

 private:
  Form& form_;
  Frame* container_;
  std::string name_;
  int index_ = -1;
  double left_ = 0, top_ = 0, width_ = 1215, height_ = 375;
  bool visible_ = true;
  bool enabled_ = true;
  int tabIndex_ = 0;
  bool tabStop_ = true;
  HWND window_ = nullptr;
  WNDPROC baseProc_ = nullptr;
};

}  // namespace korv
