// Every command the user can give reaches a row of the dispatcher: the
// menu bar with the dimensioning plug-in's entries, the floating menu,
// every key of the accelerator table and the toolbar. Each then runs once
// on a small nest, every dialog it opens answered with Cancel; the work of
// the commands other parts serve reaches those parts exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "common/component/component.h"
#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/profile/profile.h"
#include "common/tests/support/command_walk.h"
#include "common/ui/ui_resources.h"
#include "nest/model/nest_model.h"
#include "common/model/containers.h"
#include "nest/shell/command_dispatch.h"
#include "nest/shell/main_window.h"
#include "nest/tests/shell/nest_fixture.h"
#include "nest/tests/shell/test_nest.h"

namespace korv::testing {
namespace {

std::set<int> EveryCommand(HWND mainWindow) {
  // The debug menu's own entry besides.
  return testing::EveryCommand(mainWindow, ButtonSet::kDesign, {850});
}

// The design program's keys in the shared table mean nothing here.
constexpr int kCommonTailOnly[] = {900, 1600};

Element* SmallNest(DesignDatabase& document) { return MakeTestNest(document); }

class CommandWalkTest : public NestProgramTest {
 protected:
  void SetUp() override {
    install_.SetSystem("Debug", "1");
    services_ = [this](NestServices& work) {
      for (int id : EveryServedCommand()) {
        work.commands[id] = [this](HWND, DesignDatabase&, int command) { ++served_[command]; };
      }
    };
  }
  static std::set<int> EveryServedCommand() {
    std::set<int> ids;
    for (int id = 0; id < 20000; ++id) {
      if (IsServedByOtherPart(id)) ids.insert(id);
    }
    return ids;
  }
  std::map<int, int> served_;
};

TEST_F(CommandWalkTest, EveryCommandHasADispatcherRow) {
  ASSERT_TRUE(Start());
  for (int id : EveryCommand(shell_.mainWindow)) {
    const bool tailOnly = std::find(std::begin(kCommonTailOnly), std::end(kCommonTailOnly), id) != std::end(kCommonTailOnly);
    EXPECT_EQ(HasNestDispatcherRow(id), !tailOnly) << id;
  }
}

// Commands left out of the run below: Exit ends the program (the session
// test exits), the recent nests name no file here.
constexpr int kNotRunHere[] = {1300, 1301, 1302, 1303, 1304};

// The message boxes a command shows on the walk's nest, answered.
constexpr CommandBoxes kBoxes[] = {
    {2400, {IDCANCEL, 0}},   // "Confirm deletion of active profiles / components"
    {10050, {IDOK, 0}},      // no help file installed
    {10100, {IDOK, 0}},
    {1050, {IDCANCEL, 0}},   // "Save Modified Data?"
    {1200, {IDYES, 0}},      // Save has written walk.nst: "Overwrite existing file"
    {1100, {IDCANCEL, 0}},
    {15040, {IDCANCEL, 0}},  // "All inter-component moves will be removed..."
    {15200, {IDCANCEL, 0}},  // the lead-in reset question
    // The small nest's plate has no thickness: the process table warns each
    // time the process values are loaded (a message box since the settings
    // warnings are shown).
    {1400, {IDOK, IDOK}},
    // The walk's driver presses OK after Cancel: the component manager
    // then names the empty name.
    {2600, {IDOK, 0}},
};

// Every part of the nest but the plate, selected.
void SelectTheNest(DesignDatabase& document) {
  ClearActiveSet(nullptr, document);
  for (Element* e = document.container->nest.first; e != nullptr; e = e->next) {
    if (e->kind != kPlateKind) AddToActiveSet(nullptr, document, e, false);
  }
}

TEST_F(CommandWalkTest, EveryCommandRunsOnceOnASmallNest) {
  ASSERT_TRUE(Start());
  SmallNest(CurrentDocument());
  EnableNestMenus(shell_.mainWindow, OpenNestHeader());
  Command(650);
  const std::vector<std::string> templates = EveryTemplateName();
  for (int id : EveryCommand(shell_.mainWindow)) {
    if (std::find(std::begin(kNotRunHere), std::end(kNotRunHere), id) != std::end(kNotRunHere)) continue;
    EndUiScript();
    BeginUiScript();
    SelectTheNest(CurrentDocument());
    ScriptWalkStep(templates, id, kBoxes);
    Command(id);
    Command(2050);
    ASSERT_TRUE(IsWindow(shell_.mainWindow)) << id;
    ASSERT_NE(OpenNestHeader(), nullptr) << id;
    EXPECT_TRUE(UiScriptFailures().empty()) << id << ": " << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
  }
  // The served work ran once for each command that reached it directly;
  // the others wait for their state (a reorder running, a confirmation).
  const std::set<int> waiting = {15100, 15110, 7550, 15040, 15200};
  for (int id : EveryServedCommand()) {
    if (waiting.count(id) != 0) continue;
    EXPECT_EQ(served_[id], 1) << id;
  }
  EndUiScript();
  BeginUiScript();
}

// The menu rules, popup by popup, for the states the user meets.
TEST_F(CommandWalkTest, MenuEntriesFollowTheNestAndTheSelection) {
  ASSERT_TRUE(Start());
  HWND window = shell_.mainWindow;
  HMENU bar = GetMenu(window);
  const auto gray = [&](int position, int id) {
    HMENU popup = GetSubMenu(bar, position);
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
    return (GetMenuState(popup, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  struct Entry {
    int position;
    int id;
    bool gray;
  };
  // No nest.
  for (const Entry& e : std::initializer_list<Entry>{{0, 1050, false}, {0, 1100, false}, {0, 1300, false},
                                                     {0, 1150, true},  {0, 1200, true},  {0, 1550, true},
                                                     {0, 1400, true},  {0, 111, true},   {0, 1250, true}}) {
    EXPECT_EQ(gray(e.position, e.id), e.gray) << "no nest " << e.id;
  }
  Element* header = SmallNest(CurrentDocument());
  Element* part = header->nest.last;
  // A nest with nothing selected.
  for (const Entry& e : std::initializer_list<Entry>{{0, 1150, false}, {0, 1400, false}, {1, 2500, false},
                                                     {1, 2700, false}, {1, 2400, true},  {1, 2150, true},
                                                     {3, 14050, true}, {5, 15300, true}, {5, 8500, false},
                                                     {6, 15200, true}, {6, 15060, false}, {6, 110, false},
                                                     {7, 1910, true},  {7, 1920, true},  {8, 16250, false}}) {
    EXPECT_EQ(gray(e.position, e.id), e.gray) << "empty selection " << e.id;
  }
  // Moves only.
  Element* move = AllocateElement(CurrentDocument(), kIcmKind);
  AppendToContainer(CurrentDocument(), move);
  AddToActiveSet(nullptr, CurrentDocument(), move, false);
  for (const Entry& e : std::initializer_list<Entry>{{1, 2400, false}, {3, 14050, true}, {5, 15300, true},
                                                     {5, 15500, true}, {6, 15200, false}, {7, 1910, true}}) {
    EXPECT_EQ(gray(e.position, e.id), e.gray) << "moves only " << e.id;
  }
  // The part alone, then a placed group alone.
  ClearActiveSet(nullptr, CurrentDocument());
  AddToActiveSet(nullptr, CurrentDocument(), part, false);
  for (const Entry& e : std::initializer_list<Entry>{{3, 14050, false}, {5, 15300, false}, {7, 1910, false},
                                                     {7, 1920, true}, {7, 1930, true}}) {
    EXPECT_EQ(gray(e.position, e.id), e.gray) << "one part " << e.id;
  }
  Element* group = AppendElement(CurrentDocument(), kGroupKind);
  group->name = "g.grp";
  Element* placedGroup = CreatePlacedInstance(CurrentDocument(), group, {0, 0}, 0, 1, 0, 0, 0);
  ClearActiveSet(nullptr, CurrentDocument());
  AddToActiveSet(nullptr, CurrentDocument(), placedGroup, false);
  for (const Entry& e : std::initializer_list<Entry>{{7, 1910, true}, {7, 1920, false}, {7, 1930, false},
                                                     {7, 1990, true}}) {
    EXPECT_EQ(gray(e.position, e.id), e.gray) << "one group " << e.id;
  }
  group->group.flagC = 1;
  EXPECT_FALSE(gray(7, 1990));
}

}  // namespace
}  // namespace korv::testing

namespace korv::testing {
namespace {

// The walk above stands counters in for the commands other parts serve; the
// program as it starts must have real work installed for every one of them
// and for every service slot the shell calls.
class InstalledWorkTest : public NestProgramTest {};

TEST_F(InstalledWorkTest, EveryServedCommandAndEverySlotHasItsWork) {
  ASSERT_TRUE(Start());
  const NestServices& work = NestWork();
  for (int id = 0; id < 20000; ++id) {
    if (IsServedByOtherPart(id)) {
      EXPECT_EQ(work.commands.count(id), 1u) << id;
    }
  }
  EXPECT_TRUE(work.readNestFile);
  EXPECT_TRUE(work.writeNestFile);
  EXPECT_TRUE(work.closeNestFile);
  EXPECT_TRUE(work.buildKerfGeometry);
  EXPECT_TRUE(work.applyKerfToNest);
  EXPECT_TRUE(work.afterPartsEdited);
  EXPECT_TRUE(work.postProcessNest);
  EXPECT_TRUE(work.renumberNest);
  EXPECT_TRUE(work.rapidsShown);
}

}  // namespace
}  // namespace korv::testing
