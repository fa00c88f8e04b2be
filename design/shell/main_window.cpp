#include "design/shell/main_window.h"

#include <algorithm>

#include "common/device/area_printing.h"
#include "common/draw/dc_sink.h"
#include "common/filemgr/component_dialog.h"
#include "common/frame/query/component_summary.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/frame/window/toolbar.h"
#include "common/model/active_set.h"
#include "common/resource_ids/message_ids.h"
#include "common/shell/cad_main_window.h"
#include "common/shell/cad_shell_services.h"
#include "common/ui/ui_modules.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "design/shell/command_dispatch.h"
#include "design/shell/design_shell.h"
#include "design/shell/document_commands.h"
#include "design/shell/mouse_tools.h"
#include "platform/win/picture_button.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kFloatingMenuPosition = -1;

void Enable(HMENU menu, unsigned command, bool on) {
  EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}
void Check(HMENU menu, unsigned command, bool on) {
  CheckMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool HasHoleSet(const DesignDatabase& design, bool withClearStatusWord) {
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kSetKind && (!withClearStatusWord || e->set.statusWord == 0)) return true;
  }
  return false;
}

bool OnlyActiveIs(const DesignDatabase& design, int kind) {
  return GetActiveCount(design) == 1 && GetFirstActive(design, 0)->kind == kind;
}

void FileRule(HMENU menu, const DesignDatabase& design) {
  const bool any = design.first != nullptr;
  for (unsigned id : {1150u, 1200u, 1250u, 1700u}) Enable(menu, id, any);
}

void EditRule(HMENU menu, const DesignDatabase& design) {
  for (unsigned id : {2500u, 2450u, 2050u}) Enable(menu, id, true);
  const bool any = GetActiveCount(design) > 0;
  for (unsigned id : {2400u, 2150u, 2200u, 2250u, 2300u, 2350u}) Enable(menu, id, any);
}

void PointRule(HMENU menu, const DesignDatabase& design) {
  if (!DrillExtensionsAvailable()) return;
  Enable(menu, 4070, HasHoleSet(design, true));
  Enable(menu, 4072, GetActiveCount(design) == 1 && AnyActiveOfKind(design, kSetKind));
  Enable(menu, 4068, GetActiveCount(design) >= 1 &&
                         (AnyActiveOfKind(design, kPointKind) || AnyActiveOfKind(design, kCircleKind)));
}

void ProfileRule(HMENU menu, const DesignDatabase& design) {
  Enable(menu, 7050, true);
  Enable(menu, 7750, AnyActiveOfKind(design, kLineKind) || AnyActiveOfKind(design, kCircleKind));
  if (!AnyActiveOfKind(design, kProfileKind)) {
    for (unsigned id : {7150u, 7550u, 7500u, 7450u, 7100u, 7400u, 7700u, 7660u, 7600u, 7650u, 7570u, 7580u, 7590u})
      Enable(menu, id, false);
    return;
  }
  Enable(menu, 7150, true);
  if (AnyActiveIncompleteProfile(design)) {
    Enable(menu, 7660, false);
    Enable(menu, 7450, false);
    for (unsigned id : {7570u, 7100u, 7550u}) Enable(menu, id, true);
    Enable(menu, 7400, AnyActiveProfileClosable(design));
    const bool twoOrMore = AnyActiveIncompleteProfileOfTwo(design);
    Enable(menu, 7500, twoOrMore);
    Enable(menu, 7700, twoOrMore);
  } else {
    for (unsigned id : {7570u, 7100u, 7400u, 7500u, 7550u, 7700u}) Enable(menu, id, false);
    Enable(menu, 7660, true);
    Enable(menu, 7450, true);
  }
  Enable(menu, 7590, AnyActiveProfileNotOpen(design) && GetActiveCount(design) == 1);
  const bool ofTwo = AnyActiveProfileOfTwo(design);
  Enable(menu, 7600, ofTwo);
  Enable(menu, 7650, ofTwo);
  const bool openOfTwo = AnyActiveOpenProfileOfTwo(design);
  Enable(menu, 7580, openOfTwo);
  if (openOfTwo) {
    for (unsigned id : {7700u, 7500u, 7400u, 7450u}) Enable(menu, id, false);
  }
}

void ComponentRule(HMENU menu, const DesignDatabase& design) {
  const bool building = Shell().tool.componentBuilding;
  Enable(menu, 8050, !building);
  Enable(menu, 8200, !building);
  const bool one = OnlyActiveIs(design, kComponentKind) && !building;
  Enable(menu, 8150, one);
  Enable(menu, 8300, one);
  Enable(menu, 8350, one);
  if (LineMarkingAvailable()) Enable(menu, 8380, one);
  if (DrillExtensionsAvailable()) {
    Enable(menu, 8390, one && HasHoleSet(design, false));
    bool sets = false;
    if (one) {
      ComponentSummary summary;
      GetComponentSummary(GetFirstActive(design, 0), &summary, LineMarkingAvailable());
      sets = summary.holeSetCount > 0;
    }
    Enable(menu, 8400, sets);
    Enable(menu, 8410, sets);
  }
}

void AnnotateRule(HMENU menu, const DesignDatabase& design) {
  if (DimensioningAvailable()) {
    const bool shown = ProgramDisplay().showDimensions;
    for (unsigned id : {3150u, 3200u, 3250u, 3300u}) Enable(menu, id, shown);
  }
  Enable(menu, 13100, OnlyActiveIs(design, kTextKind));
}

void OptionsRule(HMENU menu, const DesignDatabase& design) {
  Enable(menu, 16100, OnlyActiveIs(design, kComponentKind));
  Check(menu, 16260, ToolbarShown());
  Check(menu, 16270, TooltipsOn());
  Enable(menu, 16270, ToolbarShown());
}

}  // namespace

void HandleInitMenuPopup(HWND /*window*/, HMENU popup, int position, bool systemMenu) {
  ShowError(0);
  RestoreRubberBand(0, 0);
  if (systemMenu || popup == UiResources().floatingMenu || position >= 10 || position < 0) return;
  static constexpr int kGroupPrompts[] = {kPromptMenuFile,     kPromptMenuEdit,     kPromptMenuQuery,
                                          kPromptMenuPoints,   kPromptMenuLines,    kPromptMenuCircles,
                                          kPromptMenuProfiles, kPromptMenuComponents, kPromptMenuAnnotation,
                                          0};
  if (kGroupPrompts[position] != 0) ShowPrompt(static_cast<unsigned>(kGroupPrompts[position]));
  DesignDatabase& design = CurrentDesign();
  switch (position) {
    case 0:
      FileRule(popup, design);
      break;
    case 1:
      EditRule(popup, design);
      break;
    case 3:
      PointRule(popup, design);
      break;
    case 4:
      Check(popup, 5600, Shell().tool.lineSegments != 0);
      break;
    case 5:
      Check(popup, 6500, Shell().tool.arcSegments != 0);
      Enable(popup, 6400, false);
      break;
    case 6:
      ProfileRule(popup, design);
      break;
    case 7:
      ComponentRule(popup, design);
      break;
    case 8:
      AnnotateRule(popup, design);
      break;
    case 9:
      OptionsRule(popup, design);
      break;
    default:
      break;
  }
}

int HandleCreate(HWND window) {
  DesignShell& shell = Shell();
  AttachMainWindow(shell, window);
  CreateStatusLineButtons(window);
  shell.lineButton = StatusLineButton(5600);
  shell.arcButton = StatusLineButton(6500);
  shell.orthoButton = StatusLineButton(850);
  if (shell.lineButton) UpdateButton(shell.lineButton, shell.tool.lineSegments);
  if (shell.arcButton) UpdateButton(shell.arcButton, shell.tool.arcSegments);
  if (shell.orthoButton) UpdateButton(shell.orthoButton, OrthoMode());
  CreateToolbarButtons(window);
  UpdateToolbarButtons(CurrentDesign());
  CreateValueWindow(shell);
  ShowPrompt(static_cast<unsigned>(CurrentCommand()));
  return 1;
}

void HandleSize(HWND window, unsigned sizeType, int width, int height) {
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  if (sizeType != SIZE_MINIMIZED) {
    int y = height - caption;
    if (y <= 2 * caption) y = 2 * caption;
    ResizeView(width, y);
    LayoutStatusLine(width, y + caption);
    LayoutToolbar(width, y, caption);
  }
  SetWindowTitle(window, CurrentDesign());
}

void HandleChar(HWND window, unsigned character, int /*repeat*/) {
  ShowError(0);
  const char c = static_cast<char>(character);
  if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
    HandleTypedCoordinate(c);
    return;
  }
  if (CurrentCommand() == kCommandPrintArea && (c == '*' || c == '/')) ToggleOrientation(window);
}

void CopyActiveComponentName(DesignDatabase& design) {
  Element* component = GetFirstActive(design, kComponentKind);
  if (component != nullptr) ProgramComponentChoice().name = component->name;
}

namespace {

void MiddleButton(HWND window, int /*x*/, int /*y*/, unsigned /*keys*/) { SendMessage(window, WM_COMMAND, 2050, 0); }

const CadWindowHandlers kDesignWindowHandlers = [] {
  CadWindowHandlers h;
  h.create = HandleCreate;
  h.size = HandleSize;
  h.character = HandleChar;
  h.command = HandleCommand;
  h.initMenuPopup = HandleInitMenuPopup;
  h.mouseMove = HandleMouseMove;
  h.leftButtonDown = HandleLeftButtonDown;
  h.leftButtonUp = HandleLeftButtonUp;
  h.middleButton = MiddleButton;
  h.pressesHideTooltip = true;
  return h;
}();

}  // namespace

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CadMainWndProc(window, message, wParam, lParam, kDesignWindowHandlers);
}

}  // namespace korv
