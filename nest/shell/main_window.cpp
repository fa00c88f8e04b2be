/*
 * Handles the nesting program's main window: creation, layout on resize, and the state of the
 * menus. NestMainWndProc hands each message to the shared CAD window procedure together with a
 * table of this program's handlers. Creation makes the ortho button, value window and toolbar, and
 * the size handler later gives them their places. Menu items are enabled as a popup opens, from
 * the open nest and the selection at that moment, while the popups on the bar itself are switched
 * by EnableNestMenus.
 */
#include "nest/shell/main_window.h"

#include "common/frame/pick/pick.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/status_window.h"
#include "common/frame/window/toolbar.h"
#include "common/model/active_set.h"
#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/message_ids.h"
#include "common/shell/cad_main_window.h"
#include "common/shell/cad_shell_services.h"
#include "common/settings/settings.h"
#include "common/ui/ui_modules.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "nest/edit/selection_filters.h"
#include "nest/model/nest_model.h"
#include "nest/shell/command_dispatch.h"
#include "nest/shell/document_commands.h"
#include "nest/shell/mouse_tools.h"
#include "nest/shell/nest_resources.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "platform/win/picture_button.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Positions on the menu bar, counted from 0. Popups 1 to 7 are grey without an open nest; position
// 0 and those after 7 stay usable, so a nest can still be opened.
constexpr int kFirstNestPopup = 1;
constexpr int kLastNestPopup = 7;

void NestRule(HMENU menu, bool open) {
  for (int id : {kCommandFileSave, kCommandFileSaveAs, kCommandFilePrint, kCommandPrintArea, kCommandPlateSize,
                 kCommandSkeleton, kCommandTransformPlate, kCommandPlateUsage, kCommandPostProcess})
    EnableMenuCommand(menu, id, open);
}

void EditRule(HMENU menu, const DesignDatabase& document, bool open) {
  // Addressed by position, so inserting an item above it in the menu would make this grey the
  // wrong one.
  EnableMenuItem(menu, 1, MF_BYPOSITION | (open ? MF_ENABLED : MF_GRAYED));
  EnableMenuCommand(menu, kCommandActivePoint, true);
  const bool any = GetActiveCount(document) > 0;
  for (int id : {kCommandDelete, kCommandCopySingle, kCommandCopyLine, kCommandCopyArc, kCommandCopyGrid, kCommandMove})
    EnableMenuCommand(menu, id, any);
}

}  // namespace

void EnableNestMenus(HWND window, const Element* header) {
  HMENU bar = GetMenu(window);
  if (bar == nullptr) return;
  for (int position = kFirstNestPopup; position <= kLastNestPopup; ++position) {
    EnableMenuItem(bar, static_cast<unsigned>(position), MF_BYPOSITION | (header != nullptr ? MF_ENABLED : MF_GRAYED));
  }
  // Windows does not redraw the bar by itself when its items change.
  DrawMenuBar(window);
}

void HandleNestInitMenuPopup(HWND /*window*/, HMENU popup, int position, bool systemMenu) {
  ShowError(0);
  // Only the bar's own popups have a position that fits the table and switch below. The range test
  // also keeps the index within the eleven prompts, so a new popup needs both changed.
  if (systemMenu || popup == UiResources().floatingMenu || position < 0 || position > 10) return;
  static constexpr int kGroupPrompts[] = {kPromptMenuFile,       kPromptMenuEdit,       kPromptMenuQuery,
                                          kPromptMenuRepeat,     kPromptMenuAnnotation, kPromptMenuCutting,
                                          kPromptMenuDirections, kPromptMenuGroups,     kPromptMenuOptions,
                                          kPromptMenuDebug,      kPromptMenuHelp};
  ShowPrompt(static_cast<unsigned>(kGroupPrompts[position]));
  DesignDatabase& document = CurrentDocument();
  const Element* header = CurrentNestHeader(document);
  const bool open = header != nullptr;
  const int count = GetActiveCount(document);
  const bool any = count > 0;
  switch (position) {
    case 0:
      NestRule(popup, open);
      break;
    case 1:
      EditRule(popup, document, open);
      break;
    case 3:
      // At least one selected element must be of another kind than kIcmKind: one such element plus
      // a part enables Fill, two such elements do not. The count test keeps it grey for an empty
      // selection.
      EnableMenuCommand(popup, kCommandFill, any && !AllActiveOfKind(document, kIcmKind));
      break;
    case 4:
      if (DimensioningAvailable()) {
        for (int id :
             {kCommandDimensionLine, kCommandDimensionRadius, kCommandDimensionAngle, kCommandDimensionDiameter})
          EnableMenuCommand(popup, id, ProgramDisplay().showDimensions);
      }
      EnableMenuCommand(popup, kCommandChangeText, count == 1 && AnyActiveOfKind(document, kTextKind));
      break;
    case 5: {
      const bool cuttable = any && !AllActiveOfKind(document, kIcmKind);
      for (int id : {kCommandEnslave, kCommandFree, kCommandArchive, kCommandUnarchive})
        EnableMenuCommand(popup, id, cuttable);
      // Offered only while the document has no start marker, so this item cannot add a second one.
      EnableMenuCommand(popup, kCommandAddStart, open && FindComponentMarker(document, kStartKind) == nullptr);
      break;
    }
    case 6: {
      EnableMenuCommand(popup, kCommandResetLeadIn, any);
      EnableMenuCommand(popup, kCommandCuttingDirection, true);
      // Without a rapidsShown service the rapids count as shown.
      const bool rapids = !NestWork().rapidsShown || NestWork().rapidsShown();
      for (int id : {kCommandRapidFeed, kCommandClearPath, kCommandEditIcm}) EnableMenuCommand(popup, id, rapids);
      break;
    }
    case 7: {
      const bool oneGroup = count == 1 && AllSelectedAreGroups(document);
      // The group is looked up only when it is the whole selection, so the null test below also
      // covers every other case before the definition is read.
      const Element* group = oneGroup ? GetFirstActive(document, kNestElemKind) : nullptr;
      EnableMenuCommand(popup, kCommandCreateGroup, any && CanCreateGroup(document));
      EnableMenuCommand(popup, kCommandDissolveGroup, any && AnySelectedIsGroup(document));
      EnableMenuCommand(popup, kCommandGroupPathEdit, oneGroup);
      EnableMenuCommand(popup, kCommandDeleteGroupPath,
                        group != nullptr && group->nestElem.definition->group.flagC != 0);
      break;
    }
    case 8:
      for (int id : {kCommandNestOptions, kCommandComponentOptions, kCommandUserOptions, kCommandDisplayOptions,
                     kCommandDimensionOptions})
        EnableMenuCommand(popup, id, open);
      CheckMenuCommand(popup, kCommandToolbarOption, ToolbarShown());
      CheckMenuCommand(popup, kCommandTooltipsOption, TooltipsOn());
      // Tooltips can be switched only while the toolbar is shown.
      EnableMenuCommand(popup, kCommandTooltipsOption, ToolbarShown());
      break;
    default:
      break;
  }
}

int HandleNestCreate(HWND window) {
  NestShell& shell = NestProgram();
  AttachMainWindow(shell, window);
  // Made with no size or place, since HandleNestSize moves it on the next size message.
  shell.orthoButton =
      CreateButtonWindow(window, 4, OrthoMode(), kCommandOrthoButton, 0, 0, 0, 0, UiResources().orthoPictures.data());
  SetOrthoButton(shell.orthoButton);
  CreateValueWindow(shell);
  EnableNestMenus(window, OpenNestHeader());
  CreateToolbarButtons(window);
  UpdateToolbarButtons(CurrentDocument());
  return 1;
}

void HandleNestSize(HWND window, unsigned sizeType, int width, int height) {
  const int h = GetSystemMetrics(SM_CYCAPTION);
  if (sizeType != SIZE_MINIMIZED) {
    int drawing = height - h;
    // The drawing keeps at least two caption heights. With h = 23, a height of 600 gives 577, but
    // a height of 40 gives 46 instead of 17.
    if (drawing < 2 * h) drawing = 2 * h;
    ResizeView(width, drawing);
    if (HWND status = StatusWindow()) MoveWindow(status, 0, drawing, width - h - 1, h, true);
    NestShell& shell = NestProgram();
    if (shell.orthoButton) MoveWindow(shell.orthoButton, width - h, drawing, h, h, true);
    if (shell.valueWindow) {
      RECT value{};
      GetWindowRect(shell.valueWindow, &value);
      // GetWindowRect gives screen coordinates, so only the differences are used. At width 800, h
      // 23 and a value width of 120, the window starts at x 656 and ends at 776, just left of the
      // ortho button's column.
      const int valueWidth = value.right - value.left;
      MoveWindow(shell.valueWindow, width - h - 1 - valueWidth, 2, valueWidth, value.bottom - value.top, true);
    }
    LayoutToolbar(width, drawing, h);
  }
  // Outside the size test, so minimising sets the title too.
  SetNestWindowTitle(window, CurrentDocument());
}

namespace {

// Bridges the two signatures: the table's handler has no second argument, so 0 is passed for it.
void MiddleButton(HWND window, int x, int y, unsigned keys) { HandleMiddleButton(window, 0, x, y, keys); }

const CadWindowHandlers kNestWindowHandlers = [] {
  CadWindowHandlers h;
  h.create = HandleNestCreate;
  h.size = HandleNestSize;
  h.keyDown = HandleNestKeyDown;
  h.command = HandleNestingCommand;
  h.initMenuPopup = HandleNestInitMenuPopup;
  h.mouseMove = HandleNestMouseMove;
  h.leftButtonDown = HandleNestLeftButtonDown;
  h.leftButtonUp = HandleNestLeftButtonUp;
  h.middleButton = MiddleButton;
  return h;
}();

}  // namespace

LRESULT NestMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CadMainWndProc(window, message, wParam, lParam, kNestWindowHandlers);
}

}  // namespace korv
