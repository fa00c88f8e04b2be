/*
 * Builds and runs the button strip under the menu and its delayed tips, all driven by one table of
 * buttons. The table decides which buttons exist, their order, faces and tip texts; ToolbarState
 * holds the windows, the last layout sizes, which buttons are available and the progress of a tip.
 * Clicks and hovers arrive at the toolbar's window procedure, which forwards commands to the main
 * window and hovers to the tip window. Button faces are recomputed from the document and the
 * running command by UpdateToolbarButtons and SyncCommandButtons. Both classes must be registered
 * before CreateToolbarButtons, and later size changes go through LayoutToolbar.
 */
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
#include "platform/win/picture_button.h"
#include "platform/win/gdi.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

namespace {

constexpr UINT kByteAlignWindow = 0x2000;
constexpr COLORREF kTipColour = 65535;

// Each row gives the set, command, face name, number of states and tip. Row order is screen order
// from left to right. The file rows take four fixed places in LayoutToolbar, so a fifth would need
// another place there. A button that is ever set to state 2, unavailable, needs 3 states. A new or
// moved row also needs its position in TipAnchor, which does not read this table.
const ToolbarButtonSpec kButtons[] = {
    {ButtonSet::kFile, kCommandFileNew, "NEW", 2, "New"},
    {ButtonSet::kFile, kCommandFileOpen, "OPEN", 2, "Open"},
    {ButtonSet::kFile, kCommandFileSave, "SAVE", 3, "Save"},
    {ButtonSet::kFile, kCommandFilePrint, "PRINT", 3, "Print"},
    {ButtonSet::kDesign, kCommandSelect, "SELECT", 2, "Select"},
    {ButtonSet::kDesign, kCommandActivateAll, "ACTALL", 2, "Activate All"},
    {ButtonSet::kDesign, kCommandActivePoint, "POINT", 2, "Active Point"},
    {ButtonSet::kDesign, kCommandLinePointPoint, "PTOP", 2, "Line: Point, Point"},
    {ButtonSet::kDesign, kCommandHorizontalLine, "HLINE", 2, "Line: Horizontal"},
    {ButtonSet::kDesign, kCommandVerticalLine, "VLINE", 2, "Line: Vertical"},
    {ButtonSet::kDesign, kCommandParallelLine, "PLINE", 2, "Line: Parallel"},
    {ButtonSet::kDesign, kCommandLinePointAngle, "PTOANG", 2, "Line: Point, Angle"},
    {ButtonSet::kDesign, kCommandLineCircleAngle, "CIRCLEANG", 2, "Line: Circle, Angle"},
    {ButtonSet::kDesign, kCommandLineCircleCircle, "CCIRCLE", 2, "Line: Circle, Circle"},
    {ButtonSet::kDesign, kCommandLinePointCircle, "PCIRCLE", 2, "Line: Point, Circle"},
    {ButtonSet::kDesign, kCommandRectangle, "LRECT", 2, "Line: Rectangle"},
    {ButtonSet::kDesign, kCommandCircleCentreRadius, "CENTRERADIUS", 2, "Arc: Centre Radius"},
    {ButtonSet::kDesign, kCommandCircleTanTanRadius, "TTRADIUS", 2, "Arc: Tan, Tan, Radius"},
    {ButtonSet::kDesign, kCommandProfileNew, "PFNEW", 2, "Profile: New"},
    {ButtonSet::kDesign, kCommandProfileClose, "PFCLOSE", 3, "Profile: Close"},
    {ButtonSet::kDesign, kCommandFillet, "PFILLET", 3, "Profile: Fillet"},
    {ButtonSet::kDesign, kCommandChamfer, "PCHAMFER", 3, "Profile: Chamfer"},
    {ButtonSet::kDesign, kCommandComponentNew, "CNEW", 3, "Component: New"},
    {ButtonSet::kDesign, kCommandComponentMajor, "CMAJOR", 3, "Component: Major"},
    {ButtonSet::kDesign, kCommandComponentMinor, "CMINOR", 3, "Component: Minor "},
    {ButtonSet::kDesign, kCommandDimensionLine, "DIMLINE", 3, "Dimension Line"},
    {ButtonSet::kDesign, kCommandDimensionRadius, "DRADIUS", 3, "Dimension Radius"},
    {ButtonSet::kDesign, kCommandDimensionDiameter, "DDIA", 3, "Dimension Diameter"},
    {ButtonSet::kDesign, kCommandDimensionAngle, "DIMANG", 3, "Dimension Angle"},
    {ButtonSet::kNesting, kCommandPlateSize, "PLATESIZE", 2, "Plate Size"},
    {ButtonSet::kNesting, kCommandTransformPlate, "TRANSFORM", 2, "Transform"},
    {ButtonSet::kNesting, kCommandPostProcess, "POSTP", 2, "Post Process"},
    {ButtonSet::kNesting, kCommandAddComponent, "ADDCMP", 2, "Add Component"},
    {ButtonSet::kNesting, kCommandAddGroup, "ADDGRP", 2, "Add Group"},
    {ButtonSet::kNesting, kCommandQueryEntity, "QENTITY", 2, "Query Entity"},
    {ButtonSet::kNesting, kCommandFill, "RFILL", 3, "Fill"},
    {ButtonSet::kNesting, kCommandPattern, "RPATTERN", 2, "Pattern"},
    {ButtonSet::kNesting, kCommandAddText, "ADDTEXT", 2, "Add Text"},
    {ButtonSet::kNesting, kCommandName, "ADDNAME", 2, "Name"},
    {ButtonSet::kNesting, kCommandHeadSpacing, "HEADSPACING", 2, "Head Spacing"},
    {ButtonSet::kNesting, kCommandEnslave, "CENSLAVE", 3, "Enslave"},
    {ButtonSet::kNesting, kCommandFree, "CFREE", 3, "Free"},
    {ButtonSet::kNesting, kCommandArchive, "CARCHIVE", 3, "Archive"},
    {ButtonSet::kNesting, kCommandUnarchive, "CUNARCHIVE", 3, "Un-archive"},
    {ButtonSet::kNesting, kCommandAddStop, "CADDSTOP", 2, "Add Stop"},
    {ButtonSet::kNesting, kCommandAddStart, "CADDSTART", 3, "Add Start "},
    {ButtonSet::kNesting, kCommandAnalysis, "CANALYSIS", 2, "Analysis"},
    {ButtonSet::kNesting, kCommandChangeCuttingOrder, "PREORDER", 2, "Reorder"},
    {ButtonSet::kNesting, kCommandLeadIn, "PLEADIN", 2, "Lead-in"},
    {ButtonSet::kNesting, kCommandCuttingDirection, "PDIR", 2, "Direction"},
    {ButtonSet::kNesting, kCommandRapidFeed, "PRAPID", 3, "Rapid-Feed"},
    {ButtonSet::kNesting, kCommandEditIcm, "PEDITICM", 3, "Edit ICM"},
    {ButtonSet::kNesting, kCommandNestOptions, "ONEST", 2, "Nest Options"},
    {ButtonSet::kNesting, kCommandComponentOptions, "OCOMP", 2, "Component Options"},
    {ButtonSet::kNesting, kCommandDisplayOptions, "ODISPLAY", 2, "Display Options"},
};

// Buttons before which the layout leaves an extra gap of a third.
bool GapBefore(int command) {
  switch (command) {
    case kCommandLinePointPoint:
    case kCommandCircleCentreRadius:
    case kCommandProfileNew:
    case kCommandComponentNew:
    case kCommandDimensionLine:
    case kCommandAddComponent:
    case kCommandFill:
    case kCommandAddText:
    case kCommandEnslave:
    case kCommandNestOptions:
      return true;
    case kCommandChangeCuttingOrder:
      return FrameHost() == UiHost::Nesting;
    default:
      return false;
  }
}

// Any host other than nesting gets the design buttons.
ButtonSet ProgramSet() { return FrameHost() == UiHost::Nesting ? ButtonSet::kNesting : ButtonSet::kDesign; }

// The window outlives hiding, so the user's setting is asked too. While the strip is hidden,
// button updates are skipped.
bool ToolbarExists() { return Toolbar().toolbar != nullptr && ToolbarShown(); }

bool NestOpen() {
  DesignDatabase* doc = Interaction().document;
  return doc != nullptr && doc->container != nullptr;
}

// State 0 is released, 1 pressed and 2 unavailable. A command whose button was never made is
// ignored, so callers need not check which set is loaded. For three-state buttons the availability
// is recorded too, and Unavailable consults it when a click arrives.
void SetState(int command, int state) {
  auto it = Toolbar().buttons.find(command);
  if (it == Toolbar().buttons.end() || it->second == nullptr) return;
  UpdateButton(it->second, state);
  const ToolbarButtonSpec* spec = FindToolbarButton(command);
  if (spec != nullptr && spec->states == 3) Toolbar().available[command] = state != 2;
}

// The tick count wraps after about 49.7 days. Unsigned subtraction still gives the right span:
// from 0xFFFFFF00 to 0x100 is 0x200, or 512 ms.
std::uint32_t Now() { return GetTickCount(); }

// The right end of a tip (or, for the file buttons, its left edge).
int TipAnchor(int command, int c, bool* leftEdge) {
  *leftEdge = true;
  // The file tips start at their anchor and run to the right; the other tips would end at it, so
  // ShowTip subtracts the text width.
  switch (command) {
    case kCommandFileNew:
      return c / 2;
    case kCommandFileOpen:
      return 2 * c;
    case kCommandFileSave:
      return 3 * c;
    case kCommandFilePrint:
      return 4 * c;
    default:
      break;
  }
  *leftEdge = false;
  // With a caption of 20, Plate Size has its anchor at 5 * 20 + 10 = 110. These factors are kept
  // by hand, apart from the positions LayoutToolbar works out.
  if (FrameHost() == UiHost::Nesting) {
    static const std::pair<int, int> kNesting[] = {{kCommandPlateSize, 5},
                                                   {kCommandTransformPlate, 6},
                                                   {kCommandPostProcess, 7},
                                                   {kCommandAddComponent, 8},
                                                   {kCommandAddGroup, 9},
                                                   {kCommandQueryEntity, 10},
                                                   {kCommandFill, 12},
                                                   {kCommandPattern, 13},
                                                   {kCommandAddText, 14},
                                                   {kCommandName, 15},
                                                   {kCommandHeadSpacing, 17},
                                                   {kCommandEnslave, 18},
                                                   {kCommandFree, 19},
                                                   {kCommandArchive, 20},
                                                   {kCommandUnarchive, 21},
                                                   {kCommandAddStop, 22},
                                                   {kCommandAddStart, 23},
                                                   {kCommandAnalysis, 24},
                                                   {kCommandChangeCuttingOrder, 25},
                                                   {kCommandLeadIn, 26},
                                                   {kCommandCuttingDirection, 27},
                                                   {kCommandRapidFeed, 28},
                                                   {kCommandEditIcm, 29},
                                                   {kCommandNestOptions, 30},
                                                   {kCommandComponentOptions, 31},
                                                   {kCommandDisplayOptions, 32}};
    for (const auto& [cmd, k] : kNesting) {
      if (cmd == command) return k * c + c / 2;
    }
    return 0;
  }
  // Two groups differ only by half a caption: with a caption of 20, Select gets 5 * 20 + 10 = 110,
  // while the point to point line gets 9 * 20 = 180.
  static const std::pair<int, int> kHalf[] = {{kCommandSelect, 5},
                                              {kCommandActivateAll, 6},
                                              {kCommandActivePoint, 7},
                                              {kCommandCircleCentreRadius, 18},
                                              {kCommandCircleTanTanRadius, 19}};
  for (const auto& [cmd, k] : kHalf) {
    if (cmd == command) return k * c + c / 2;
  }
  static const std::pair<int, int> kWhole[] = {
      {kCommandLinePointPoint, 9},     {kCommandHorizontalLine, 10},  {kCommandVerticalLine, 11},
      {kCommandParallelLine, 12},      {kCommandLinePointAngle, 13},  {kCommandLineCircleAngle, 14},
      {kCommandLineCircleCircle, 15},  {kCommandLinePointCircle, 16}, {kCommandRectangle, 17},
      {kCommandProfileNew, 21},        {kCommandProfileClose, 22},    {kCommandFillet, 23},
      {kCommandChamfer, 24},           {kCommandComponentNew, 25},    {kCommandComponentMajor, 26},
      {kCommandComponentMinor, 27},    {kCommandDimensionLine, 28},   {kCommandDimensionRadius, 29},
      {kCommandDimensionDiameter, 30}, {kCommandDimensionAngle, 31}};
  for (const auto& [cmd, k] : kWhole) {
    if (cmd == command) return k * c;
  }
  return 0;
}

// Sizes the tip to its text, places it and ends the waiting phase. With a caption of 20, an
// average character of 7 and a text 40 wide, Plate Size starts at x 110 - 40 = 70 and is 40 + 14 =
// 54 wide.
void ShowTip(HWND tips, int command) {
  ToolbarState& t = Toolbar();
  HDC dc = GetDC(tips);
  bool ok = dc != nullptr;
  if (ok) {
    HGDIOBJ oldFont = UiResources().UiFont != nullptr ? SelectObject(dc, UiResources().UiFont) : nullptr;
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int a = tm.tmAveCharWidth;
    // The low word of the result is the width; the high word is the height.
    const int w = static_cast<int>(GetTabbedTextExtent(dc, t.tipText, -1, 0, nullptr) & 0xFFFFu);
    const int c = GetSystemMetrics(SM_CYCAPTION);
    bool leftEdge = false;
    const int anchor = TipAnchor(command, c, &leftEdge);
    const int x = leftEdge ? anchor : anchor - w;
    const int width = w + 2 * a;
    const int height = tm.tmHeight + tm.tmExternalLeading + 4;
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    ReleaseDC(tips, dc);
    // One and a half captions down puts the tip below the strip, which is one caption plus 4 high:
    // 30 against 24 for a caption of 20.
    ok = MoveWindow(tips, x, 3 * c / 2, width, height, true);
  }
  if (!ok) {
    // Without a DC or a successful move the tip shrinks to nothing and tipShown stays as it was.
    MoveWindow(tips, 0, 0, 0, 0, true);
    return;
  }
  ShowWindow(tips, SW_SHOW);
  UpdateWindow(tips);
  t.tipShown = true;
  // The wait is over: with nothing pending, a timer tick already queued does nothing, and the
  // timer need not run on.
  t.pending = 0;
  if (t.timerRunning) KillTimer(tips, kTipTimerId);
  t.timerRunning = false;
}

// Runs for each hover and again for each timer tick. The first hover over a button notes it as
// pending, starts the timer and blanks the text; a later call for the same button shows the tip
// once kTipDelayMs has passed. An emptied tipText is the sign for "not yet" at the end.
void TipCommand(HWND tips, int command) {
  ToolbarState& t = Toolbar();
  std::string text = TooltipText(command, Interaction().document != nullptr &&
                                              AnyActiveIncompleteProfile(*Interaction().document));
  // strncpy leaves no terminator when the text fills the space, so the last byte is set by hand.
  std::strncpy(t.tipText, text.c_str(), sizeof t.tipText - 1);
  t.tipText[sizeof t.tipText - 1] = '\0';
  // A command without a tip text changes neither the pending command nor the timer.
  if (t.tipText[0] == '\0') return;
  const std::uint32_t now = Now();
  if (command == t.pending) {
    // Repeated hovers during the delay only wait; they do not restart it, because delayStart is
    // untouched.
    if (now - t.delayStart < kTipDelayMs) t.tipText[0] = '\0';
  } else {
    t.pending = command;
    // The delay applies only when no tip is up and none was hidden within the last kTipDelayMs.
    // Moving from one button to the next therefore shows the next tip at once. hiddenOnce is
    // needed because lastHidden means nothing before the first hide.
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
  // The null brush makes Rectangle draw just the frame, leaving the class background inside it.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, client.left, client.top, client.right, client.bottom);
  HGDIOBJ oldFont = UiResources().UiFont != nullptr ? SelectObject(dc, UiResources().UiFont) : nullptr;
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SetBkMode(dc, TRANSPARENT);
  // The left margin of one average character and the top margin of 2 match the 2 * a and 4 that
  // ShowTip adds to the text size.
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
      // The whole wParam is the command here; RelayTooltip and the timer send no notification code
      // with it.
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
      // Asks again through the queue as if the button were hovered once more. With pending at 0
      // the tick has no effect, so forgetting the command is enough to cancel a tip.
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

// Decides whether a click is refused. Two-state buttons are always available apart from the rapids
// check, which cannot meet them, and a three-state button with no record counts as available.
bool Unavailable(int command) {
  const ToolbarButtonSpec* spec = FindToolbarButton(command);
  if (spec == nullptr) return false;
  // These two follow the switch directly, so a click is refused as soon as rapids are hidden, even
  // before the faces are updated.
  if ((command == kCommandRapidFeed || command == kCommandEditIcm) && !Switches().showRapids) return true;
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
      // The pointer is on the bare strip between buttons, so no button's tip applies.
      RestoreRubberBand(0, 0);
      HideTooltip();
      return 0;
    case WM_COMMAND: {
      const int command = static_cast<int>(LOWORD(wParam));
      // A hover uses the notification in the low word and carries the button's command in lParam;
      // a click carries the command itself in the low word.
      if (command == static_cast<int>(kButtonHoverNotification)) {
        RestoreRubberBand(0, 0);
        RelayTooltip(static_cast<int>(lParam));
        return 0;
      }
      if (FindToolbarButton(command) == nullptr) return 0;
      if (Unavailable(command)) {
        // A refused click is not forwarded; the faces are set again from the document instead.
        if (Interaction().document != nullptr) UpdateToolbarButtons(*Interaction().document);
        return 0;
      }
      HideTooltip();
      // The same button resumes an unfinished active profile, in step with the "Profile: Resume"
      // tip from TooltipText. The high word is passed on unchanged.
      WPARAM forwarded = wParam;
      if (command == kCommandProfileNew && Interaction().document != nullptr &&
          AnyActiveIncompleteProfile(*Interaction().document)) {
        forwarded = MAKEWPARAM(kCommandProfileResume, HIWORD(wParam));
      }
      if (Interaction().mainWindow != nullptr) SendMessage(Interaction().mainWindow, WM_COMMAND, forwarded, lParam);
      // The send above returns only after the command has run, so a hover noted meanwhile is
      // dropped as well and its tip needs a fresh delay.
      if (Toolbar().tips != nullptr) SendMessage(Toolbar().tips, WM_USER, kTipForgetPending, 0);
      return 0;
    }
    case WM_DESTROY:
      // The buttons are children and go with the strip. Clearing the map keeps SetState and
      // ButtonState from using dead handles.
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

// Null means the command has no button. The pointer leads into the static table, so it stays valid
// and must not be freed.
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

// Returns the setting itself, one for each host, so assigning to the result changes the user's
// settings.
bool& ToolbarShown() {
  UserSettings& user = ProgramConfiguration().user;
  return FrameHost() == UiHost::Nesting ? user.Toolbar.Vendrake : user.Toolbar.Harbisol;
}

bool& TooltipsOn() { return ProgramConfiguration().user.Toolbar.Tooltips; }

// -1 tells a button that was not made apart from a button in state 0.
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
  // Made once and kept if registration fails, so a second attempt uses the same brush.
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

// Returns 1 only when every button of the file set and the host's own set exists. Faces must be
// loaded beforehand, as a missing face counts as a failed button.
int CreateToolbarButtons(HWND mainWindow) {
  ToolbarState& t = Toolbar();
  t.toolbar = CreateWindow(kToolbarClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, mainWindow, nullptr, nullptr,
                           nullptr);
  // A child of the main window, not of the strip, since a tip lies below the strip and would be
  // clipped by it.
  t.tips = CreateWindow(kTooltipClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, mainWindow, nullptr, nullptr,
                        nullptr);
  if (t.toolbar == nullptr || t.tips == nullptr) {
    // Turning the setting off makes ToolbarExists false, so later layouts and updates treat the
    // toolbar as hidden.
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
    // Available until the first UpdateToolbarButtons says otherwise.
    if (b.states == 3) t.available[b.command] = true;
  }
  // Places the new buttons with whatever sizes are already stored.
  LayoutToolbar(-1, -1, -1);
  return 1;
}

// Three zeros hide the strip, three times -1 lays it out again with the stored sizes, and other
// values are stored first as the new client size and caption height.
void LayoutToolbar(int width, int height, int caption) {
  ToolbarState& t = Toolbar();
  if (width == 0 && height == 0 && caption == 0) {
    // Hiding hands the strip's height back to the view. The stored sizes stay, so that showing it
    // again can reuse them.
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
  // New sizes are already stored at this point, so a resize while hidden is not lost; only the
  // view offset is cleared.
  if (!ToolbarExists()) {
    View().toolbarOffset = 0;
    return;
  }
  const int c = t.caption;
  // The view loses the strip's height. For a client height of 600 and a caption of 20 it gets 600
  // - 20 - 4 = 576 and starts at offset 24.
  if (t.width > 0 && t.height > 0 && c > 0) ResizeView(t.width, t.height - c - 4);
  View().toolbarOffset = c + 4;
  MoveWindow(t.toolbar, 0, 0, t.width, c + 4, true);
  const int g = c / 3;
  // With a caption of 20 the gap is 6: the file buttons stand at 6, 40, 60 and 80, and the host's
  // own set starts at 5 * 20 + 6 = 106.
  const int fileX[4] = {g, 2 * c, 3 * c, 4 * c};
  int fileIndex = 0;
  int x = 5 * c + g;
  const bool nesting = ProgramSet() == ButtonSet::kNesting;
  // Remembered so that UpdateToolbarButtons notices when a nest has been opened or closed since
  // and lays the strip out again.
  t.nestOpenAtLayout = NestOpen();
  for (const ToolbarButtonSpec& b : kButtons) {
    auto it = t.buttons.find(b.command);
    if (it == t.buttons.end()) continue;
    if (b.set == ButtonSet::kFile) {
      MoveWindow(it->second, fileX[fileIndex++], 2, c, c, true);
      continue;
    }
    // A gap shifts every later button too. In the nesting set, with a caption of 20, buttons stand
    // at 106, 126 and 146, then Add Component at 166 + 6 = 172.
    if (GapBefore(b.command)) x += g;
    if (nesting && !t.nestOpenAtLayout) {
      // Without an open nest the nesting buttons shrink to nothing, leaving just the file buttons
      // in view.
      MoveWindow(it->second, 0, 0, 0, 0, true);
    } else {
      MoveWindow(it->second, x, 2, c, c, true);
    }
    x += c;
  }
}

// Recomputes the faces that depend on the document, then lets SyncCommandButtons set those that
// depend only on the running command and the rapids switch. Call it after the document, its active
// elements or the running command changes.
void UpdateToolbarButtons(DesignDatabase& doc) {
  if (!ToolbarExists()) return;
  const int running = Interaction().currentCommand;
  if (ProgramSet() == ButtonSet::kDesign) {
    // An empty document has nothing to save or print, so both buttons go to state 2.
    const int empty = doc.elementCount < 1 ? 2 : 0;
    SetState(kCommandFileSave, empty);
    SetState(kCommandFilePrint, empty);
    SetState(kCommandProfileClose, AnyActiveProfileClosable(doc) ? 0 : 2);
    if (AnyActiveProfileOfTwo(doc)) {
      SetState(kCommandFillet, running == kCommandFillet ? 1 : 0);
      SetState(kCommandChamfer, running == kCommandChamfer ? 1 : 0);
    } else {
      SetState(kCommandFillet, 2);
      SetState(kCommandChamfer, 2);
    }
    const bool waiting = Hooks().NewComponentWaiting();
    // While a new component is waiting, New, Major and Minor are all unavailable, even if one of
    // them is the running command.
    SetState(kCommandComponentNew, waiting ? 2 : (running == kCommandComponentNew ? 1 : 0));
    // Major and Minor need exactly one active element, and it must be a component; two active
    // components disable both.
    const Element* only = GetActiveCount(doc) == 1 ? GetFirstActive(doc, 0) : nullptr;
    if (only != nullptr && only->kind == kComponentKind && !waiting) {
      SetState(kCommandComponentMajor, running == kCommandComponentMajor ? 1 : 0);
      SetState(kCommandComponentMinor, running == kCommandComponentMinor ? 1 : 0);
    } else {
      SetState(kCommandComponentMajor, 2);
      SetState(kCommandComponentMinor, 2);
    }
    for (int command :
         {kCommandDimensionLine, kCommandDimensionRadius, kCommandDimensionDiameter, kCommandDimensionAngle}) {
      // Hidden dimensions take precedence: the button is unavailable even while its command runs.
      SetState(command, !ProgramDisplay().showDimensions ? 2 : (running == command ? 1 : 0));
    }
  } else {
    const int empty = doc.elementCount < 1 ? 2 : 0;
    SetState(kCommandFileSave, empty);
    SetState(kCommandFilePrint, empty);
    // Must come before the states are set, since opening or closing a nest changes which buttons
    // have a size at all.
    if (NestOpen() != Toolbar().nestOpenAtLayout) LayoutToolbar(-1, -1, -1);
    // These commands need something active besides ICM elements; a selection made only of those
    // counts as none. State 0 here also releases a Fill button that PressCommandButton pressed, as
    // ReleaseCommandButton leaves Fill out.
    const bool none = GetActiveCount(doc) == 0 || AllActiveOfKind(doc, kIcmKind);
    for (int command : {kCommandFill, kCommandEnslave, kCommandFree, kCommandArchive, kCommandUnarchive})
      SetState(command, none ? 2 : 0);
    // A start marker already in the document makes the button unavailable, so the toolbar offers
    // no second one.
    SetState(kCommandAddStart,
             FindComponentMarker(doc, kStartKind) != nullptr ? 2 : (running == kCommandAddStart ? 1 : 0));
  }
  SyncCommandButtons();
}

// Needs no document argument, so it can run on a change of command alone. At most one of these
// buttons is pressed, because each is compared with the single running command.
void SyncCommandButtons() {
  if (!ToolbarExists()) return;
  const int running = Interaction().currentCommand;
  if (ProgramSet() == ButtonSet::kDesign) {
    // Command 0 means that nothing runs, which is the selecting state.
    SetState(kCommandSelect, running == 0 ? 1 : 0);
    for (int command : {kCommandActivateAll, kCommandActivePoint, kCommandLinePointPoint, kCommandHorizontalLine,
                        kCommandVerticalLine, kCommandParallelLine, kCommandLinePointAngle, kCommandLineCircleAngle,
                        kCommandLineCircleCircle, kCommandLinePointCircle, kCommandRectangle,
                        kCommandCircleCentreRadius, kCommandCircleTanTanRadius, kCommandProfileNew}) {
      SetState(command, running == command ? 1 : 0);
    }
    return;
  }
  if (!NestOpen()) return;
  for (int command : {kCommandChangeCuttingOrder, kCommandLeadIn, kCommandCuttingDirection, kCommandPostProcess,
                      kCommandName, kCommandQueryEntity, kCommandHeadSpacing, kCommandAddStop}) {
    SetState(command, running == command ? 1 : 0);
  }
  for (int command : {kCommandRapidFeed, kCommandEditIcm}) {
    // The running command wins over the switch: its button stays pressed even when rapids are
    // hidden.
    SetState(command, running == command ? 1 : (!Switches().showRapids ? 2 : 0));
  }
}

// Shows a button pressed without waiting for currentCommand to change. In the design set this
// covers the three component buttons; the others take their face from UpdateToolbarButtons and
// SyncCommandButtons. Commands outside the lists are ignored.
void PressCommandButton(int command) {
  if (ProgramSet() == ButtonSet::kDesign) {
    if (command == kCommandComponentNew || command == kCommandComponentMajor || command == kCommandComponentMinor)
      SetState(command, 1);
    return;
  }
  if (!NestOpen()) return;
  for (int c : {kCommandFill, kCommandAddComponent, kCommandAddText, kCommandAddGroup, kCommandTransformPlate,
                kCommandPlateSize, kCommandComponentOptions, kCommandPattern, kCommandAnalysis, kCommandDisplayOptions,
                kCommandNestOptions}) {
    if (c == command) SetState(command, 1);
  }
}

void ReleaseCommandButton(int command) {
  // File New and File Open exist in both programs and need no open nest, so they are handled
  // before those checks.
  if (command == kCommandFileNew || command == kCommandFileOpen) {
    SetState(command, 0);
    return;
  }
  if (ProgramSet() != ButtonSet::kNesting || !NestOpen()) return;
  for (int c :
       {kCommandTransformPlate, kCommandPlateSize, kCommandAddGroup, kCommandAddComponent, kCommandAddText,
        kCommandPattern, kCommandAnalysis, kCommandComponentOptions, kCommandDisplayOptions, kCommandNestOptions}) {
    if (c == command) SetState(command, 0);
  }
}

void RelayTooltip(int command) {
  if (!TooltipsOn() || Toolbar().tips == nullptr || !ToolbarShown()) return;
  // Arrives in TipCommand, which decides between showing the tip and starting the delay.
  SendMessage(Toolbar().tips, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

// The timer and pending command are dealt with by posted messages, later than this call, while a
// visible tip disappears at once. The window is shrunk, not hidden, and ShowTip gives it a size
// again. lastHidden is what lets the next tip skip its delay.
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

// Meant to be called with messages as they arrive: once the pointer has left the strip, the strip
// gets no mouse messages that could close its tip. Both msg.pt and the window rectangle are in
// screen coordinates, so they compare directly.
void TrackTooltip(const MSG& msg) {
  ToolbarState& t = Toolbar();
  if (!t.tipShown || !ToolbarExists()) return;
  RECT r;
  if (!GetWindowRect(t.toolbar, &r)) return;
  const bool inside = msg.pt.x >= r.left && msg.pt.x <= r.right && msg.pt.y >= r.top && msg.pt.y <= r.bottom;
  if (!inside) HideTooltip();
}

void ToggleToolbar(HWND mainWindow) {
  // The setting is flipped first, because the menu marks and LayoutToolbar below read the new
  // value.
  ToolbarShown() = !ToolbarShown();
  HMENU menu = GetMenu(mainWindow);
  if (menu != nullptr) {
    CheckMenuCommand(menu, kCommandToolbarOption, ToolbarShown());
    // Tips come only from the toolbar, so their menu entry is usable only while it is shown.
    EnableMenuCommand(menu, kCommandTooltipsOption, ToolbarShown());
  }
  if (ToolbarShown()) {
    LayoutToolbar(-1, -1, -1);
  } else {
    // Shrinks the strip and gives its height back to the view.
    LayoutToolbar(0, 0, 0);
  }
  // The view has changed its size and offset, so the drawing has to be made again.
  SendMessage(mainWindow, WM_COMMAND, kCommandRefresh, 0);
}

void ToggleTooltips(HWND mainWindow) {
  // Takes effect at the next hover, when RelayTooltip reads the setting.
  TooltipsOn() = !TooltipsOn();
  HMENU menu = GetMenu(mainWindow);
  if (menu != nullptr) {
    CheckMenuCommand(menu, kCommandTooltipsOption, TooltipsOn());
  }
}

}  // namespace korv
