#pragma once
// The walk over every command of a CAD program that both programs' shell
// tests make: every command the user can give (the menu bar, the floating
// menu, every key of the accelerator table and the program's toolbar
// buttons), the names of every dialog template, and the answers a command's
// run meets (every dialog cancelled, or OK for the ones that only report;
// the file and print dialogs cancelled; the message boxes the walk knows).
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/frame/window/toolbar.h"
#include "common/ui/ui_resources.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/resource_data.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {

inline void CollectMenuCommands(HMENU menu, std::set<int>& ids) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectMenuCommands(sub, ids);
    } else if (UINT id = GetMenuItemID(menu, i); id != 0 && id != 0xFFFFFFFFu) {
      ids.insert(static_cast<int>(id));
    }
  }
}

inline std::set<int> AcceleratorCommands() {
  std::set<int> ids;
  const ResourceTable* table = ResourceTableOf(UiResources().commonLibrary);
  for (std::size_t i = 0; table != nullptr && i < table->acceleratorCount; ++i) {
    const AcceleratorTable& accelerators = table->accelerators[i];
    for (std::size_t k = 0; k < accelerators.entryCount; ++k) ids.insert(static_cast<int>(accelerators.entries[k].command));
  }
  return ids;
}

// Every command of the program whose main window is `mainWindow`: its
// toolbar buttons are all but those of `otherProgram`; `more` names the
// commands of its other controls (status-line buttons and the like).
inline std::set<int> EveryCommand(HWND mainWindow, ButtonSet otherProgram, std::initializer_list<int> more) {
  std::set<int> ids;
  CollectMenuCommands(GetMenu(mainWindow), ids);
  CollectMenuCommands(UiResources().floatingMenu, ids);
  const std::set<int> keys = AcceleratorCommands();
  ids.insert(keys.begin(), keys.end());
  std::size_t count = 0;
  const ToolbarButtonSpec* buttons = ToolbarButtons(&count);
  for (std::size_t i = 0; i < count; ++i) {
    if (buttons[i].set != otherProgram) ids.insert(buttons[i].command);
  }
  ids.insert(more);
  return ids;
}

// The names of the dialog templates of both resource libraries.
inline std::vector<std::string> EveryTemplateName() {
  std::vector<std::string> templates;
  for (HINSTANCE library : {UiResources().commonLibrary, UiResources().secondLibrary}) {
    const ResourceTable* table = ResourceTableOf(library);
    for (std::size_t i = 0; table != nullptr && i < table->dialogCount; ++i) {
      if (table->dialogs[i].key.name != nullptr) templates.emplace_back(table->dialogs[i].key.name);
    }
  }
  return templates;
}

// The message boxes a command shows on the walk's document, answered (0:
// no further box).
struct CommandBoxes {
  int command;
  int answers[2];
};

// Scripts the answers of one step of the walk, the run of `command`.
template <std::size_t N>
void ScriptWalkStep(const std::vector<std::string>& templates, int command, const CommandBoxes (&boxes)[N]) {
  for (const std::string& name : templates) {
    // Cancel, or OK for the dialogs that only report.
    ScriptDialog(name, [](HWND dialog) {
      PressDialogButton(dialog, IDCANCEL);
      if (IsWindow(dialog)) PressDialogButton(dialog, IDOK);
    });
  }
  ScriptFileDialog(false, "");
  ScriptPrintDialog(false, 0, "");
  for (const CommandBoxes& shown : boxes) {
    if (shown.command != command) continue;
    for (int answer : shown.answers) {
      if (answer != 0) ScriptMessageBoxAnswer(answer);
    }
  }
}

}  // namespace korv::testing
