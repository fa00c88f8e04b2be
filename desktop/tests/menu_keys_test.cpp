// A menu opened with Alt and its letter as the first thing a person does
// after a program starts: the menu shows its first item highlighted, Enter
// chooses that item, and an item's underlined letter chooses that item, in
// every program with a menu bar.
#include <gtest/gtest.h>

#include <ostream>

#include "desktop/desktop_fixture.h"
#include "desktop/wait_for.h"

namespace korv::desktop {
namespace {

struct MenuCase {
  const char* name;
  const char* program;
  const char* mainTitle;  // the main window's title starts with it
  const char* menuKey;    // Alt and the menu's letter
  const char* itemKey;    // Enter, or the item's letter
  const char* opens;      // the title of the window the item opens
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class MenuKeysTest : public DesktopTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeysTest, TheFirstKeysAfterStartChooseFromTheMenu) {
  const MenuCase& c = GetParam();
  ASSERT_NE(StartWithKeys(c.program, c.mainTitle).id, 0u);
  input().Key(c.menuKey);
  ASSERT_TRUE(WaitForValue<ScreenRect>([&] { return TopmostPopup(display()); }).has_value())
      << "the menu did not open\n" << Diagnose();
  input().Key(c.itemKey);
  EXPECT_NE(WaitForWindow(c.opens).id, 0u) << Diagnose();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, MenuKeysTest,
    ::testing::Values(MenuCase{"DesignEnter", "calvory", "Design - ", "alt+n", "Return", "Add Text"},
                      MenuCase{"DesignLetter", "calvory", "Design - ", "alt+f", "o", "Open Design"},
                      MenuCase{"NestEnter", "pellion", "Nest - ", "alt+n", "Return", "New Nest"},
                      MenuCase{"NestLetter", "pellion", "Nest - ", "alt+n", "o", "Open Nest"},
                      MenuCase{"ViewerEnter", "jorrel", "Orvane Tape Viewing Utility", "alt+f", "Return",
                               "Open Tape File"},
                      MenuCase{"ViewerLetter", "jorrel", "Orvane Tape Viewing Utility", "alt+h", "a", "About"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korv::desktop
