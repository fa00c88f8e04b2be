#pragma once
// Test driver of the form programs: a test acts as the user would (focus
// moves first, so LostFocus and GotFocus run; keys and clicks go through
// the message queue), holds the process's clock stepped (a TestClock) and
// steps it through the forms' timers, scripts modal forms, and reads what went wrong. Message boxes, pop-up
// menus and the common dialogs are scripted as in the windowing layer
// (ScriptMessageBoxAnswer, ScriptPopupMenuChoice, ScriptFileDialog,
// ScriptPrintDialog of platform/win/test_hooks.h).
#include <functional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/forms/form_types.h"

namespace korv {

class CheckBox;
class ComboBox;
class CommandButton;
class Control;
class DriveListBox;
class Form;
class ListBox;
class MenuItem;
class OptionButton;
class TextBox;
class TrayIcon;

class FormDriver {
 public:
  // Starts scripting (an unexpected message box or modal form is a
  // failure) and installs a stepped clock standing at the local time now.
  FormDriver();
  ~FormDriver();
  FormDriver(const FormDriver&) = delete;
  FormDriver& operator=(const FormDriver&) = delete;

  // Runs what is queued (input, paints, due timers).
  void Pump();
  // Moves the clock on, firing every timer that falls due on the way at its
  // own time; the local time moves with it.
  void StepClock(int milliseconds);
  // The stepped clock, to set its local time.
  TestClock& Clock() { return clock_; }

  // The user's actions. Each first moves the focus to the control as a
  // click or Tab would; acting on a control the user cannot reach (hidden,
  // disabled, form not loaded) is recorded as a failure instead.
  void Focus(Control& control);
  void SetText(TextBox& box, const std::string& text);
  void SetText(ComboBox& combo, const std::string& text);
  void Press(CommandButton& button);
  void Tick(CheckBox& box);
  void Choose(OptionButton& option);
  void Choose(ListBox& list, int index, int shift = 0);
  void DoubleClick(ListBox& list, int index);
  void Choose(ComboBox& combo, int index);
  void DropDown(ComboBox& combo);
  void Choose(DriveListBox& drives, const std::string& drive);
  void ChooseMenu(MenuItem& item);
  // Keys and characters to the control with the focus.
  void PressKey(unsigned virtualKey, int shift = 0);
  void Type(const std::string& characters);
  // Mouse input on a form or a control at a point in twips.
  void MouseDown(Form& form, double x, double y, int button = kLeftButton, int shift = 0);
  void MouseMove(Form& form, double x, double y, int button = 0);
  void MouseUp(Form& form, double x, double y, int button = kLeftButton, int shift = 0);
  void Click(Form& form, double x, double y);
  void DoubleClick(Form& form, double x, double y);
  void MouseDown(Control& control, double x, double y, int button = kLeftButton, int shift = 0);
  void MouseUp(Control& control, double x, double y, int button = kLeftButton, int shift = 0);
  void DoubleClick(Control& control, double x, double y);
  // The close box of the form's title bar.
  void Close(Form& form);
  // A mouse message of a tray icon (kTrayLeftUp, kTrayRightUp, ...).
  void ClickTray(TrayIcon& icon, int message);
  // Runs `driver` when a form of that name is next shown modally, inside
  // its modal loop; the driver must close or hide it.
  void ScriptForm(const std::string& formName, std::function<void(Form&)> driver);
  // Pop-up menus: the item the user will choose.
  void ScriptPopupChoice(MenuItem& item);

  // What went wrong: unexpected boxes, forms and dialogs, actions on
  // unreachable controls, scripted answers left over.
  std::vector<std::string> Failures() const;
  bool GrabToPng(Form& form, const std::string& path) const;

 private:
  bool Reachable(Control& control, const char* action);

  TestClock clock_;
  void SendMouse(void* window, unsigned message, double x, double y, int button, int shift);
};

}  // namespace korv
