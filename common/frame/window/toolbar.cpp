#include "common/frame/window/toolbar.h"

#include <cstring>

#include "common/frame/pick/pick.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/model/active_set.h"
#include "common/model/services.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"
#include "platform/win/button.h"
#include "platform/win/gdi.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr UINT kByteAlignWindow = 0x2000;
constexpr COLORREF kTipColour = 65535;
constexpr int kCommandProfileNew = 7050;
constexpr int kCommandProfileResume = 7100;
constexpr int kCommandToolbarOption = 16260;
constexpr int kCommandTooltipsOption = 16270;

const ToolbarButtonSpec kButtons[] = {
    {ButtonSet::kFile, 1050, "NEW", 2, "New"},
    {ButtonSet::kFile, 1100, "OPEN", 2, "Open"},
    {ButtonSet::kFile, 1150, "SAVE", 3, "Save"},
    {ButtonSet::kFile, 1250, "PRINT", 3, "Print"},
    {ButtonSet::kDesign, 2050, "SELECT", 2, "Select"},
    {ButtonSet::kDesign, 2650, "ACTALL", 2, "Activate All"},
    {ButtonSet::kDesign, 2500, "POINT", 2, "Active Point"},
    {ButtonSet::kDesign, 5050, "PTOP", 2, "Line: Point, Point"},
    {ButtonSet::kDesign, 5100, "HLINE", 2, "Line: Horizontal"},
    {ButtonSet::kDesign, 5150, "VLINE", 2, "Line: Vertical"},
    {ButtonSet::kDesign, 5250, "PLINE", 2, "Line: Parallel"},
    {ButtonSet::kDesign, 5300, "PTOANG", 2, "Line: Point, Angle"},
    {ButtonSet::kDesign, 5350, "CIRCLEANG", 2, "Line: Circle, Angle"},
    {ButtonSet::kDesign, 5400, "CCIRCLE", 2, "Line: Circle, Circle"},
    {ButtonSet::kDesign, 5450, "PCIRCLE", 2, "Line: Point, Circle"},
    {ButtonSet::kDesign, 5550, "LRECT", 2, "Line: Rectangle"},
    {ButtonSet::kDesign, 6050, "CENTRERADIUS", 2, "Arc: Centre Radius"},
    {ButtonSet::kDesign, 6200, "TTRADIUS", 2, "Arc: Tan, Tan, Radius"},
    {ButtonSet::kDesign, 7050, "PFNEW", 2, "Profile: New"},
    {ButtonSet::kDesign, 7400, "PFCLOSE", 3, "Profile: Close"},
    {ButtonSet::kDesign, 7600, "PFILLET", 3, "Profile: Fillet"},
    {ButtonSet::kDesign, 7650, "PCHAMFER", 3, "Profile: Chamfer"},
    {ButtonSet::kDesign, 8050, "CNEW", 3, "Component: New"},
    {ButtonSet::kDesign, 8300, "CMAJOR", 3, "Component: Major"},
    {ButtonSet::kDesign, 8350, "CMINOR", 3, "Component: Minor "},
    {ButtonSet::kDesign, 3150, "DIMLINE", 3, "Dimension Line"},
    {ButtonSet::kDesign, 3200, "DRADIUS", 3, "Dimension Radius"},
    {ButtonSet::kDesign, 3300, "DDIA", 3, "Dimension Diameter"},
    {ButtonSet::kDesign, 3250, "DIMANG", 3, "Dimension Angle"},
    {ButtonSet::kNesting, 1550, "PLATESIZE", 2, "Plate Size"},
    {ButtonSet::kNesting, 111, "TRANSFORM", 2, "Transform"},
    {ButtonSet::kNesting, 1400, "POSTP", 2, "Post Process"},
    {ButtonSet::kNesting, 2600, "ADDCMP", 2, "Add Component"},
    {ButtonSet::kNesting, 1900, "ADDGRP", 2, "Add Group"},
    {ButtonSet::kNesting, 3100, "QENTITY", 2, "Query Entity"},
    {ButtonSet::kNesting, 14050, "RFILL", 3, "Fill"},
    {ButtonSet::kNesting, 14200, "RPATTERN", 2, "Pattern"},
    {ButtonSet::kNesting, 13050, "ADDTEXT", 2, "Add Text"},
    {ButtonSet::kNesting, 13150, "ADDNAME", 2, "Name"},
    {ButtonSet::kNesting, 13200, "HEADSPACING", 2, "Head Spacing"},
    {ButtonSet::kNesting, 15300, "CENSLAVE", 3, "Enslave"},
    {ButtonSet::kNesting, 15350, "CFREE", 3, "Free"},
    {ButtonSet::kNesting, 15500, "CARCHIVE", 3, "Archive"},
    {ButtonSet::kNesting, 15550, "CUNARCHIVE", 3, "Un-archive"},
    {ButtonSet::kNesting, 15400, "CADDSTOP", 2, "Add Stop"},
    {ButtonSet::kNesting, 8500, "CADDSTART", 3, "Add Start "},
    {ButtonSet::kNesting, 15450, "CANALYSIS", 2, "Analysis"},
    {ButtonSet::kNesting, 15050, "PREORDER", 2, "Reorder"},
    {ButtonSet::kNesting, 15150, "PLEADIN", 2, "Lead-in"},
    {ButtonSet::kNesting, 15060, "PDIR", 2, "Direction"},
    {ButtonSet::kNesting, 15070, "PRAPID", 3, "Rapid-Feed"},
    {ButtonSet::kNesting, 110, "PEDITICM", 3, "Edit ICM"},
    {ButtonSet::kNesting, 16250, "ONEST", 2, "Nest Options"},
    {ButtonSet::kNesting, 16100, "OCOMP", 2, "Component Options"},
    {ButtonSet::kNesting, 16150, "ODISPLAY", 2, "Display Options"},
};

// Buttons before which the layout leaves an extra gap of a third.
bool GapBefore(int command) {
  switch (command) {
    case 5050:
    case 6050:
    case 7050:
    case 8050:
    case 3150:
    case 2600:
    case 14050:
    case 13050:
    case 15300:
    case 16250:
      return true;
    case 15050:
      return FrameHost() == UiHost::Nesting;
    default:
      return false;
  }
}

ButtonSet ProgramSet() { return FrameHost() == UiHost::Nesting ? ButtonSet::kNesting : ButtonSet::kDesign; }

bool ToolbarExists() { return Toolbar().toolbar != nullptr && ToolbarShown(); }

bool NestOpen() {
  DesignDatabase* doc = Interaction().document;
  return doc != nullptr && doc->container != nullptr;
}

void SetState(int command, int state) {
  auto it = Toolbar().buttons.find(command);
  if (it == Toolbar().buttons.end() || it->second == nullptr) return;
  UpdateButton(it->second, state);
  const ToolbarButtonSpec* spec = FindToolbarButton(command);
  if (spec != nullptr && spec->states == 3) Toolbar().available[command] = state != 2;
}

std::uint32_t Now() { return GetTickCount(); }

// The right end of a tip (or, for the file buttons, its left edge).
int TipAnchor(int command, int c, bool* leftEdge) {
  *leftEdge = true;
  switch (command) {
    case 1050:
      return c / 2;
    case 1100:
      return 2 * c;
    case 1150:
      return 3 * c;
    case 1250:
      return 4 * c;
    default:
      break;
  }
  *leftEdge = false;
  if (FrameHost() == UiHost::Nesting) {
    static const std::pair<int, int> kNesting[] = {
        {1550, 5},   {111, 6},    {1400, 7},   {2600, 8},   {1900, 9},   {3100, 10},  {14050, 12},
        {14200, 13}, {13050, 14}, {13150, 15}, {13200, 17}, {15300, 18}, {15350, 19}, {15500, 20},
        {15550, 21}, {15400, 22}, {8500, 23},  {15450, 24}, {15050, 25}, {15150, 26}, {15060, 27},
        {15070, 28}, {110, 29},   {16250, 30}, {16100, 31}, {16150, 32}};
    for (const auto& [cmd, k] : kNesting) {
      if (cmd == command) return k * c + c / 2;
    }
    return 0;
  }
  static const std::pair<int, int> kHalf[] = {{2050, 5}, {2650, 6}, {2500, 7}, {6050, 18}, {6200, 19}};
  for (const auto& [cmd, k] : kHalf) {
    if (cmd == command) return k * c + c / 2;
  }
  static const std::pair<int, int> kWhole[] = {
      {5050, 9},  {5100, 10}, {5150, 11}, {5250, 12}, {5300, 13}, {5350, 14}, {5400, 15}, {5450, 16},
      {5550, 17}, {7050, 21}, {7400, 22}, {7600, 23}, {7650, 24}, {8050, 25}, {8300, 26}, {8350, 27},
      {3150, 28}, {3200, 29}, {3300, 30}, {3250, 31}};
  for (const auto& [cmd, k] : kWhole) {
    if (cmd == command) return k * c;
  }
  return 0;
}

void ShowTip(HWND tips, int command) {
  ToolbarState& t = Toolbar();
  HDC dc = GetDC(tips);
  bool ok = dc != nullptr;
  if (ok) {
    HGDIOBJ oldFont = UiResources().UiFont != nullptr ? SelectObject(dc, UiResources().UiFont) : nullptr;
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int a = tm.tmAveCharWidth;
    const int w = static_cast<int>(GetTabbedTextExtent(dc, t.tipText, -1, 0, nullptr) & 0xFFFFu);
    const int c = GetSystemMetrics(SM_CYCAPTION);
    bool leftEdge = false;
    const int anchor = TipAnchor(command, c, &leftEdge);
    const int x = leftEdge ? anchor : anchor - w;
    const int width = w + 2 * a;
    const int height = tm.tmHeight + tm.tmExternalLeading + 4;
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    ReleaseDC(tips, dc);
    ok = MoveWindow(tips, x, 3 * c / 2, width, height, true);
  }
  if (!ok) {
    MoveWindow(tips, 0, 0, 0, 0, true);
    return;
  }
  ShowWindow(tips, SW_SHOW);
  UpdateWindow(tips);
  t.tipShown = true;
  t.pending = 0;
  if (t.timerRunning) KillTimer(tips, kTipTimerId);
  t.timerRunning = false;
}

void TipCommand(HWND tips, int command) {
  ToolbarState& t = Toolbar();
  std::string text = TooltipText(command, Interaction().document != nullptr &&
                                              AnyActiveIncompleteProfile(*Interaction().document));
  std::strncpy(t.tipText, text.c_str(), sizeof t.tipText - 1);
  t.tipText[sizeof t.tipText - 1] = '\0';
  if (t.tipText[0] == '\0') return;
  const std::uint32_t now = Now();
  if (command == t.pending) {
    if (now - t.delayStart < kTipDelayMs) t.tipText[0] = '\0';
  } else {
    t.pending = command;
    if (!t.tipShown && (!t.hiddenOnce || now - t.lastHidden > kTipDelayMs)) {
      t.delayStart = now;
      t.tipText[0] = '\0';
      SetTimer(tips, kTipTimerId, kTipDelayMs, nullptr);
      t.timerRunning = true;
    }
  }
  if (t.tipText[0] != '\0') ShowTip(tips, command);
}

void PaintTip(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(window, &client);
  HGDIOBJ oldPen = SelectObject(dc, UiResources().pens.ComponentDashPen != nullptr
                                        ? UiResources().pens.ComponentDashPen
                                        : GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, client.left, client.top, client.right, client.bottom);
  HGDIOBJ oldFont = UiResources().UiFont != nullptr ? SelectObject(dc, UiResources().UiFont) : nullptr;
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, tm.tmAveCharWidth, 2, Toolbar().tipText, -1);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  EndPaint(window, &paint);
}

LRESULT TooltipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolbarState& t = Toolbar();
  switch (message) {
    case WM_COMMAND:
      TipCommand(window, static_cast<int>(wParam));
      return 0;
    case WM_USER:
      if (wParam == kTipStopTimer) {
        if (t.timerRunning) KillTimer(window, kTipTimerId);
        t.timerRunning = false;
      } else if (wParam == kTipForgetPending) {
        t.pending = 0;
      }
      return 0;
    case WM_TIMER:
      if (t.pending != 0) PostMessage(window, WM_COMMAND, static_cast<WPARAM>(t.pending), 0);
      return 0;
    case WM_PAINT:
      PaintTip(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void PaintToolbar(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(window, &client);
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, client.right, 0);
  SelectObject(dc, UiResources().pens.ComponentDashPen != nullptr ? UiResources().pens.ComponentDashPen
                                                                  : GetStockObject(BLACK_PEN));
  MoveToEx(dc, 0, client.bottom - 1, nullptr);
  LineTo(dc, client.right, client.bottom - 1);
  SelectObject(dc, old);
  EndPaint(window, &paint);
}

bool Unavailable(int command) {
  const ToolbarButtonSpec* spec = FindToolbarButton(command);
  if (spec == nullptr) return false;
  if ((command == 15070 || command == 110) && !Switches().showRapids) return true;
  if (spec->states != 3) return false;
  auto it = Toolbar().available.find(command);
  return it != Toolbar().available.end() && !it->second;
}

LRESULT ToolbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintToolbar(window);
      return 0;
    case WM_MOUSEMOVE:
      RestoreRubberBand(0, 0);
      HideTooltip();
      return 0;
    case WM_COMMAND: {
      const int command = static_cast<int>(LOWORD(wParam));
      if (command == static_cast<int>(kButtonHoverNotification)) {
        RestoreRubberBand(0, 0);
        RelayTooltip(static_cast<int>(lParam));
        return 0;
      }
      if (FindToolbarButton(command) == nullptr) return 0;
      if (Unavailable(command)) {
        if (Interaction().document != nullptr) UpdateToolbarButtons(*Interaction().document);
        return 0;
      }
      HideTooltip();
      WPARAM forwarded = wParam;
      if (command == kCommandProfileNew && Interaction().document != nullptr &&
          AnyActiveIncompleteProfile(*Interaction().document)) {
        forwarded = MAKEWPARAM(kCommandProfileResume, HIWORD(wParam));
      }
      if (Interaction().mainWindow != nullptr) SendMessage(Interaction().mainWindow, WM_COMMAND, forwarded, lParam);
      if (Toolbar().tips != nullptr) SendMessage(Toolbar().tips, WM_USER, kTipForgetPending, 0);
      return 0;
    }
    case WM_DESTROY:
      Toolbar().toolbar = nullptr;
      Toolbar().buttons.clear();
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

bool RegisterOne(HINSTANCE instance, const char* name, WNDPROC procedure, HBRUSH background) {
  WNDCLASS wc;
  wc.style = kByteAlignWindow | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClass(wc);
}

// The tips' background brush lives as long as the tooltip class it was
// registered with: both belong to the process, not to one program run.
HBRUSH gTipBrush = nullptr;

}  // namespace

const ToolbarButtonSpec* ToolbarButtons(std::size_t* count) {
  *count = std::size(kButtons);
  return kButtons;
}

const ToolbarButtonSpec* FindToolbarButton(int command) {
  for (const ToolbarButtonSpec& b : kButtons) {
    if (b.command == command) return &b;
  }
  return nullptr;
}

std::string TooltipText(int command, bool incompleteProfileActive) {
  if (command == kCommandProfileNew && incompleteProfileActive) return "Profile: Resume";
  const ToolbarButtonSpec* spec = FindToolbarButton(command);
  return spec != nullptr ? spec->tip : "";
}

ToolbarState& Toolbar() { return ProgramMember<ToolbarState>(); }

bool& ToolbarShown() {
  UserSettings& user = ProgramConfiguration().user;
  return FrameHost() == UiHost::Nesting ? user.Toolbar.Vendrake : user.Toolbar.Harbisol;
}

bool& TooltipsOn() { return ProgramConfiguration().user.Toolbar.Tooltips; }

int ButtonState(int command) {
  auto it = Toolbar().buttons.find(command);
  return it != Toolbar().buttons.end() && it->second != nullptr ? GetButtonState(it->second) : -1;
}

int RegisterToolbarClass(HINSTANCE instance) {
  return RegisterOne(instance, kToolbarClassName, ToolbarWndProc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)))
             ? 1
             : 0;
}

void UnregisterToolbarClass(HINSTANCE instance) { UnregisterClass(kToolbarClassName, instance); }

int RegisterTooltipClass(HINSTANCE instance) {
  if (gTipBrush == nullptr) gTipBrush = CreateSolidBrush(kTipColour);
  if (!RegisterOne(instance, kTooltipClassName, TooltipWndProc, gTipBrush)) return 0;
  std::memset(Toolbar().tipText, 0, sizeof Toolbar().tipText);
  return 1;
}

void UnregisterTooltipClass(HINSTANCE instance) {
  UnregisterClass(kTooltipClassName, instance);
  if (gTipBrush != nullptr) DeleteObject(gTipBrush);
  gTipBrush = nullptr;
  std::memset(Toolbar().tipText, 0, sizeof Toolbar().tipText);
}

int CreateToolbarButtons(HWND mainWindow) {
  ToolbarState& t = Toolbar();
  t.toolbar = CreateWindow(kToolbarClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, mainWindow, nullptr, nullptr,
                           nullptr);
  t.tips = CreateWindow(kTooltipClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, mainWindow, nullptr, nullptr,
                        nullptr);
  if (t.toolbar == nullptr || t.tips == nullptr) {
    ToolbarShown() = false;
    return 0;
  }
  const ButtonSet own = ProgramSet();
  for (const ToolbarButtonSpec& b : kButtons) {
    if (b.set != ButtonSet::kFile && b.set != own) continue;
    auto faces = UiResources().buttonFaces.find(b.bitmap);
    const HBITMAP* bitmaps = faces != UiResources().buttonFaces.end() ? faces->second.faces.data() : nullptr;
    HWND button = bitmaps != nullptr ? CreateButtonWindow(t.toolbar, b.states, 0, b.command, 0, 0, 0, 0, bitmaps)
                                     : nullptr;
    if (button == nullptr) return 0;
    t.buttons[b.command] = button;
    if (b.states == 3) t.available[b.command] = true;
  }
  LayoutToolbar(-1, -1, -1);
  return 1;
}

void LayoutToolbar(int width, int height, int caption) {
  ToolbarState& t = Toolbar();
  if (width == 0 && height == 0 && caption == 0) {
    if (t.width >= 1 && t.height >= 1 && t.caption > 0) ResizeView(t.width, t.height);
    View().toolbarOffset = 0;
    if (t.toolbar != nullptr) MoveWindow(t.toolbar, 0, 0, 0, 0, true);
    return;
  }
  if (!(width == -1 && height == -1 && caption == -1)) {
    t.width = width;
    t.height = height;
    t.caption = caption;
  }
  if (!ToolbarExists()) {
    View().toolbarOffset = 0;
    return;
  }
  const int c = t.caption;
  if (t.width > 0 && t.height > 0 && c > 0) ResizeView(t.width, t.height - c - 4);
  View().toolbarOffset = c + 4;
  MoveWindow(t.toolbar, 0, 0, t.width, c + 4, true);
  const int g = c / 3;
  const int fileX[4] = {g, 2 * c, 3 * c, 4 * c};
  int fileIndex = 0;
  int x = 5 * c + g;
  const bool nesting = ProgramSet() == ButtonSet::kNesting;
  t.nestOpenAtLayout = NestOpen();
  for (const ToolbarButtonSpec& b : kButtons) {
    auto it = t.buttons.find(b.command);
    if (it == t.buttons.end()) continue;
    if (b.set == ButtonSet::kFile) {
      MoveWindow(it->second, fileX[fileIndex++], 2, c, c, true);
      continue;
    }
    if (GapBefore(b.command)) x += g;
    if (nesting && !t.nestOpenAtLayout) {
      MoveWindow(it->second, 0, 0, 0, 0, true);
    } else {
      MoveWindow(it->second, x, 2, c, c, true);
    }
    x += c;
  }
}

void UpdateToolbarButtons(DesignDatabase& doc) {
  if (!ToolbarExists()) return;
  const int running = Interaction().currentCommand;
  if (ProgramSet() == ButtonSet::kDesign) {
    const int empty = doc.elementCount < 1 ? 2 : 0;
    SetState(1150, empty);
    SetState(1250, empty);
    SetState(7400, AnyActiveProfileClosable(doc) ? 0 : 2);
    if (AnyActiveProfileOfTwo(doc)) {
      SetState(7600, running == 7600 ? 1 : 0);
      SetState(7650, running == 7650 ? 1 : 0);
    } else {
      SetState(7600, 2);
      SetState(7650, 2);
    }
    const bool waiting = Hooks().NewComponentWaiting();
    SetState(8050, waiting ? 2 : (running == 8050 ? 1 : 0));
    const Element* only = GetActiveCount(doc) == 1 ? GetFirstActive(doc, 0) : nullptr;
    if (only != nullptr && only->kind == kComponentKind && !waiting) {
      SetState(8300, running == 8300 ? 1 : 0);
      SetState(8350, running == 8350 ? 1 : 0);
    } else {
      SetState(8300, 2);
      SetState(8350, 2);
    }
    for (int command : {3150, 3200, 3300, 3250}) {
      SetState(command, !ProgramDisplay().showDimensions ? 2 : (running == command ? 1 : 0));
    }
  } else {
    const int empty = doc.elementCount < 1 ? 2 : 0;
    SetState(1150, empty);
    SetState(1250, empty);
    if (NestOpen() != Toolbar().nestOpenAtLayout) LayoutToolbar(-1, -1, -1);
    const bool none = GetActiveCount(doc) == 0 || AllActiveOfKind(doc, kIcmKind);
    for (int command : {14050, 15300, 15350, 15500, 15550}) SetState(command, none ? 2 : 0);
    SetState(8500, FindComponentMarker(doc, kStartKind) != nullptr ? 2 : (running == 8500 ? 1 : 0));
  }
  SyncCommandButtons();
}

void SyncCommandButtons() {
  if (!ToolbarExists()) return;
  const int running = Interaction().currentCommand;
  if (ProgramSet() == ButtonSet::kDesign) {
    SetState(2050, running == 0 ? 1 : 0);
    for (int command : {2650, 2500, 5050, 5100, 5150, 5250, 5300, 5350, 5400, 5450, 5550, 6050, 6200, 7050}) {
      SetState(command, running == command ? 1 : 0);
    }
    return;
  }
  if (!NestOpen()) return;
  for (int command : {15050, 15150, 15060, 1400, 13150, 3100, 13200, 15400}) {
    SetState(command, running == command ? 1 : 0);
  }
  for (int command : {15070, 110}) {
    SetState(command, running == command ? 1 : (!Switches().showRapids ? 2 : 0));
  }
}

void PressCommandButton(int command) {
  if (ProgramSet() == ButtonSet::kDesign) {
    if (command == 8050 || command == 8300 || command == 8350) SetState(command, 1);
    return;
  }
  if (!NestOpen()) return;
  for (int c : {14050, 2600, 13050, 1900, 111, 1550, 16100, 14200, 15450, 16150, 16250}) {
    if (c == command) SetState(command, 1);
  }
}

void ReleaseCommandButton(int command) {
  if (command == 1050 || command == 1100) {
    SetState(command, 0);
    return;
  }
  if (ProgramSet() != ButtonSet::kNesting || !NestOpen()) return;
  for (int c : {111, 1550, 1900, 2600, 13050, 14200, 15450, 16100, 16150, 16250}) {
    if (c == command) SetState(command, 0);
  }
}

void RelayTooltip(int command) {
  if (!TooltipsOn() || Toolbar().tips == nullptr || !ToolbarShown()) return;
  SendMessage(Toolbar().tips, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

void HideTooltip() {
  ToolbarState& t = Toolbar();
  if (t.tips == nullptr) return;
  PostMessage(t.tips, WM_USER, kTipStopTimer, 0);
  PostMessage(t.tips, WM_USER, kTipForgetPending, 0);
  if (t.tipShown) {
    MoveWindow(t.tips, 0, 0, 0, 0, true);
    t.lastHidden = Now();
    t.hiddenOnce = true;
    t.tipShown = false;
  }
}

void TrackTooltip(const MSG& msg) {
  ToolbarState& t = Toolbar();
  if (!t.tipShown || !ToolbarExists()) return;
  RECT r;
  if (!GetWindowRect(t.toolbar, &r)) return;
  const bool inside = msg.pt.x >= r.left && msg.pt.x <= r.right && msg.pt.y >= r.top && msg.pt.y <= r.bottom;
  if (!inside) HideTooltip();
}

void ToggleToolbar(HWND mainWindow) {
  ToolbarShown() = !ToolbarShown();
  HMENU menu = GetMenu(mainWindow);
  if (menu != nullptr) {
    CheckMenuItem(menu, kCommandToolbarOption, MF_BYCOMMAND | (ToolbarShown() ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(menu, kCommandTooltipsOption, MF_BYCOMMAND | (ToolbarShown() ? MF_ENABLED : MF_GRAYED));
  }
  if (ToolbarShown()) {
    LayoutToolbar(-1, -1, -1);
  } else {
    LayoutToolbar(0, 0, 0);
  }
  SendMessage(mainWindow, WM_COMMAND, kCommandRefreshDisplay, 0);
}

void ToggleTooltips(HWND mainWindow) {
  TooltipsOn() = !TooltipsOn();
  HMENU menu = GetMenu(mainWindow);
  if (menu != nullptr) {
    CheckMenuItem(menu, kCommandTooltipsOption, MF_BYCOMMAND | (TooltipsOn() ? MF_CHECKED : MF_UNCHECKED));
  }
}

}  // namespace korv
