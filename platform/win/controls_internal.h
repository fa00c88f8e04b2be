#pragma once
// Inside the layer: helpers the built-in controls and the dialog manager share.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/window_impl.h"

namespace korv {

// WM_COMMAND to the control's parent with the notification code.
void NotifyParent(HWND control, unsigned code);
// The button kind (BS_*) of a BUTTON-class control, or -1 for others.
int ButtonKind(HWND window);
bool IsEditControl(HWND window);
// Clicks a button as the user would: auto check boxes and radio buttons
// change state, then BN_CLICKED goes to the parent.
void ClickButton(HWND button);

// Shared by the built-in control classes, one file each.
namespace controls {

struct ControlState : WindowExtension {
  int programmatic = 0;  // >0 while the layer itself changes the widget
};

// Marks the widget changes made in its scope as the layer's own, so the
// signals they raise send no notification to the parent; the mark goes
// however the scope is left.
class ProgrammaticChange {
 public:
  explicit ProgrammaticChange(ControlState* state) : state_(state) {
    if (state_) ++state_->programmatic;
  }
  ~ProgrammaticChange() {
    if (state_) --state_->programmatic;
  }
  ProgrammaticChange(const ProgrammaticChange&) = delete;
  ProgrammaticChange& operator=(const ProgrammaticChange&) = delete;

 private:
  ControlState* state_;
};

template <typename T>
T* StateOf(HWND window) {
  return IsLive(window) ? dynamic_cast<T*>(window->controlState.get()) : nullptr;
}

// Item data roles of list and combo box items: the Windows-1252 text and
// the caller's item data.
inline constexpr int kTextRole = Qt::UserRole;
inline constexpr int kDataRole = Qt::UserRole + 1;

bool StartsWithNoCase(const std::string& text, const std::string& prefix);
// Copies a Windows-1252 text into a caller's buffer of `size` bytes.
LRESULT CopyOut(const std::string& text, char* buffer, std::size_t size);
// Shows "&File" as the toolkit would, and a label's "&&" as one '&'.
QString LabelText(const std::string& text, bool noPrefix);
// Puts the toolkit widget into the control's window.
void Attach(HWND window, QWidget* control, std::unique_ptr<ControlState> state);
// Messages every built-in control answers the same way.
bool CommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Prefix (or exact) search after `start`, wrapping round, without regard to case.
int FindItem(int count, int start, const std::function<std::string(int)>& textAt, const std::string& wanted,
             bool exact);
// Copies an item's text with its NUL into the caller's buffer.
LRESULT CopyItemText(const std::string& text, LPARAM lParam, LRESULT error);

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScrollProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace controls

}  // namespace korv
