// Every command the user can give reaches a row of the dispatcher: the
// menu bar with the plug-ins' entries, the floating menu, every key of the
// accelerator table, the toolbar and the status-line buttons. Each then
// runs once on a small design, every dialog it opens answered with Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/tests/support/command_walk.h"
#include "design/shell/command_dispatch.h"
#include "design/tests/shell/shell_fixture.h"

namespace korv::testing {
namespace {

std::set<int> EveryCommand(HWND mainWindow) {
  // The status line's buttons and the debug menu's own entry besides.
  return testing::EveryCommand(mainWindow, ButtonSet::kNesting, {5600, 6500, 850});
}

// The keys the nesting program shares this table for mean nothing here.
constexpr int kCommonTailOnly[] = {110, 1900, 2600};

TEST_F(DesignProgramTest, EveryCommandHasADispatcherRow) {
  install_.SetSystem("Debug", "1");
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
constexpr CommandBoxes kBoxes[] = {
    {2400, {IDCANCEL, 0}},   // "Confirm deletion of active sets / profiles / components"
    {7750, {IDOK, 0}},       // the automatic profiling summary
    {10050, {IDOK, 0}},      // no help file installed
    {10100, {IDOK, 0}},
    // The walk's OK on Select Component takes the empty name field as
    // ".cmp", which no file may be named.
    {8200, {IDOK, 0}},
    {1050, {IDCANCEL, 0}},   // "Save Modified Data?"
    {1100, {IDCANCEL, 0}},
};

TEST_F(DesignProgramTest, EveryCommandRunsOnceOnASmallDesign) {
  install_.SetSystem("Debug", "1");
  ASSERT_TRUE(Start());
  DesignDatabase& design = CurrentDesign();
  for (auto [a, b] : {std::pair<Point, Point>{{0, 0}, {100, 0}}, {{100, 0}, {100, 50}}, {{100, 50}, {0, 50}},
                      {{0, 50}, {0, 0}}}) {
    CreateLineTwoPoints(design, a, b, 1);
  }
  CreateCircle(design, {50, 25}, 10);
  design.modified = 1;
  Command(650);

  const std::vector<std::string> templates = EveryTemplateName();
  for (int id : EveryCommand(shell_.mainWindow)) {
    if (std::find(std::begin(kNotRunHere), std::end(kNotRunHere), id) != std::end(kNotRunHere)) continue;
    EndUiScript();
    BeginUiScript();
    // Everything active, so the commands on the selection have work.
    ActivateAll(CurrentDesign());
    ScriptWalkStep(templates, id, kBoxes);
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
