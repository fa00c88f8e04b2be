// The pop-up menus' item states follow the design and the selection: each
// rule of the File, Edit, Point, Line, Arc, Profile, Component, Annotate
// and Options pop-ups, with the optional modules on and off.
#include <gtest/gtest.h>

#include "common/frame/window/toolbar.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/profile/auto_profile.h"
#include "common/ui/ui_resources.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/win/menu.h"

namespace korv::testing {
namespace {

class MenuRulesTest : public DesignProgramTest {
 protected:
  void SetUp() override { ASSERT_TRUE(Start()); }
  // Opens the menu bar's pop-up at `position` as the user would and
  // returns it.
  HMENU Open(int position) {
    HMENU popup = GetSubMenu(GetMenu(shell_.mainWindow), position);
    SendMessage(shell_.mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
    return popup;
  }
  static bool Grey(HMENU menu, int id) { return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0; }
  static bool Checked(HMENU menu, int id) {
    return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
  void Rectangle(double x0, double y0, double x1, double y1) {
    DesignDatabase& d = CurrentDesign();
    CreateLineTwoPoints(d, {x0, y0}, {x1, y0}, 1);
    CreateLineTwoPoints(d, {x1, y0}, {x1, y1}, 1);
    CreateLineTwoPoints(d, {x1, y1}, {x0, y1}, 1);
    CreateLineTwoPoints(d, {x0, y1}, {x0, y0}, 1);
  }
};

TEST_F(MenuRulesTest, FileAndEditFollowTheDesignAndTheSelection) {
  HMENU file = Open(0);
  for (int id : {1150, 1200, 1250, 1700}) EXPECT_TRUE(Grey(file, id)) << id;
  HMENU edit = Open(1);
  for (int id : {2400, 2150, 2200, 2250, 2300, 2350}) EXPECT_TRUE(Grey(edit, id)) << id;
  EXPECT_FALSE(Grey(edit, 2500));

  Rectangle(0, 0, 100, 50);
  ActivateAll(CurrentDesign());
  file = Open(0);
  for (int id : {1150, 1200, 1250, 1700}) EXPECT_FALSE(Grey(file, id)) << id;
  edit = Open(1);
  for (int id : {2400, 2150, 2200, 2250, 2300, 2350}) EXPECT_FALSE(Grey(edit, id)) << id;
}

TEST_F(MenuRulesTest, ProfileBranches) {
  const int everyProfileItem[] = {7150, 7550, 7500, 7450, 7100, 7400, 7700, 7660, 7600, 7650, 7570, 7580, 7590};
  // Lines only: Automatic is offered, every profile item grey.
  Rectangle(0, 0, 100, 50);
  ActivateAll(CurrentDesign());
  HMENU profile = Open(6);
  EXPECT_FALSE(Grey(profile, 7750));
  for (int id : everyProfileItem) EXPECT_TRUE(Grey(profile, id)) << id;

  // A complete (closed) profile: Offset and Break, Fillet and Chamfer.
  ScriptMessageBoxAnswer(IDOK);
  ASSERT_EQ(AutoProfile(nullptr, CurrentDesign(), nullptr, "Design"), 1);
  ActivateAll(CurrentDesign());
  profile = Open(6);
  EXPECT_TRUE(Grey(profile, 7750));
  for (int id : {7150, 7660, 7450, 7600, 7650}) EXPECT_FALSE(Grey(profile, id)) << id;
  for (int id : {7570, 7100, 7400, 7500, 7550, 7700}) EXPECT_TRUE(Grey(profile, id)) << id;
}

TEST_F(MenuRulesTest, ComponentOptionsAndAnnotate) {
  // Nothing selected: no component commands, no Change Text.
  HMENU component = Open(7);
  for (int id : {8150, 8300, 8350, 8380}) EXPECT_TRUE(Grey(component, id)) << id;
  EXPECT_FALSE(Grey(component, 8050));
  HMENU annotate = Open(8);
  EXPECT_TRUE(Grey(annotate, 13100));
  for (int id : {3150, 3200, 3250, 3300}) EXPECT_FALSE(Grey(annotate, id)) << id;

  // While a component is being built New and Select are grey.
  shell_.tool.componentBuilding = true;
  component = Open(7);
  EXPECT_TRUE(Grey(component, 8050));
  EXPECT_TRUE(Grey(component, 8200));
  shell_.tool.componentBuilding = false;

  // Hidden dimensions grey the dimension commands.
  Command(3356);
  annotate = Open(8);
  for (int id : {3150, 3200, 3250, 3300}) EXPECT_TRUE(Grey(annotate, id)) << id;
  Command(3356);

  // The toolbar off: Tooltips grey, check marks follow the flags.
  HMENU options = Open(9);
  EXPECT_EQ(Checked(options, 16260), ToolbarShown());
  if (ToolbarShown()) Command(16260);
  options = Open(9);
  EXPECT_FALSE(Checked(options, 16260));
  EXPECT_TRUE(Grey(options, 16270));
  EXPECT_TRUE(Grey(options, 16100));
}

TEST_F(MenuRulesTest, SegmentTogglesCarryTheirChecks) {
  HMENU line = Open(4);
  const bool before = Checked(line, 5600);
  Command(5600);
  line = Open(4);
  EXPECT_NE(Checked(line, 5600), before);
  HMENU arc = Open(5);
  const bool arcBefore = Checked(arc, 6500);
  Command(6500);
  arc = Open(5);
  EXPECT_NE(Checked(arc, 6500), arcBefore);
}

TEST_F(MenuRulesTest, PointRulesNeedTheDrillingModule) {
  CreateCircle(CurrentDesign(), {0, 0}, 5);
  ActivateAll(CurrentDesign());
  HMENU point = Open(3);
  EXPECT_FALSE(Grey(point, 4068));  // a circle is selected
  EXPECT_TRUE(Grey(point, 4070));   // no hole set yet
  EXPECT_TRUE(Grey(point, 4072));
  // With the module off the items are left as they are.
  UiResources().plugins[kModuleDrillExtensions].available = false;
  ClearActiveSet(nullptr, CurrentDesign());
  point = Open(3);
  EXPECT_FALSE(Grey(point, 4068));
  UiResources().plugins[kModuleDrillExtensions].available = true;
}

}  // namespace
}  // namespace korv::testing
