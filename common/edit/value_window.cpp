#include "common/edit/value_window.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "common/annot_core/frame_services.h"
#include "common/draw/dc_sink.h"
#include "common/edit/drag.h"
#include "common/frame/window/frame_state.h"
#include "common/program/program_state.h"
#include "common/program/scoped_install.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kValueWindowId = 1;

struct ValueEditProcedure {
  WNDPROC procedure = nullptr;
};

WNDPROC& EditProcedure() { return ProgramMember<ValueEditProcedure>().procedure; }

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = EditProcedure();
  return procedure != nullptr ? CallWindowProc(procedure, window, message, wParam, lParam) : 0;
}

// Runs a key operation with the main window disabled and the drawing
// switch for dragged parts set, and gives focus and capture back after.
template <typename Operation>
bool WithDrawingContext(HWND window, Operation operation) {
  HWND main = GetParent(window);
  DragState& drag = GetDragState();
  if (drag.design == nullptr) return false;
  // The field keeps its selection across the operation, so digits typed
  // next still replace a selected step.
  std::uint32_t selStart = 0;
  std::uint32_t selEnd = 0;
  SendMessage(window, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
              reinterpret_cast<LPARAM>(&selEnd));
  EnableWindow(main, false);
  bool handled = false;
  {
    ScopedValue<bool> dragging(Switches().dragging, true);
    HDC dc = GetDC(main);
    DcDrawSink sink(dc);
    handled = operation(dc != nullptr ? static_cast<DrawSink*>(&sink) : nullptr, *drag.design);
    if (dc != nullptr) ReleaseDC(main, dc);
  }
  EnableWindow(main, true);
  SetFocus(window);
  SendMessage(window, EM_SETSEL, selStart, static_cast<LPARAM>(selEnd));
  if (Frame().CurrentCommand() == kCommandDrag) SetCapture(main);
  return handled;
}

// In the nesting program the slide keys of a placed part's drag (Enter and
// '#' at the clearance, End at the nozzle size) belong to its main window,
// whose mouse tools drop the part as a release does and draw the slide's
// line from there; run here, the drop would miss the program's own
// bookkeeping and the slide would not know its part.
bool ForwardSlideKey(HWND window, unsigned key) {
  FrameServices& frame = Frame();
  const DragState& drag = GetDragState();
  if (!frame.settings.nestingProgram || frame.CurrentCommand() != kCommandDrag || drag.DragAnchorElement == nullptr ||
      drag.DragAnchorElement->kind != kNestElemKind) {
    return false;
  }
  HWND main = Interaction().mainWindow != nullptr ? Interaction().mainWindow : GetParent(window);
  SendMessage(main, WM_KEYDOWN, key, 0);
  return true;
}

}  // namespace

HWND CreateValueEditWindow(HWND mainWindow) {
  HFONT font = UiResources().UiFont;
  int width = 8 * 8;
  int height = 24;
  if (HDC dc = GetDC(mainWindow)) {
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRIC metrics{};
    if (GetTextMetrics(dc, &metrics)) {
      width = 8 * metrics.tmAveCharWidth;
      height = (metrics.tmHeight + metrics.tmExternalLeading) * 3 / 2;
    }
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(mainWindow, dc);
  }
  HWND window = CreateWindow("EDIT", FormatC("%g", GetDragState().stepValue).c_str(),
                             WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, width, height,
                             mainWindow, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kValueWindowId)),
                             nullptr, nullptr);
  if (window == nullptr) return nullptr;
  if (font != nullptr) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  EditProcedure() = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&ValueEditSubclassProc)));
  // Shown only while dragging.
  ShowWindow(window, SW_HIDE);
  return window;
}

void ShowValueEditWindow(HWND window) {
  if (window == nullptr) return;
  SetFocus(window);
  if (Frame().CurrentCommand() == kCommandDrag) SendMessage(window, EM_SETSEL, 0, -1);
  ShowWindow(window, SW_SHOW);
  InvalidateRect(window, nullptr, true);
  UpdateWindow(window);
}

void HideValueEditWindow(HWND window) {
  if (window == nullptr) return;
  SetFocus(GetParent(window));
  ShowWindow(window, SW_HIDE);
}

LRESULT ValueEditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) return ValueEditKeyHandler(window, wParam, lParam);
  if (message == WM_CHAR) return ValueEditCharHandler(window, wParam, lParam);
  return PassOn(window, message, wParam, lParam);
}

LRESULT ValueEditKeyHandler(HWND window, WPARAM key, LPARAM lParam) {
  int k = static_cast<int>(key);
  if ((k == VK_RETURN || k == VK_END) && ForwardSlideKey(window, static_cast<unsigned>(k))) return 0;
  bool ours = k == kKeyF5 || k == kKeyF6 || k == kKeyF7 || k == kKeyF8 || k == kKeyPageUp ||
              k == kKeyPageDown;
  if (!ours) return PassOn(window, WM_KEYDOWN, key, lParam);
  std::string text = GetWindowTextBytes(window);
  bool handled = WithDrawingContext(window, [&](DrawSink* dc, DesignDatabase& design) {
    return DragKeyDown(dc, design, k, text);
  });
  if (!handled) return PassOn(window, WM_KEYDOWN, key, lParam);
  if (k == kKeyF7 || k == kKeyF8) SendMessage(window, EM_SETSEL, 0, -1);
  return 0;
}

LRESULT ValueEditCharHandler(HWND window, WPARAM character, LPARAM lParam) {
  char c = static_cast<char>(character & 0xFF);
  char upper = UpperAnsiChar(c);
  // The character of a key that ended the drag (the Enter of a slide)
  // comes after the window was hidden: nothing is dragged any more.
  if (!IsWindowVisible(window)) return 0;
  if (c == '#' && ForwardSlideKey(window, VK_RETURN)) return 0;
  bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.';
  if (digit) {
    // Marks the digits typed and lets the field take the character.
    if (DragState& drag = GetDragState(); drag.design != nullptr) {
      DragCharacter(nullptr, *drag.design, c, GetWindowTextBytes(window));
    }
    return PassOn(window, WM_CHAR, character, lParam);
  }
  std::string text = GetWindowTextBytes(window);
  bool handled = WithDrawingContext(window, [&](DrawSink* dc, DesignDatabase& design) {
    return DragCharacter(dc, design, c, text);
  });
  if (!handled) return PassOn(window, WM_CHAR, character, lParam);
  if (upper == '+' || upper == '-') SendMessage(window, EM_SETSEL, 0, -1);
  return 0;
}

}  // namespace korv
