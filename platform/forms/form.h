#pragma once
// A form: one top-level window of a form program with its controls, its
// events and its drawing surface. A program derives one class per form,
// declares the controls as members (frames before what they hold), places
// them and wires their events in the constructor; Load makes the windows,
// Show shows them (modally or not), Unload destroys them again. The form
// object and its controls keep their properties between loads; a program
// that wants a form as designed again makes a new form object.
//
//   class FrmDelete : public Form {
//    public:
//     explicit FrmDelete(JobQueueState& state) : Form("frmDelete"), state_(state) {
//       SetCaption("Delete");
//       cmdYes.SetCaption("&Yes");
//       cmdYes.Move(120, 1800, 1095, 375);
//       cmdYes.OnClick = [this] { YesClick(); };
//     }
//     CommandButton cmdYes{*this, "Command_Yes"};
//     ...
//   };
//
// Tab order follows declaration order unless SetTabIndex says otherwise.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form_types.h"
#include "platform/win/win_types.h"

namespace korv {

class Control;
class MenuItem;
class FormTimer;

class Form {
 public:
  explicit Form(std::string name);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }

  // Makes the window and every control's window and runs OnLoad; nothing
  // when already loaded.
  void Load();
  // Asks OnQueryUnload (with `mode`) and OnUnload, either of which may
  // cancel; then destroys the windows. False when cancelled or not loaded.
  bool Unload(int mode = kUnloadByCode);
  // Loads when needed and shows. A modal show returns when the form is
  // hidden or unloaded (or the program ends); every other form is disabled
  // meanwhile.
  void Show(int mode = kModeless);
  // Hides the form; a minimised form stays when the desktop has no
  // notification area.
  void Hide();
  bool Loaded() const { return window_ != nullptr; }
  bool Visible() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The outer rectangle in twips (screen for a top-level form, the frame's
  // client area for an MDI child).
  void Move(double left, double top, double width, double height);
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  // The client area in twips.
  double ScaleWidth() const;
  double ScaleHeight() const;
  int WindowState() const { return windowState_; }
  void SetWindowState(int state);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // A fixed dialog (no resizing, no maximise box) or a sizable window.
  void SetFixedBorder(bool fixed) { fixedBorder_ = fixed; }
  // Mouse pointer over the form; kPointerCustom shows the MouseIcon.
  int MousePointer() const { return mousePointer_; }
  void SetMousePointer(int pointer);
  void SetMouseIcon(void* cursor) { mouseIcon_ = cursor; }
  void* MouseIcon() const { return mouseIcon_; }
  // Key events go to the form first when set.
  bool KeyPreview = false;
  // Activates the form (brings it to the front).
  void Activate();

  // Drawing on the form's client area (twips). DrawMode kDrawXorPen
  // combines the pen with the pixels, so drawing twice restores them.
  std::uint32_t BackColor = 0xFFFFFF;  // 0x00BBGGRR
  std::uint32_t ForeColor = 0x000000;
  int DrawMode = kDrawCopyPen;
  int DrawStyle = kDrawSolid;
  int DrawWidth = 1;
  void Cls();
  void Line(double x1, double y1, double x2, double y2);
  void Line(double x1, double y1, double x2, double y2, std::uint32_t colour);
  // A circle, or the arc from `startAngle` to `endAngle` (radians,
  // counter-clockwise from the positive x axis) when they differ.
  void Circle(double x, double y, double radius, std::uint32_t colour, double startAngle = 0, double endAngle = 0);
  // Lines and circles drawn while a batch is open share one device context
  // and pen, and the form repaints once when the outermost batch closes: a
  // drawing of many thousand entities would otherwise take a device
  // context, a pen and a repaint request for each one.
  class DrawingBatch {
   public:
    explicit DrawingBatch(Form& form);
    ~DrawingBatch();
    DrawingBatch(const DrawingBatch&) = delete;
    DrawingBatch& operator=(const DrawingBatch&) = delete;

   private:
    Form& form_;
  };

  // Shows a pop-up menu (a top menu item with sub-items) at the mouse.
  void PopupMenu(MenuItem& menu);

  // Events.
  FormEvent OnLoad;
  FormEvent OnActivate;
  FormEvent OnDeactivate;
  FormEvent OnResize;
  FormEvent OnPaint;
  FormEvent OnClick;
  FormEvent OnDblClick;
  std::function<void(int& cancel, int mode)> OnQueryUnload;
  std::function<void(int& cancel)> OnUnload;
  KeyEvent OnKeyDown;
  KeyEvent OnKeyUp;
  KeyPressEvent OnKeyPress;
  MouseEvent OnMouseDown;
  MouseEvent OnMouseMove;
  MouseEvent OnMouseUp;

  // The form's window while loaded.
  HWND Window() const { return window_; }

  // Inside the runtime.
  void Register(Control& control);
  void Unregister(Control& control);
  void Register(MenuItem& item);
  void Register(FormTimer& timer);
  void Unregister(FormTimer& timer);
  const std::vector<Control*>& Controls() const { return controls_; }
  const std::vector<MenuItem*>& Menus() const { return menus_; }
  Control* ControlOfWindow(HWND window) const;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Whether the form is an MDI child, and of which frame.
  Form* MdiFrame() const { return mdiFrame_; }
  void SetMdiFrame(Form* frame) { mdiFrame_ = frame; }
  // An MDI frame learns which child came to the front, and a child's
  // change of window state, which it carries out.
  virtual void ChildActivated(Form* child) { (void)child; }
  virtual void ChildStateChanged(Form* child, int state) {
    (void)child;
    (void)state;
  }
  // A child's window moved, changed size, came or went: an MDI frame
  // shows scroll bars while a child lies beyond its client area.
  virtual void ChildLayoutChanged() {}
  // The active child closed (its window had the focus): an MDI frame
  // activates the child that was active before it.
  virtual void ActiveChildClosed() {}
  // Where a new child of `width` x `height` pixels opens, in the client
  // area of ClientWindowForChildren (an MDI frame places each apart).
  virtual POINT NewChildOrigin(int width, int height, POINT asked) {
    (void)width;
    (void)height;
    return asked;
  }
  // The form's own scroll bars moved (SB_ code and thumb position).
  virtual void OwnScrollBarMoved(bool vertical, unsigned code, int position) {
    (void)vertical;
    (void)code;
    (void)position;
  }
  // The window child forms live in (an MDI frame's client area).
  virtual HWND ClientWindowForChildren() const { return window_; }
  // Puts the form's menus into its window again (a caption or state of an
  // item changed).
  void RebuildMenus();
  // Closes the windows without events (the program ends).
  void DestroyWithoutEvents();

 protected:
  // Room the form keeps for itself at the bottom of its client area (a
  // status bar), in pixels.
  virtual void AfterCreate() {}

 private:
  void CreateFormWindow();
  void DestroyWindows();
  void FollowWindowRect();
  void RunModalLoop();
  // Makes the form a dialog of the active form while it is shown modally,
  // and a window of its own again after.
  void TieToOwner(bool tie);
  void MouseEventFor(UINT message, WPARAM wParam, LPARAM lParam);
  void KeyEventFor(UINT message, WPARAM wParam);
  // The open batch's device context with a pen for `colour` and the
  // drawing settings; null when no batch is open.
  HDC BatchDc(std::uint32_t colour);
  void CloseBatchDc();

  struct BatchPen;
  BatchPen* batch_ = nullptr;  // owned; made by the first drawing in a batch
  int batchDepth_ = 0;

  std::string name_;
  std::string caption_;
  double left_ = 0, top_ = 0, width_ = 4800, height_ = 3600;
  int windowState_ = kStateNormal;
  bool enabled_ = true;
  bool fixedBorder_ = false;
  int mousePointer_ = kPointerDefault;
  void* mouseIcon_ = nullptr;
  bool shown_ = false;
  int modalDepth_ = 0;
  std::uint32_t ownStyleBoxes_ = 0;  // the minimise and maximise boxes while not modal
  bool unloading_ = false;
  bool unloadingChildren_ = false;  // an MDI frame closing with its children
  HWND window_ = nullptr;
  HWND lastFocus_ = nullptr;
  Form* mdiFrame_ = nullptr;
  std::vector<Control*> controls_;
  std::vector<MenuItem*> menus_;
  std::vector<FormTimer*> timers_;
  // Button pressed in the client area, for Click and the mouse-up button.
  int mouseButtons_ = 0;
};

}  // namespace korv
