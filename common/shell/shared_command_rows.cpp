#include "common/shell/shared_command_rows.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "common/annot/annot_dialogs.h"
#include "common/debug/debug_dialogs.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/text_commands.h"
#include "common/frame/window/toolbar.h"
#include "common/shell/window_dc.h"
#include "common/ui/about.h"
#include "common/resource_ids/command_ids.h"
#include "common/user_options/user_options_dialog.h"

namespace korv {

namespace {

TextDialogRunner TextDialogOver(HWND window) {
  return [window](int command, std::string& buffer) { return RunTextDialog(window, command, buffer); };
}

const SharedCommandRow kRows[] = {
    {kCommandShowDimensions, [](HWND window, DesignDatabase&) { ToggleDimensionMenu(window); }},
    {kCommandDumpDatabase, [](HWND window, DesignDatabase& document) { DumpDatabaseCommand(window, document); }},
    {kCommandSanityCheck, [](HWND, DesignDatabase&) { TestFloatingPoint(kSanityCheckCase); }},
    {kCommandAbout, [](HWND window, DesignDatabase&) { ShowAboutDialog(window); }},
    {kCommandAddText,
     [](HWND window, DesignDatabase& document) {
       WindowDc dc(window);
       AddText(document, dc.sink(), TextDialogOver(window));
     }},
    {kCommandChangeText,
     [](HWND window, DesignDatabase& document) {
       WindowDc dc(window);
       ChangeText(dc.sink(), document, TextDialogOver(window));
     }},
    {kCommandName, [](HWND, DesignDatabase& document) { NameElement(document); }},
    {kCommandUserOptions, [](HWND window, DesignDatabase&) { RunUserOptionsDialog(window); }},
    {kCommandTooltipsOption, [](HWND window, DesignDatabase&) { ToggleTooltips(window); }},
    {kCommandDimensionOptions,
     [](HWND window, DesignDatabase& document) { DimensionOptionsCommand(window, document); }},
};

constexpr int kViewCommands[] = {kCommandZoomIn,  kCommandZoomOut, kCommandZoomLast,
                                 kCommandRealSize, kCommandPanOut,  kCommandRefresh,
                                 kCommandZoomAll,  kCommandZoomActive, kCommandTranslate};

}  // namespace

const SharedCommandRow* FindSharedCommandRow(int command) {
  for (const SharedCommandRow& row : kRows) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

bool IsViewCommand(int command) {
  return std::find(std::begin(kViewCommands), std::end(kViewCommands), command) != std::end(kViewCommands);
}

}  // namespace korv
