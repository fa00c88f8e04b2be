/*
 * Answers the main window's messages for the design program. MainWndProc passes each one to the
 * shared CAD window procedure together with a table of handlers, some of them defined here. When a
 * menu opens, the rule for its position, if it has one, sets the items from the current design,
 * the tool state and the options. Creating the window attaches it to the shell, then makes the
 * buttons and shows their first state; sizing derives the view, status line and toolbar from one
 * height.
 */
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
#include "common/resource_ids/command_ids.h"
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

// Looks through the whole design, active or not. With the flag set, only a set whose statusWord is
// 0 counts: editing a set asks for that, while the component menu accepts any set.
bool HasHoleSet(const DesignDatabase& design, bool withClearStatusWord) {
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kSetKind && (!withClearStatusWord || e->set.statusWord == 0)) return true;
  }
  return false;
}

// The count is tested first, so the element is dereferenced only when exactly one is active.
bool OnlyActiveIs(const DesignDatabase& design, int kind) {
  return GetActiveCount(design) == 1 && GetFirstActive(design, 0)->kind == kind;
}

// An empty design can be neither saved nor printed from the menu: all four items need at least one
// element.
void FileRule(HMENU menu, const DesignDatabase& design) {
  const bool any = design.first != nullptr;
  for (int id : {kCommandFileSave, kCommandFileSaveAs, kCommandFilePrint, kCommandPrintArea})
    EnableMenuCommand(menu, id, any);
}

// The first three items do not depend on the selection. Delete, move and the copies act on active
// elements and need at least one.
void EditRule(HMENU menu, const DesignDatabase& design) {
  for (int id : {kCommandActivePoint, kCommandTrimExtend, kCommandSelect}) EnableMenuCommand(menu, id, true);
  const bool any = GetActiveCount(design) > 0;
  for (int id : {kCommandDelete, kCommandCopySingle, kCommandCopyLine, kCommandCopyArc, kCommandCopyGrid, kCommandMove})
    EnableMenuCommand(menu, id, any);
}

// Include/exclude needs the single active element to be a set. A random set needs just one point
// or circle among the active elements, so a line and a point together still enable it.
void PointRule(HMENU menu, const DesignDatabase& design) {
  if (!DrillExtensionsAvailable()) return;
  EnableMenuCommand(menu, kCommandEditSet, HasHoleSet(design, true));
  EnableMenuCommand(menu, kCommandSetIncludeExclude, GetActiveCount(design) == 1 && AnyActiveOfKind(design, kSetKind));
  EnableMenuCommand(
      menu, kCommandRandomSet,
      GetActiveCount(design) >= 1 && (AnyActiveOfKind(design, kPointKind) || AnyActiveOfKind(design, kCircleKind)));
}

// A later call overrides an earlier one for the same item, so the order of the blocks matters.
// Without an active profile the items that need one go off together and the rest is skipped.
void ProfileRule(HMENU menu, const DesignDatabase& design) {
  EnableMenuCommand(menu, kCommandProfileNew, true);
  EnableMenuCommand(menu, kCommandAutoProfile,
                    AnyActiveOfKind(design, kLineKind) || AnyActiveOfKind(design, kCircleKind));
  if (!AnyActiveOfKind(design, kProfileKind)) {
    for (int id : {kCommandProfileDissolve, kCommandProfileRemoveLast, kCommandProfileReverse, kCommandProfileBreak,
                   kCommandProfileResume, kCommandProfileClose, kCommandMakeSpline, kCommandOffsetProfile,
                   kCommandFillet, kCommandChamfer, kCommandFixEndPoint, kCommandFreeEndPoint, kCommandPickPrecut})
      EnableMenuCommand(menu, id, false);
    return;
  }
  EnableMenuCommand(menu, kCommandProfileDissolve, true);
  // One incomplete profile among the active ones is enough to take this branch, even if others are
  // complete.
  if (AnyActiveIncompleteProfile(design)) {
    EnableMenuCommand(menu, kCommandOffsetProfile, false);
    EnableMenuCommand(menu, kCommandProfileBreak, false);
    for (int id : {kCommandFixEndPoint, kCommandProfileResume, kCommandProfileRemoveLast})
      EnableMenuCommand(menu, id, true);
    EnableMenuCommand(menu, kCommandProfileClose, AnyActiveProfileClosable(design));
    const bool twoOrMore = AnyActiveIncompleteProfileOfTwo(design);
    EnableMenuCommand(menu, kCommandProfileReverse, twoOrMore);
    EnableMenuCommand(menu, kCommandMakeSpline, twoOrMore);
  } else {
    for (int id : {kCommandFixEndPoint, kCommandProfileResume, kCommandProfileClose, kCommandProfileReverse,
                   kCommandProfileRemoveLast, kCommandMakeSpline})
      EnableMenuCommand(menu, id, false);
    EnableMenuCommand(menu, kCommandOffsetProfile, true);
    EnableMenuCommand(menu, kCommandProfileBreak, true);
  }
  // Having a suitable profile is not enough here; it must also be the only active element.
  EnableMenuCommand(menu, kCommandPickPrecut, AnyActiveProfileNotOpen(design) && GetActiveCount(design) == 1);
  const bool ofTwo = AnyActiveProfileOfTwo(design);
  EnableMenuCommand(menu, kCommandFillet, ofTwo);
  EnableMenuCommand(menu, kCommandChamfer, ofTwo);
  const bool openOfTwo = AnyActiveOpenProfileOfTwo(design);
  EnableMenuCommand(menu, kCommandFreeEndPoint, openOfTwo);
  // Must come last, as it takes back what the branches above may have enabled: spline, reverse and
  // close for an incomplete profile, break for a complete one.
  if (openOfTwo) {
    for (int id : {kCommandMakeSpline, kCommandProfileReverse, kCommandProfileClose, kCommandProfileBreak})
      EnableMenuCommand(menu, id, false);
  }
}

// While a component is being built, New and Select are off, and so is everything that depends on
// "one", which already includes that test.
void ComponentRule(HMENU menu, const DesignDatabase& design) {
  const bool building = Shell().tool.componentBuilding;
  EnableMenuCommand(menu, kCommandComponentNew, !building);
  EnableMenuCommand(menu, kCommandComponentSelect, !building);
  const bool one = OnlyActiveIs(design, kComponentKind) && !building;
  EnableMenuCommand(menu, kCommandComponentDissolve, one);
  EnableMenuCommand(menu, kCommandComponentMajor, one);
  EnableMenuCommand(menu, kCommandComponentMinor, one);
  if (LineMarkingAvailable()) EnableMenuCommand(menu, kCommandLineMarking, one);
  if (DrillExtensionsAvailable()) {
    EnableMenuCommand(menu, kCommandHoleSet, one && HasHoleSet(design, false));
    // Stays false unless a single component is active, so the summary is worked out only when
    // there is a component to pass. It counts that component's own sets, whereas the hole set item
    // above looks through the whole design.
    bool sets = false;
    if (one) {
      ComponentSummary summary;
      GetComponentSummary(GetFirstActive(design, 0), &summary, LineMarkingAvailable());
      sets = summary.holeSetCount > 0;
    }
    EnableMenuCommand(menu, kCommandComponentPostProcess, sets);
    EnableMenuCommand(menu, kCommandDrillingDatum, sets);
  }
}

// The dimension items follow the display option: while dimensions are hidden, none can be started
// from this menu.
void AnnotateRule(HMENU menu, const DesignDatabase& design) {
  if (DimensioningAvailable()) {
    const bool shown = ProgramDisplay().showDimensions;
    for (int id : {kCommandDimensionLine, kCommandDimensionRadius, kCommandDimensionAngle, kCommandDimensionDiameter})
      EnableMenuCommand(menu, id, shown);
  }
  EnableMenuCommand(menu, kCommandChangeText, OnlyActiveIs(design, kTextKind));
}

void OptionsRule(HMENU menu, const DesignDatabase& design) {
  EnableMenuCommand(menu, kCommandComponentOptions, OnlyActiveIs(design, kComponentKind));
  CheckMenuCommand(menu, kCommandToolbarOption, ToolbarShown());
  CheckMenuCommand(menu, kCommandTooltipsOption, TooltipsOn());
  // The tick shows the tooltip option itself, but the item can be used only while the toolbar is
  // shown.
  EnableMenuCommand(menu, kCommandTooltipsOption, ToolbarShown());
}

}  // namespace

void HandleInitMenuPopup(HWND /*window*/, HMENU popup, int position, bool systemMenu) {
  ShowError(0);
  RestoreRubberBand(0, 0);
  // Top-level menus are handled by position, 0 to 9. Leaving early for other positions also keeps
  // the index into kGroupPrompts within its ten entries.
  if (systemMenu || popup == UiResources().floatingMenu || position >= 10 || position < 0) return;
  static constexpr int kGroupPrompts[] = {kPromptMenuFile,     kPromptMenuEdit,     kPromptMenuQuery,
                                          kPromptMenuPoints,   kPromptMenuLines,    kPromptMenuCircles,
                                          kPromptMenuProfiles, kPromptMenuComponents, kPromptMenuAnnotation,
                                          0};
  // The last entry is 0, so opening the menu at position 9 leaves the prompt as it was.
  if (kGroupPrompts[position] != 0) ShowPrompt(static_cast<unsigned>(kGroupPrompts[position]));
  DesignDatabase& design = CurrentDesign();
  // Position 2 has a prompt but no rule, so its items stay as they are.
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
      CheckMenuCommand(popup, kCommandLineType, Shell().tool.lineSegments != 0);
      break;
    case 5:
      CheckMenuCommand(popup, kCommandCircleType, Shell().tool.arcSegments != 0);
      EnableMenuCommand(popup, kCommandCirclePointPointTangent, false);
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

// The status line buttons must be created before their handles are looked up, and the handles
// stored before the first update.
int HandleCreate(HWND window) {
  DesignShell& shell = Shell();
  AttachMainWindow(shell, window);
  CreateStatusLineButtons(window);
  shell.lineButton = StatusLineButton(kCommandLineType);
  shell.arcButton = StatusLineButton(kCommandCircleType);
  shell.orthoButton = StatusLineButton(kCommandOrthoButton);
  // A button that was not found is null and is passed over, here and in the next two lines.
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
  // Also done when minimised, because the title has a shorter form then.
  SetWindowTitle(window, CurrentDesign());
}

// Digits, minus and point go to coordinate entry whatever the command is. Star and slash count
// only while Print Area is current, and other characters just clear the error.
void HandleChar(HWND window, unsigned character, int /*repeat*/) {
  ShowError(0);
  const char c = static_cast<char>(character);
  if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
    HandleTypedCoordinate(c);
    return;
  }
  if (CurrentCommand() == kCommandPrintArea && (c == '*' || c == '/')) ToggleOrientation(window);
}

// Without an active component the name chosen earlier stays.
void CopyActiveComponentName(DesignDatabase& design) {
  Element* component = GetFirstActive(design, kComponentKind);
  if (component != nullptr) ProgramComponentChoice().name = component->name;
}

namespace {

// Stands in for choosing Select from the menu, wherever the pointer is.
void MiddleButton(HWND window, int /*x*/, int /*y*/, unsigned /*keys*/) {
  SendMessage(window, WM_COMMAND, kCommandSelect, 0);
}

// Filled by a lambda that runs once during static initialisation, which lets the table be const
// and still set its fields by name.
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

// DesignShell::Identity gives this procedure to the shared start-up. It adds nothing but the
// handler table, so a change in how a message is answered belongs in the handlers.
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CadMainWndProc(window, message, wParam, lParam, kDesignWindowHandlers);
}

}  // namespace korv
