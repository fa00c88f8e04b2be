// Every command the user can give reaches a row of the dispatcher: the
// menu bar with the plug-ins' entries, the floating menu, every key of the
// accelerator table, the toolbar and the status-line buttons. Each then
// runs once on a small design, every dialog it opens answered with Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "common/frame/window/toolbar.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/ui/ui_resources.h"
#include "design/shell/command_dispatch.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/win/menu.h"
#include "platform/win/resource_data.h"

namespace korv::testing {
namespace {

void CollectMenu(HMENU menu, std::set<int>& ids) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectMenu(sub, ids);
    } else if (UINT id = GetMenuItemID(menu, i); id != 0 && id != 0xFFFFFFFFu) {
      ids.insert(static_cast<int>(id));
    }
  }
}

std::set<int> AcceleratorCommands() {
  std::set<int> ids;
  const ResourceTable* table = ResourceTableOf(UiResources().commonLibrary);
  for (std::size_t i = 0; table != nullptr && i < table->acceleratorCount; ++i) {
    const AcceleratorTable& accelerators = table->accelerators[i];
    for (std::size_t k = 0; k < accelerators.entryCount; ++k) ids.insert(static_cast<int>(accelerators.entries[k].command));
  }
  return ids;
}

std::set<int> EveryCommand(HWND mainWindow) {
  std::set<int> ids;
  CollectMenu(GetMenu(mainWindow), ids);
  CollectMenu(UiResources().floatingMenu, ids);
  const std::set<int> keys = AcceleratorCommands();
  ids.insert(keys.begin(), keys.end());
  std::size_t count = 0;
  const ToolbarButtonSpec* buttons = ToolbarButtons(&count);
  for (std::size_t i = 0; i < count; ++i) {
    if (buttons[i].set != ButtonSet::kNesting) ids.insert(buttons[i].command);
  }
  ids.insert({5600, 6500, 850});
  return ids;
}

// The keys the nesting program shares this table for mean nothing here.
constexpr int kCommonTailOnly[] = {110, 1900, 2600};

TEST_F(DesignProgramTest, EveryCommandHasADispatcherRow) {
  install_.SetDebug(true);
  ASSERT_TRUE(Start());
  for (int id : EveryCommand(shell_.mainWindow)) {
    const bool tailOnly = std::find(std::begin(kCommonTailOnly), std::end(kCommonTailOnly), id) != std::end(kCommonTailOnly);
    EXPECT_EQ(HasDispatcherRow(id), !tailOnly) << id;
  }
}

// Commands left out of the run below: Exit ends the program (the session
// test exits), the recent files name no file in the demo.
constexpr int kNotRunHere[] = {1300, 1301, 1302, 1303, 1304};

// The message boxes a command shows on the walk's design, answered.
struct Boxes {
  int command;
  int answers[2];
};
constexpr Boxes kBoxes[] = {
    {2400, {IDCANCEL, 0}},   // "Confirm deletion of active sets / profiles / components"
    {7750, {IDOK, 0}},       // the automatic profiling summary
    {10050, {IDOK, 0}},      // no help file installed
    {10100, {IDOK, 0}},
    {1050, {IDCANCEL, 0}},   // "Save Modified Data?"
    {1100, {IDCANCEL, 0}},
};

TEST_F(DesignProgramTest, EveryCommandRunsOnceOnASmallDesign) {
  install_.SetDebug(true);
  ASSERT_TRUE(Start());
  DesignDatabase& design = CurrentDesign();
  for (auto [a, b] : {std::pair<Point, Point>{{0, 0}, {100, 0}}, {{100, 0}, {100, 50}}, {{100, 50}, {0, 50}},
                      {{0, 50}, {0, 0}}}) {
    CreateLineTwoPoints(design, a, b, 1);
  }
  CreateCircle(design, {50, 25}, 10);
  design.modified = 1;
  Command(650);

  std::vector<std::string> templates;
  for (HINSTANCE library : {UiResources().commonLibrary, UiResources().secondLibrary}) {
    const ResourceTable* table = ResourceTableOf(library);
    for (std::size_t i = 0; table != nullptr && i < table->dialogCount; ++i) {
      if (table->dialogs[i].key.name != nullptr) templates.emplace_back(table->dialogs[i].key.name);
    }
  }
  for (int id : EveryCommand(shell_.mainWindow)) {
    if (std::find(std::begin(kNotRunHere), std::end(kNotRunHere), id) != std::end(kNotRunHere)) continue;
    EndUiScript();
    BeginUiScript();
    // Everything active, so the commands on the selection have work.
    ActivateAll(CurrentDesign());
    for (const std::string& name : templates) {
      // Cancel, or OK for the dialogs that only report.
      ScriptDialog(name, [](HWND dialog) {
        PressDialogButton(dialog, IDCANCEL);
        if (IsWindow(dialog)) PressDialogButton(dialog, IDOK);
      });
    }
    ScriptFileDialog(false, "");
    ScriptPrintDialog(false, 0, "");
    for (const Boxes& boxes : kBoxes) {
      if (boxes.command != id) continue;
      for (int answer : boxes.answers) {
        if (answer != 0) ScriptMessageBoxAnswer(answer);
      }
    }
    Command(id);
    Command(2050);
    ASSERT_TRUE(IsWindow(shell_.mainWindow)) << id;
    EXPECT_TRUE(UiScriptFailures().empty()) << id << ": " << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
  }
  EndUiScript();
  BeginUiScript();
}

}  // namespace
}  // namespace korv::testing
