/*
 * Plays the user's part against live forms and gathers what went wrong. A control action usually
 * checks that the control can be reached, moves the focus, delivers the input and pumps the event
 * queue, so the program's handlers have run when the call returns. Failures and queued form
 * scripts sit in the shared state behind FormsRt(), not in the driver object. A failed action adds
 * a line there and returns, and the test goes on until it reads Failures(). Scripts for forms and
 * pop-up menus must be queued before the action that opens them.
 */
#include "platform/forms/form_driver.h"

#include <algorithm>

#include "platform/forms/form.h"
#include "platform/forms/form_menu.h"
#include "platform/forms/forms_state.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"
#include "platform/forms/tray_icon.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {

// Takes the oldest script queued under the form's name; false means none was queued. The script
// leaves the queue before it runs, so if it shows a form of the same name again, that one gets the
// next script and not this one.
bool RunFormDriver(Form& form) {
  auto& drivers = FormsRt().formDrivers;
  auto it = drivers.find(form.Name());
  if (it == drivers.end() || it->second.empty()) return false;
  auto driver = std::move(it->second.front());
  it->second.pop_front();
  // Input and paints already queued are handled first, so the script meets a settled form.
  DoEvents();
  driver(form);
  return true;
}

FormDriver::FormDriver() {
  EnsureForms();
  BeginUiScript();
  // The list outlives a driver object, so lines left by an earlier test are dropped here.
  FormsRt().failures.clear();
}

FormDriver::~FormDriver() {
  EndUiScript();
  // Scripts that never ran are dropped without a report, so Failures() has to be read before the
  // driver is destroyed.
  FormsRt().formDrivers.clear();
}

void FormDriver::Pump() { DoEvents(); }

// Advances in steps that end at the nearest due time, pumping after each one. With a single timer
// due in 40 ms and set 40 ms on again by the pump, StepClock(100) advances 40, 40 and 20. Zero or
// a negative value only pumps once.
void FormDriver::StepClock(int milliseconds) {
  std::int64_t remaining = milliseconds;
  Pump();
  while (remaining > 0) {
    std::int64_t now = FormsNowMs();
    std::int64_t step = remaining;
    for (auto& [key, due] : FormsRt().timerDue) {
      // A timer still due after the pump belongs to nothing that runs; it
      // counts from now, so the steps do not shrink to nothing.
      if (due.first <= now) due.first = now + std::max(1, due.second);
      step = std::min(step, due.first - now);
    }
    clock_.Advance(step);
    remaining -= step;
    Pump();
  }
}

// Records a line such as "press Command_Yes: the control cannot be reached" and returns false, on
// which the actions give up.
bool FormDriver::Reachable(Control& control, const char* action) {
  if (control.Usable()) return true;
  FormsRt().failures.push_back(std::string(action) + " " + control.Name() + ": the control cannot be reached");
  return false;
}

void FormDriver::Focus(Control& control) {
  if (!Reachable(control, "focus")) return;
  // A control that takes no focus is passed over without a failure, so actions built on this can
  // still go on to click it.
  if (control.CanTakeFocus()) control.SetFocus();
  Pump();
}

void FormDriver::SetText(TextBox& box, const std::string& text) {
  if (!Reachable(box, "type into")) return;
  if (box.Locked()) {
    FormsRt().failures.push_back("type into " + box.Name() + ": the text box is locked");
    return;
  }
  Focus(box);
  // A limit of 0 means no limit. With a limit of 5, "abcdefg" goes in as "abcde".
  std::string typed = box.MaxLength() > 0 && static_cast<int>(text.size()) > box.MaxLength()
                          ? text.substr(0, static_cast<std::size_t>(box.MaxLength()))
                          : text;
  SetWindowText(box.Window(), typed.c_str());
  Pump();
}

void FormDriver::SetText(ComboBox& combo, const std::string& text) {
  if (!Reachable(combo, "type into")) return;
  Focus(combo);
  if (combo.Style == 2) {
    combo.SetText(text);
  } else {
    SetWindowText(combo.Window(), text.c_str());
    // The notification is passed on by hand once the text is in place, so the combo's change
    // handling sees the new text.
    combo.HandleCommand(CBN_EDITCHANGE);
  }
  Pump();
}

void FormDriver::Press(CommandButton& button) {
  if (!Reachable(button, "press")) return;
  Focus(button);
  // Moving the focus runs handlers that may disable the button or unload its form, so it is
  // checked again. A button lost this way is skipped without a failure.
  if (button.Usable()) SendMessage(button.Window(), BM_CLICK, 0, 0);
  Pump();
}

void FormDriver::Tick(CheckBox& box) {
  if (!Reachable(box, "tick")) return;
  Focus(box);
  if (box.Usable()) SendMessage(box.Window(), BM_CLICK, 0, 0);
  Pump();
}

void FormDriver::Choose(OptionButton& option) {
  if (!Reachable(option, "choose")) return;
  Focus(option);
  if (option.Usable()) SendMessage(option.Window(), BM_CLICK, 0, 0);
  Pump();
}

void FormDriver::Choose(ListBox& list, int index, int shift) {
  if (!Reachable(list, "choose in")) return;
  Focus(list);
  // Checked after the focus has moved, so items that a focus handler adds or removes are counted.
  if (index < 0 || index >= list.ListCount()) {
    FormsRt().failures.push_back("choose in " + list.Name() + ": no item " + std::to_string(index));
    return;
  }
  // Rows up to three below the top one are clicked where they are; others are scrolled to first.
  // The click lands 4 pixels into a 16-pixel row: item 5 with item 2 on top gives y = 3 * 16 + 4 =
  // 52.
  if (index < list.TopIndex() || index > list.TopIndex() + 3) list.SetTopIndex(index);
  int y = (index - list.TopIndex()) * 16 + 4;
  unsigned keys = ((shift & kShiftKey) ? MK_SHIFT : 0) | ((shift & kCtrlKey) ? MK_CONTROL : 0);
  SendMouseInput(list.Window(), WM_LBUTTONDOWN, 4, y, keys | MK_LBUTTON);
  SendMouseInput(list.Window(), WM_LBUTTONUP, 4, y, keys);
  Pump();
}

void FormDriver::DoubleClick(ListBox& list, int index) {
  Choose(list, index);
  // The first click may have run a handler that closed the form. The row is then worked out anew,
  // since the list may also have scrolled.
  if (!list.Usable()) return;
  int y = (index - list.TopIndex()) * 16 + 4;
  SendMouseInput(list.Window(), WM_LBUTTONDBLCLK, 4, y, MK_LBUTTON);
  SendMouseInput(list.Window(), WM_LBUTTONUP, 4, y, 0);
  Pump();
}

void FormDriver::Choose(ComboBox& combo, int index) {
  if (!Reachable(combo, "choose in")) return;
  Focus(combo);
  combo.DropDown();
  if (index < 0 || index >= combo.ListCount()) {
    FormsRt().failures.push_back("choose in " + combo.Name() + ": no item " + std::to_string(index));
    return;
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the notification is passed on separately,
  // after the selection is set.
  SendMessage(combo.Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  combo.HandleCommand(CBN_SELCHANGE);
  Pump();
}

void FormDriver::DropDown(ComboBox& combo) {
  if (!Reachable(combo, "drop down")) return;
  Focus(combo);
  combo.DropDown();
  Pump();
}

void FormDriver::Choose(DriveListBox& drives, const std::string& drive) {
  if (!Reachable(drives, "choose in")) return;
  Focus(drives);
  if (drives.SetDrive(drive) != 0) FormsRt().failures.push_back("choose in " + drives.Name() + ": no drive " + drive);
  Pump();
}

void FormDriver::ChooseMenu(MenuItem& item) {
  // A disabled or hidden menu further up blocks the item just as its own state does.
  for (MenuItem* m = &item; m; m = m->ParentItem()) {
    if (!m->Enabled() || !m->Visible()) {
      FormsRt().failures.push_back("menu " + item.Name() + " cannot be chosen");
      return;
    }
  }
  if (item.OnClick) item.OnClick();
  Pump();
}

void FormDriver::PressKey(unsigned virtualKey, int shift) {
  // The MK_ flags have none for Alt, so it travels as a separate modifier bit.
  unsigned modifiers = ((shift & kShiftKey) ? MK_SHIFT : 0) | ((shift & kCtrlKey) ? MK_CONTROL : 0) |
                       ((shift & kAltKey) ? kAltModifier : 0);
  SendKeyInput(virtualKey, modifiers);
  Pump();
}

void FormDriver::Type(const std::string& characters) {
  SendCharInput(characters);
  Pump();
}

void FormDriver::SendMouse(void* window, unsigned message, double x, double y, int button, int shift) {
  unsigned keys = ((button & kLeftButton) ? MK_LBUTTON : 0) | ((button & kRightButton) ? MK_RBUTTON : 0) |
                  ((shift & kShiftKey) ? MK_SHIFT : 0) | ((shift & kCtrlKey) ? MK_CONTROL : 0);
  SendMouseInput(static_cast<HWND>(window), message, static_cast<int>(x / kTwipsPerPixel + 0.5),
                 static_cast<int>(y / kTwipsPerPixel + 0.5), keys);
  Pump();
}

void FormDriver::MouseDown(Form& form, double x, double y, int button, int shift) {
  SendMouse(form.Window(), button == kRightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y, button, shift);
}

void FormDriver::MouseMove(Form& form, double x, double y, int button) {
  SendMouse(form.Window(), WM_MOUSEMOVE, x, y, button, 0);
}

void FormDriver::MouseUp(Form& form, double x, double y, int button, int shift) {
  // The button chooses the message only; 0 goes into the key state because the button is no longer
  // held once released.
  SendMouse(form.Window(), button == kRightButton ? WM_RBUTTONUP : WM_LBUTTONUP, x, y, 0, shift);
}

void FormDriver::Click(Form& form, double x, double y) {
  MouseDown(form, x, y);
  MouseUp(form, x, y);
}

// Follows the order Windows uses: down, up, double-click, up. The second press arrives as
// WM_LBUTTONDBLCLK in place of a button-down.
void FormDriver::DoubleClick(Form& form, double x, double y) {
  Click(form, x, y);
  SendMouse(form.Window(), WM_LBUTTONDBLCLK, x, y, kLeftButton, 0);
  MouseUp(form, x, y);
}

void FormDriver::MouseDown(Control& control, double x, double y, int button, int shift) {
  if (!Reachable(control, "click")) return;
  SendMouse(control.Window(), button == kRightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y, button, shift);
}

void FormDriver::MouseUp(Control& control, double x, double y, int button, int shift) {
  // Only the window is needed here: a control that its own mouse-down handler disabled still gets
  // the release.
  if (!control.Window()) return;
  SendMouse(control.Window(), button == kRightButton ? WM_RBUTTONUP : WM_LBUTTONUP, x, y, 0, shift);
}

void FormDriver::DoubleClick(Control& control, double x, double y) {
  MouseDown(control, x, y);
  MouseUp(control, x, y);
  if (!control.Window()) return;
  SendMouse(control.Window(), WM_LBUTTONDBLCLK, x, y, kLeftButton, 0);
  MouseUp(control, x, y);
}

void FormDriver::Close(Form& form) {
  if (!form.Loaded()) return;
  PostMessage(form.Window(), WM_CLOSE, 0, 0);
  Pump();
}

void FormDriver::ClickTray(TrayIcon& icon, int message) {
  if (!icon.Shown()) {
    FormsRt().failures.push_back("the tray icon is not shown");
    return;
  }
  icon.Notify(message);
  Pump();
}

// Scripts for one name run in the order queued, one for each showing.
void FormDriver::ScriptForm(const std::string& formName, std::function<void(Form&)> driver) {
  FormsRt().formDrivers[formName].push_back(std::move(driver));
}

void FormDriver::ScriptPopupChoice(MenuItem& item) { ScriptPopupMenuChoice(item.Command()); }

std::vector<std::string> FormDriver::Failures() const {
  std::vector<std::string> all = UiScriptFailures();
  all.insert(all.end(), FormsRt().failures.begin(), FormsRt().failures.end());
  for (const auto& [name, drivers] : FormsRt().formDrivers) {
    // Used-up queues stay in the map empty, hence the check. A name gives one line however many of
    // its scripts remain.
    if (!drivers.empty()) all.push_back("form " + name + " was scripted but not shown");
  }
  if (UnusedScriptEntries() > 0) all.push_back(std::to_string(UnusedScriptEntries()) + " scripted answers left over");
  return all;
}

bool FormDriver::GrabToPng(Form& form, const std::string& path) const {
  return form.Loaded() && GrabWindowToPng(form.Window(), path);
}

}  // namespace korv
