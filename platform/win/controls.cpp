// What the built-in control classes (STATIC, BUTTON, EDIT, LISTBOX,
// COMBOBOX, SCROLLBAR) share: attaching the toolkit widget, the messages
// every control answers alike and text copying; and the
// registration of the classes. Each class has a file of its own.

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/text/ansi_case.h"
#include "platform/win/controls_internal.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"

namespace korv {
namespace controls {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

// Copies a Windows-1252 text into a caller's buffer of `size` bytes.
LRESULT CopyOut(const std::string& text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<LRESULT>(length);
}

// Shows "&File" as the toolkit would (it uses '&' the same way), and a
// label's "&&" as one '&'.
QString LabelText(const std::string& text, bool noPrefix) {
  if (noPrefix) return ToQt(text);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return ToQt(out);
}

void Attach(HWND window, QWidget* control, std::unique_ptr<ControlState> state) {
  // The control paints itself; around it (a label's or check box's
  // background) the parent shows through.
  window->widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
  window->control = control;
  FillHostWithControl(control, window->widget);
  control->setMouseTracking(true);
  control->show();
  window->controlState = std::move(state);
}

// Messages every built-in control answers the same way.
bool CommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_ENABLE:
      if (window->control) window->control->setEnabled(wParam != 0);
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        if (GetFocus() != window && IsWindowEnabled(window)) {
          SetFocus(window);
          // The field that had the focus refused to let it go: the click
          // does nothing here.
          if (IsLive(window) && GetFocus() != window) {
            *result = 0;
            return true;
          }
        }
      }
      if (IsLive(window)) ReplayMouse(window, message, wParam, lParam);
      *result = 0;
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      ReplayKey(window, message, wParam, lParam);
      *result = 0;
      return true;
    default:
      return false;
  }
}

// Prefix (or exact) search after `start`, wrapping round, without regard to case.
int FindItem(int count, int start, const std::function<std::string(int)>& textAt, const std::string& wanted,
             bool exact) {
  if (count <= 0) return -1;
  int first = (start < 0 || start >= count) ? 0 : start + 1;
  for (int n = 0; n < count; ++n) {
    int i = (first + n) % count;
    std::string text = textAt(i);
    if (exact ? EqualsNoCase(text, wanted) : StartsWithNoCase(text, wanted)) return i;
  }
  return -1;
}

// Copies an item's text with its NUL into the caller's buffer, which must
// hold the text's length + 1 bytes; gives the length, or `error` when there
// is no buffer.
LRESULT CopyItemText(const std::string& text, LPARAM lParam, LRESULT error) {
  char* buffer = reinterpret_cast<char*>(lParam);
  if (!buffer) return error;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

}  // namespace controls

void NotifyParent(HWND control, unsigned code) {
  if (!IsLive(control) || !IsLive(control->parent)) return;
  SendMessage(control->parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(control->id), code),
              reinterpret_cast<LPARAM>(control));
}

void RegisterSystemClasses() {
  struct SystemClass {
    const char* name;
    WNDPROC proc;
  } classes[] = {
      {"STATIC", controls::StaticProc}, {"BUTTON", controls::ButtonProc}, {"EDIT", controls::EditProc}, {"LISTBOX", controls::ListProc},
      {"COMBOBOX", controls::ComboProc}, {"SCROLLBAR", controls::ScrollProc},
  };
  for (const SystemClass& c : classes) {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = c.proc;
    wc.hCursor = LoadCursor(nullptr, c.proc == controls::EditProc ? IDC_IBEAM : IDC_ARROW);
    wc.cbWndExtra = 0;
    wc.lpszClassName = c.name;
    RegisterClass(wc);
  }
  RegisterDialogClass();
}

}  // namespace korv
