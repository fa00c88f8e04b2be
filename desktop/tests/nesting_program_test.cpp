// The nesting program driven by the mouse and keyboard: a nest opened by a
// click in the file list and by a double click, a component chosen to add
// by a double click, a new nest named by typing, and its plate type chosen
// in the drop-down list by a click.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/desktop_fixture.h"
#include "desktop/wait_for.h"

namespace korv::desktop {
namespace {

constexpr const char* kMainTitle = "Nest - ";
constexpr const char* kOpenTitle = "Open Nest";
constexpr const char* kNewTitle = "New Nest";
constexpr const char* kAddTitle = "Select Component to Add";
constexpr const char* kMessageTitle = "Nest";
constexpr const char* kLibrary = "kelvane";
constexpr const char* kFileTemplate = "SAVEAS";
constexpr const char* kComponentTemplate = "COMPONEN";
constexpr const char* kNewNestTemplate = "NEWNEST";
constexpr int kFileList = 153;
constexpr int kPlateX = 157;
constexpr int kPlateY = 158;
constexpr int kPlateType = 188;
constexpr int kOk = 1;

class NestingProgramTest : public DesktopTest {
 protected:
  TopWindow StartProgram() { return StartWithKeys("pellion", kMainTitle); }
  bool WaitForTitleWith(const std::string& text) { return DesktopTest::WaitForTitleWith(kMainTitle, text); }
  // The first line of a dialog's file list.
  ScreenRect FirstFile(const TopWindow& dialog, const char* templateName) {
    ScreenRect list = TemplateControl(dialog, kLibrary, templateName, kFileList);
    return {list.x + 4, list.y + 3, list.width / 2, 10};
  }
  // Names a new nest by typing and leaves its plate dialog open.
  TopWindow NewNestPlateDialog(const std::string& name) {
    input().Key("ctrl+n");
    TopWindow naming = WaitForWindow(kNewTitle);
    if (naming.id == 0) return naming;
    // The name box has the focus with its text selected once the dialog has
    // the keys: typing replaces it.
    if (!WaitForActive(kNewTitle)) {
      ADD_FAILURE() << "the dialog did not get the keys\n" << Diagnose();
      return {};
    }
    input().Type(name);
    input().Key("Return");
    TopWindow plate = WaitForAnother(kNewTitle, naming.id);
    if (plate.id == 0) return plate;
    // The plate's size.
    ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kPlateX);
    input().Type("2000");
    ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kPlateY);
    input().Type("1000");
    return plate;
  }
};

TEST_F(NestingProgramTest, OpensTheNestClickedInTheList) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+o");
  TopWindow dialog = WaitForWindow(kOpenTitle);
  ASSERT_NE(dialog.id, 0u);
  ExpectScreenMatches(dialog, "pellion_open_nest");
  ScreenRect first = FirstFile(dialog, kFileTemplate);
  input().Click(first.CentreX(), first.CentreY());
  ClickTemplateControl(dialog, kLibrary, kFileTemplate, kOk);
  ASSERT_TRUE(WaitForWindowGone(kOpenTitle)) << Diagnose();
  EXPECT_TRUE(WaitForTitleWith("HANGERS")) << Diagnose();
}

TEST_F(NestingProgramTest, OpensTheNestDoubleClickedInTheList) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+o");
  TopWindow dialog = WaitForWindow(kOpenTitle);
  ASSERT_NE(dialog.id, 0u);
  ScreenRect first = FirstFile(dialog, kFileTemplate);
  input().DoubleClick(first.CentreX(), first.CentreY());
  ASSERT_TRUE(WaitForWindowGone(kOpenTitle)) << Diagnose();
  EXPECT_TRUE(WaitForTitleWith("HANGERS")) << Diagnose();
}

TEST_F(NestingProgramTest, AddsTheComponentDoubleClickedInTheList) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+o");
  TopWindow open = WaitForWindow(kOpenTitle);
  ASSERT_NE(open.id, 0u);
  ASSERT_TRUE(WaitForActive(kOpenTitle)) << Diagnose();
  input().Type("hangers.nst");
  input().Key("Return");
  ASSERT_TRUE(WaitForTitleWith("HANGERS")) << Diagnose();
  TopWindow main = WaitForWindow(kMainTitle, true);
  ExpectScreenMatches(main, "pellion_hangers");
  ASSERT_TRUE(WaitForActive(main.title)) << Diagnose();
  input().Key("Insert");
  TopWindow dialog = WaitForWindow(kAddTitle);
  ASSERT_NE(dialog.id, 0u);
  ExpectScreenMatches(dialog, "pellion_select_component");
  ScreenRect first = FirstFile(dialog, kComponentTemplate);
  input().DoubleClick(first.CentreX(), first.CentreY());
  // The demo's first component was drawn for another thickness than the
  // nest's plate: the program asks, and Yes (the default) places it.
  TopWindow question = WaitForWindow(kMessageTitle);
  ASSERT_NE(question.id, 0u);
  EXPECT_EQ(question.transientFor, dialog.id);
  ASSERT_TRUE(WaitForActive(kMessageTitle)) << Diagnose();
  input().Key("Return");
  EXPECT_TRUE(WaitForWindowGone(kAddTitle)) << Diagnose();
}

TEST_F(NestingProgramTest, ANewNestTakesTheTypedName) {
  ASSERT_NE(StartProgram().id, 0u);
  TopWindow plate = NewNestPlateDialog("sheets");
  ASSERT_NE(plate.id, 0u);
  ExpectScreenMatches(plate, "pellion_new_nest_plate");
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
  EXPECT_TRUE(WaitForTitleWith("sheets.nst")) << Diagnose();
  EXPECT_TRUE(WaitForTitleWith("Plate 2000 x 1000")) << Diagnose();
}

// Typed text goes into the name box and Ctrl+A selects all of it there: the
// name typed over the selection is the new nest's, and a new name asks
// about no existing nest.
TEST_F(NestingProgramTest, ANewNestNameIsRetypedAfterCtrlA) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+n");
  TopWindow naming = WaitForWindow(kNewTitle);
  ASSERT_NE(naming.id, 0u);
  ASSERT_TRUE(WaitForActive(kNewTitle)) << Diagnose();
  input().Type("first");
  input().Key("ctrl+a");
  input().Type("sheets");
  input().Key("Return");
  TopWindow plate = WaitForAnother(kNewTitle, naming.id);
  ASSERT_NE(plate.id, 0u) << "the name was not taken";
  EXPECT_FALSE(FindWindow(display(), kMessageTitle).has_value()) << "a question came up\n" << Diagnose();
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kPlateX);
  input().Type("2000");
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kPlateY);
  input().Type("1000");
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
  EXPECT_TRUE(WaitForTitleWith("\\sheets.nst")) << Diagnose();
}

TEST_F(NestingProgramTest, APlateTypeIsChosenByAClickInTheDropDownList) {
  ASSERT_NE(StartProgram().id, 0u);
  TopWindow plate = NewNestPlateDialog("sheets");
  ASSERT_NE(plate.id, 0u);
  ScreenRect combo = TemplateControl(plate, kLibrary, kNewNestTemplate, kPlateType);
  input().Click(combo.CentreX(), combo.CentreY());
  // The combo box's own list, as wide as the box and beside its left edge:
  // another pop-up (a tooltip) is no place to click.
  auto list = WaitForValue<ScreenRect>([&]() -> std::optional<ScreenRect> {
    for (const ScreenRect& popup : Popups(display())) {
      if (std::abs(popup.x - combo.x) <= 4 && popup.width >= combo.width - 8) return popup;
    }
    return std::nullopt;
  });
  ASSERT_TRUE(list.has_value()) << "the drop-down list did not open\n" << Diagnose();
  // The demo's production folder has two materials: the second is the
  // list's lower half.
  input().Click(list->CentreX(), list->y + list->height * 3 / 4);
  EXPECT_TRUE(WaitFor([&] { return !TopmostPopup(display()); })) << "the list stayed open\n" << Diagnose();
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
  EXPECT_TRUE(WaitForTitleWith("MS Mild steel, 20mm")) << Diagnose();
}

}  // namespace
}  // namespace korv::desktop

namespace korv::desktop {
namespace {

// A component clicked in the list shows the description its file holds, and
// its plate type whole.
TEST_F(NestingProgramTest, TheComponentClickedInTheListShowsItsDescription) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+o");
  ASSERT_NE(WaitForWindow(kOpenTitle).id, 0u);
  input().Type("hangers.nst");
  input().Key("Return");
  ASSERT_TRUE(WaitForTitleWith("HANGERS")) << Diagnose();
  input().Key("Insert");
  TopWindow dialog = WaitForWindow(kAddTitle);
  ASSERT_NE(dialog.id, 0u);
  ScreenRect first = FirstFile(dialog, kComponentTemplate);
  input().Click(first.CentreX(), first.CentreY());
  ExpectScreenMatches(dialog, "pellion_component_described");
  input().Key("Escape");
  EXPECT_TRUE(WaitForWindowGone(kAddTitle)) << Diagnose();
}

}  // namespace
}  // namespace korv::desktop
