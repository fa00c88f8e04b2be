/*
 * Compares the kelvane menu templates and the accelerator table with lists written out here. The
 * menu tests find a template by name and walk its items and children by position, so order matters
 * as much as text and command number. The accelerator test gathers expected and actual entries in
 * two sets and compares them whole, so there the order in the table is free.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win/win_types.h"
#include "resources/kelvane/tables/kelvane_tables.h"

namespace korv {
namespace {

// Exact, case-sensitive match on the name, giving a pointer into the table or null when there is
// no such menu.
const MenuTemplate* FindMenu(const char* name) {
  for (const MenuTemplate& menu : kelvane::Menus()) {
    if (std::string(menu.key.name) == name) return &menu;
  }
  return nullptr;
}

TEST(MenusTest, FloatingMenuHoldsTheViewCommandsThenTheSnapModes) {
  const MenuTemplate* menu = FindMenu("FLOATINGMENU");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->itemCount, 1u);
  const MenuItemData& popup = menu->items[0];
  ASSERT_TRUE(popup.flags & kMenuPopup);
  // Ten children are the Graphics submenu, one separator and eight snap modes. The check is fatal
  // because the indexes below run up to 2 + 7 = 9.
  ASSERT_EQ(popup.childCount, 10u);

  const MenuItemData& graphics = popup.children[0];
  EXPECT_STREQ(graphics.text, "&Graphics");
  ASSERT_TRUE(graphics.flags & kMenuPopup);
  const std::vector<std::pair<std::string, unsigned>> views = {
      {"&Zoom In\tZ", 500},  {"Zoom &Out\tO", 550}, {"Zoom &Last\tL", 600},
      {"Zoom &All\tA", 800}, {"Zoom Active\tY", 810}, {"&Unzoom\tU", 650},
      {"&Pan Out\tP", 700},  {"&Refresh\tR", 750},  {"&Translate\tT", 835}};
  // Fatal, so the loop cannot read past the end of a shorter submenu.
  ASSERT_EQ(graphics.childCount, views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(graphics.children[i].text, views[i].first);
    EXPECT_EQ(graphics.children[i].id, views[i].second);
  }

  EXPECT_TRUE(popup.children[1].flags & kMenuSeparator);
  const std::vector<std::pair<std::string, unsigned>> snaps = {
      {"&Search\tS", 50},  {"&Intersect\tI", 100}, {"&XY\tX", 150},       {"&Centre\tC", 200},
      {"&Quadrant\tQ", 415}, {"&Bisect\tB", 250}, {"&Endpoint\tE", 300}, {"&Freehand\tF", 350}};
  for (size_t i = 0; i < snaps.size(); ++i) {
    // The snap modes start at index 2, behind the submenu at 0 and the separator at 1.
    EXPECT_EQ(popup.children[2 + i].text, snaps[i].first);
    EXPECT_EQ(popup.children[2 + i].id, snaps[i].second);
  }
}

TEST(MenusTest, ViewerMenuOffersToolbarAndHelp) {
  const MenuTemplate* menu = FindMenu("MENU3D");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->itemCount, 2u);
  EXPECT_STREQ(menu->items[0].text, "Options");
  EXPECT_EQ(menu->items[0].children[0].id, 16260u);
  EXPECT_STREQ(menu->items[1].text, "Help");
  EXPECT_STREQ(menu->items[1].children[0].text, "How to use 3D Viewer?\tF1");
  EXPECT_EQ(menu->items[1].children[0].id, 10100u);
}

using Entry = std::tuple<unsigned, unsigned, unsigned>;  // flags, key, command

// The expected set has 59 entries: 20 letters in two cases make 40, then come the backslash, 6
// control characters and 12 virtual keys.
TEST(MenusTest, KvliteAcceleratorsAreTheDocumentedKeys) {
  std::set<Entry> expected;
  // Letters, in both cases.
  const std::pair<char, unsigned> letters[] = {
      {'A', 800}, {'B', 250}, {'C', 200}, {'E', 300}, {'F', 350}, {'H', 860}, {'I', 100},
      {'L', 600}, {'N', 870}, {'O', 550}, {'P', 700}, {'Q', 415}, {'R', 750}, {'S', 50},
      {'T', 835}, {'U', 650}, {'V', 865}, {'X', 150}, {'Y', 810}, {'Z', 500}};
  for (auto [letter, command] : letters) {
    expected.insert({0u, static_cast<unsigned>(letter), command});
    // Character entries are case-sensitive, so both codes are needed: 'Z' is 90 and 'z' is 122,
    // and both carry command 500.
    expected.insert({0u, static_cast<unsigned>(letter - 'A' + 'a'), command});
  }
  expected.insert({0u, '\\', 855});
  // Control characters typed with Ctrl.
  for (auto [letter, command] : {std::pair<char, unsigned>{'A', 2500}, {'C', 2150}, {'G', 2300}, {'N', 1050},
                                 {'O', 1100}, {'S', 1150}}) {
    // Ctrl with a letter arrives as a character code counted from 1, so 'A' becomes 1 and 'S'
    // becomes 19.
    expected.insert({0u, static_cast<unsigned>(letter - 'A' + 1), command});
  }
  // Virtual keys.
  const Entry virtualKeys[] = {
      {kAccelVirtKey, VK_BACK, 7550},
      {kAccelVirtKey, VK_DELETE, 2400},
      {kAccelVirtKey, VK_ESCAPE, 2050},
      {kAccelVirtKey, VK_F1, 10050},
      {kAccelVirtKey, VK_F2, 2500},
      {kAccelVirtKey | kAccelAlt, VK_F4, 1300},
      {kAccelVirtKey, VK_INSERT, 2600},
      {kAccelVirtKey | kAccelControl, VK_INSERT, 1900},
      {kAccelVirtKey | kAccelControl, 'E', 110},
      {kAccelVirtKey | kAccelControl, 'I', 1600},
      {kAccelVirtKey | kAccelControl, 'M', 2350},
      {kAccelVirtKey | kAccelControl, 'R', 900},
  };
  // The flags are part of the entry, which keeps equal key codes apart: 'E' without flags is
  // command 300, while 'E' as a virtual key with Ctrl is command 110.
  expected.insert(std::begin(virtualKeys), std::end(virtualKeys));

  ASSERT_EQ(kelvane::Accelerators().size(), 1u);
  const AcceleratorTable& table = kelvane::Accelerators()[0];
  EXPECT_STREQ(table.key.name, "KVLITE");
  std::set<Entry> actual;
  for (size_t i = 0; i < table.entryCount; ++i) {
    const AcceleratorEntry& e = table.entries[i];
    // The insertion fails when flags, key and command are all repeated. The same key with a
    // different command is inserted, and then shows up as an extra entry in the comparison below.
    EXPECT_TRUE(actual.insert({e.flags, e.key, e.command}).second) << "duplicate key " << e.key;
  }
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace korv
