/*
 * Keeps the status line's texts in one StatusMessage and paints them as three panels plus an error
 * text. ShowPrompt, ShowError and ShowStatusText send a message to the window, whose procedure
 * changes the stored text and asks for a repaint; without a window they change the stored text
 * directly, so the state stays current either way. Nothing is drawn at that moment: WM_PAINT later
 * derives the panels from the stored text, the main menu and the running command, then measures
 * and places them. The class must be registered before the window is created, and both the window
 * and its three buttons have no size until LayoutStatusLine places them.
 */
#include "common/frame/window/status_window.h"

#include <algorithm>
#include <cstring>

#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/program/program_state.h"
#include "common/ui/ui_resources.h"
#include "platform/win/picture_button.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr UINT kByteAlignWindow = 0x2000;
constexpr COLORREF kErrorBackground = 65535;  // yellow

// The status window and its buttons, made with the main window.
struct StatusWindowHandles {
  HWND window = nullptr;
  HWND lineButton = nullptr;
  HWND circleButton = nullptr;
  HWND orthoButton = nullptr;
};

StatusWindowHandles& Handles() { return ProgramMember<StatusWindowHandles>(); }

// The counter rises even without a window. The background is erased as well, because the panel
// texts are drawn transparently and would otherwise overlay the old ones.
void Invalidate() {
  ++StatusState().invalidations;
  if (Handles().window != nullptr) InvalidateRect(Handles().window, nullptr, true);
}

// Cuts at 255 characters so that the terminator always fits: a text of 300 keeps its first 255.
// `text` must not be null; callers that may hold null pass "" instead.
void CopyText(char (&buffer)[256], const char* text) {
  std::size_t n = std::min<std::size_t>(std::strlen(text), 255);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// String `id` of the common library; empty when it has none.
std::string StatusString(unsigned id) {
  // The buffer starts zeroed, so a load that writes nothing still yields a terminated, empty
  // string.
  char buffer[260] = {};
  LoadResString(id, buffer, sizeof buffer);
  return buffer;
}

// Error 0 clears the error text. Prompt 0 keeps the stored prompt but sets an identifier below 26,
// which ComputeStatusPanels treats as idle. Unlike an error, a prompt that repeats its identifier
// is loaded and repainted again.
void RunOperation(unsigned operation, unsigned id) {
  StatusMessage& s = StatusState();
  if (operation == kStatusOperationError) {
    if (id == s.errorId) return;  // the same error is neither re-read nor repainted
    s.errorId = static_cast<unsigned short>(id);
    std::string text = id != 0 ? StatusString(id) : std::string();
    CopyText(s.errorText, text.c_str());
    Invalidate();
  } else if (operation == kStatusOperationPrompt) {
    if (id != 0) {
      std::string text = StatusString(id);
      // An identifier without a string leaves the previous prompt text standing, although promptId
      // still moves on to the new one.
      if (!text.empty()) CopyText(s.promptText, text.c_str());
    }
    s.promptId = static_cast<unsigned short>(id);
    Invalidate();
  }
}

// One sunken panel over the full height between x0 and x1.
void DrawPanel(HDC dc, int x0, int x1, int height) {
  // Grey runs up the left side and along the top, white along the bottom and up the right, which
  // gives the sunken look. The 2 and 4 pixel insets leave 6 pixels between neighbouring panels.
  // The pen stays selected on return; PaintStatus puts the original one back.
  SelectObject(dc, UiResources().pens.GreyPen != nullptr ? UiResources().pens.GreyPen : GetStockObject(BLACK_PEN));
  MoveToEx(dc, x0 + 2, height - 2, nullptr);
  LineTo(dc, x0 + 2, 3);
  LineTo(dc, x1 - 4, 3);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, x0 + 2, height - 2, nullptr);
  LineTo(dc, x1 - 4, height - 2);
  LineTo(dc, x1 - 4, 3);
}

void PaintStatus(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right;
  const int h = client.bottom;
  // The font has to be selected before LayoutStatusPanels runs, since that measures every text
  // with whatever font the DC holds.
  HGDIOBJ oldFont = UiResources().UiFont != nullptr ? SelectObject(dc, UiResources().UiFont) : nullptr;
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  const int textTop = (tm.tmHeight + tm.tmExternalLeading) / 4;
  HGDIOBJ oldPen = SelectObject(dc, UiResources().pens.ComponentDashPen != nullptr ? UiResources().pens.ComponentDashPen
                                                                       : GetStockObject(BLACK_PEN));
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, w - 1, 0);
  LineTo(dc, w - 1, h);
  SelectObject(dc, UiResources().pens.EraseThinPen != nullptr ? UiResources().pens.EraseThinPen : GetStockObject(WHITE_PEN));
  MoveToEx(dc, 0, 1, nullptr);
  LineTo(dc, w - 2, 1);
  SetBkMode(dc, TRANSPARENT);
  // Worked out at each paint, so a change of the running command shows at the next repaint without
  // being stored here.
  StatusPanels panels = ComputeStatusPanels();
  const StatusLayout layout = LayoutStatusPanels(dc, w, panels);
  for (int i = 0; i < 3; ++i) DrawPanel(dc, layout.edges[i], layout.edges[i + 1], h);
  const std::string* texts[3] = {&panels.menu, &panels.command, &panels.prompt};
  for (int i = 0; i < 3; ++i) {
    if (texts[i]->empty()) continue;
    RECT panel = layout.textRects[i];
    panel.top = textTop;
    panel.bottom = h;
    // DT_NOPREFIX draws an "&" in a text as it is instead of underlining the next letter. DrawText
    // clips to the rectangle, so a long name ends at its panel.
    DrawText(dc, texts[i]->c_str(), -1, &panel, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Painted last and opaque, so the yellow covers any prompt text under it when the layout moves
  // the error to the left.
  if (!panels.error.empty()) {
    SetBkMode(dc, OPAQUE);
    COLORREF oldBk = SetBkColor(dc, kErrorBackground);
    TextOut(dc, layout.errorX, textTop, panels.error.c_str(), -1);
    SetBkColor(dc, oldBk);
  }
  SelectObject(dc, oldPen);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  EndPaint(window, &paint);
}

// WM_COMMAND carries the operation in the low word and the string identifier in the high word, as
// ShowPrompt and ShowError pack them.
LRESULT StatusWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      RestoreRubberBand(0, 0);
      return 1;
    case WM_COMMAND:
      RunOperation(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SETTEXT: {
      // Replaces the prompt only; an error on show stays. The literal identifier 65535 is not
      // below 26, so the menu and command panels are still filled.
      const char* text = reinterpret_cast<const char*>(lParam);
      CopyText(StatusState().promptText, text != nullptr ? text : "");
      StatusState().promptId = kLiteralPromptId;
      Invalidate();
      return 0;
    }
    case WM_PAINT:
      PaintStatus(window);
      return 0;
    case WM_DESTROY:
      // Only the window on record clears the handles; destroying another window of this class
      // leaves them alone.
      if (window == Handles().window) {
        // The status-line buttons live and die with the main window as the
        // status window does.
        Handles().window = nullptr;
        Handles().lineButton = Handles().circleButton = Handles().orthoButton = nullptr;
        SetOrthoButton(nullptr);
      }
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

StatusMessage& StatusState() { return ProgramMember<StatusMessage>(); }

// "&Open\tCtrl+O" becomes "Open". Only the first marker goes, so "A&&B" becomes "A&B".
void StripMenuAccelerator(std::string& text, char marker) {
  std::size_t at = text.find(marker);
  if (at != std::string::npos) text.erase(at, 1);
  std::size_t tab = text.find('\t');
  if (tab != std::string::npos) text.resize(tab);
}

// Not a pure query: in the idle state it overwrites the stored prompt text with the idle text, so
// the earlier prompt is gone afterwards.
StatusPanels ComputeStatusPanels() {
  StatusMessage& s = StatusState();
  StatusPanels panels;
  if (s.promptId < 26) {
    panels.menu = kIdleMenuText;
    CopyText(s.promptText, kIdleStatusText);
  } else {
    HMENU bar = Interaction().mainWindow != nullptr ? GetMenu(Interaction().mainWindow) : nullptr;
    const int command = Interaction().currentCommand;
    if (bar != nullptr && command >= 1000) {
      // The thousands of a command number pick its top-level menu: 3050 gives 3050 / 1000 - 1 = 2,
      // the third entry. Commands under 1000 leave the menu panel empty.
      const int position = command / 1000 - 1;
      if (position < GetMenuItemCount(bar)) {
        panels.menu = GetMenuStringBytes(bar, static_cast<UINT>(position), MF_BYPOSITION);
        StripMenuAccelerator(panels.menu, '&');
      }
    }
    // GetMenuState answers 0xFFFFFFFF for a command the menu lacks; such a command runs with an
    // empty command panel.
    if (bar != nullptr && command > 0 && GetMenuState(bar, static_cast<UINT>(command), MF_BYCOMMAND) != 0xFFFFFFFFu) {
      panels.command = GetMenuStringBytes(bar, static_cast<UINT>(command), MF_BYCOMMAND);
      StripMenuAccelerator(panels.command, '&');
    }
  }
  panels.prompt = s.promptText;
  panels.error = s.errorText;
  return panels;
}

// With a = 8 and width 1000, inset is 6 and the standard edges are 136 and 336. A 40 pixel menu
// text keeps edge 136; a 230 pixel command needs 136 + 6 + 230 + 4 = 376, so the prompt starts
// there. After a 150 pixel prompt the error starts at 376 + 6 + 150 + 16 = 548, but an error 500
// wide moves back to 1000 - 6 - 500 = 494.
StatusLayout LayoutStatusPanels(HDC dc, int width, const StatusPanels& panels) {
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  const int a = std::max(1, tm.tmAveCharWidth);
  const int inset = a / 2 + 2;
  auto textWidth = [dc](const std::string& text) {
    SIZE size{};
    if (!text.empty()) GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  const int widths[3] = {textWidth(panels.menu), textWidth(panels.command), textWidth(panels.prompt)};
  // The panels stand 17 and 42 average characters in; one whose text needs
  // more room grows and moves the next along, so no command's name is cut
  // ("Development of a Right Cylinder"). The prompt keeps at least the
  // right half of the line: a name longer than that is cut at its panel.
  StatusLayout layout;
  const int standardEdges[2] = {17 * a, 42 * a};
  for (int i = 0; i < 2; ++i) {
    const int needed = layout.edges[i] + inset + widths[i] + 4;
    // Keeps the second panel its standard width when the first has grown: with a = 8 and a first
    // edge of 160, the second goes to 160 + 336 - 136 = 360.
    const int shifted = layout.edges[i] + standardEdges[i] - (i == 0 ? 0 : standardEdges[0]);
    // The standard edge wins over the half-width limit, so on a narrow line the prompt can start
    // right of the middle.
    layout.edges[i + 1] = std::max(standardEdges[i], std::min(std::max(needed, shifted), width / 2));
  }
  layout.edges[3] = std::max(width, layout.edges[2]);
  for (int i = 0; i < 3; ++i) layout.textRects[i] = {layout.edges[i] + inset, 0, layout.edges[i + 1] - 4, 0};
  // An error stands just after the prompt it answers, not at the far end of
  // a wide line; never further right than two thirds of the line (or 72
  // characters in), where a long prompt leaves it.
  const int afterPrompt = layout.edges[2] + inset + widths[2] + 2 * a;
  layout.errorX = std::min(afterPrompt, std::max(2 * width / 3, inset + 72 * a));
  // An error that says what to do is read whole: one too long for the room
  // left starts further left, over the prompt, so that it ends at the line's
  // end.
  layout.errorX = std::max(inset, std::min(layout.errorX, width - inset - textWidth(panels.error)));
  return layout;
}

// The stored texts are reset only once registration succeeds; a failure returns 0 and leaves them.
// The redraw styles repaint the whole line on a resize, because the panel edges depend on its
// width.
int RegisterStatusClass(HINSTANCE instance) {
  WNDCLASS wc;
  wc.style = kByteAlignWindow | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = StatusWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kStatusClassName;
  if (!RegisterClass(wc)) return 0;
  StatusState() = StatusMessage{};
  return 1;
}

void UnregisterStatusClass(HINSTANCE instance) {
  UnregisterClass(kStatusClassName, instance);
  StatusState() = StatusMessage{};
}

HWND CreateStatusBar(HWND parent) {
  Handles().window = CreateWindow(kStatusClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                               nullptr, nullptr);
  return Handles().window;
}

HWND StatusWindow() { return Handles().window; }

// Needs the button pictures loaded first. If one button fails the others stay on record, and
// LayoutStatusLine skips the missing one.
int CreateStatusLineButtons(HWND mainWindow) {
  const UiResourceSet& ui = UiResources();
  Handles().lineButton = CreateButtonWindow(mainWindow, 2, 0, kCommandLineType, 0, 0, 0, 0, ui.lineTypePictures.data());
  Handles().circleButton =
      CreateButtonWindow(mainWindow, 2, 0, kCommandCircleType, 0, 0, 0, 0, ui.circleTypePictures.data());
  Handles().orthoButton = CreateButtonWindow(mainWindow, 4, 0, kCommandOrthoButton, 0, 0, 0, 0, ui.orthoPictures.data());
  SetOrthoButton(Handles().orthoButton);
  return Handles().lineButton != nullptr && Handles().circleButton != nullptr && Handles().orthoButton != nullptr ? 1 : 0;
}

// For a client area of 800 by 600 and a caption of 20, the status window is 739 wide at y 580 and
// the buttons stand at x 740, 760 and 780.
void LayoutStatusLine(int clientWidth, int clientHeight) {
  const int c = GetSystemMetrics(SM_CYCAPTION);
  const int top = clientHeight - c;
  if (Handles().window != nullptr) MoveWindow(Handles().window, 0, top, clientWidth - 3 * c - 1, c, true);
  HWND buttons[3] = {Handles().lineButton, Handles().circleButton, Handles().orthoButton};
  for (int i = 0; i < 3; ++i) {
    if (buttons[i] != nullptr) MoveWindow(buttons[i], clientWidth - (3 - i) * c, top, c, c, true);
  }
}

HWND StatusLineButton(int command) {
  switch (command) {
    case kCommandLineType:
      return Handles().lineButton;
    case kCommandCircleType:
      return Handles().circleButton;
    case kCommandOrthoButton:
      return Handles().orthoButton;
    default:
      return nullptr;
  }
}

// The message carries only 16 bits of the identifier, so the direct path masks it to match.
// SendMessage returns after the state has changed.
void ShowPrompt(unsigned id) {
  if (Handles().window != nullptr) {
    SendMessage(Handles().window, WM_COMMAND, MAKEWPARAM(kStatusOperationPrompt, id), 0);
  } else {
    RunOperation(kStatusOperationPrompt, id & 0xFFFFu);
  }
}

void ShowStatusText(const char* text) {
  if (Handles().window != nullptr) {
    SendMessage(Handles().window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  } else {
    CopyText(StatusState().promptText, text != nullptr ? text : "");
    StatusState().promptId = kLiteralPromptId;
  }
}

void ShowError(unsigned short id) {
  // Beeps for every nonzero error, even a repeated one that RunOperation then ignores; 0 clears in
  // silence.
  if (id != 0) MessageBeep(MB_BEEP_DEFAULT);
  if (Handles().window != nullptr) {
    SendMessage(Handles().window, WM_COMMAND, MAKEWPARAM(kStatusOperationError, id), 0);
  } else {
    RunOperation(kStatusOperationError, id);
  }
}

int WarningBox(const char* text) {
  return MessageBox(Interaction().mainWindow, text, Interaction().programTitle.c_str(), MB_ICONEXCLAMATION);
}

int WarningBoxById(unsigned id) { return WarningBox(StatusString(id).c_str()); }

void RepaintStatusBar() {
  if (Handles().window == nullptr) return;
  InvalidateRect(Handles().window, nullptr, true);
  // Paints at once instead of waiting for the message loop to come round to WM_PAINT.
  UpdateWindow(Handles().window);
}

// The korv:: qualifier is needed: inside the class the plain name finds the member itself.
void StatusWindowSink::ShowPrompt(int id) { korv::ShowPrompt(static_cast<unsigned>(id)); }
void StatusWindowSink::ShowError(int id) { korv::ShowError(static_cast<unsigned short>(id)); }
void StatusWindowSink::ShowStatusText(const std::string& text) { korv::ShowStatusText(text.c_str()); }
// previous_ remembers a single cursor, so calls with true and false must alternate.
void StatusWindowSink::SetWaitCursor(bool on) {
  if (on) {
    previous_ = SetCursor(UiResources().waitCursor != nullptr ? UiResources().waitCursor
                                                              : LoadCursor(nullptr, IDC_WAIT));
  } else {
    SetCursor(previous_ != nullptr ? previous_ : LoadCursor(nullptr, IDC_ARROW));
    previous_ = nullptr;
  }
}

}  // namespace korv
