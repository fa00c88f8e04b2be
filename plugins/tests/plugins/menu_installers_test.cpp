/*
 * Loads the plug-in libraries by name, runs their exported installers on windows with imitation
 * menu bars, and compares the resulting pop-ups with expected lists. The fixture builds the bars
 * and owns the windows and the common string table; Items turns a pop-up into strings, so order,
 * separators, command numbers and check marks are compared together. The cases cover added items,
 * menus that must stay unchanged, a window without a menu and texts too long for the buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/module/module.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"
#include "plugins/menu_install/plugin_api.h"
#include "resources/kelvane/tables/kelvane_tables.h"

namespace korv {
namespace {

// The index in this array is the pop-up position the installers use: Point 3, Profile 6, Component
// 7, Annotate 8, Options 9. Reordering it sends items to the wrong pop-up.
const char* const kDesignBar[] = {"&File",      "&Edit",      "&Query",    "&Point",  "&Line",  "&Arc",
                                  "&Profile",   "&Component", "A&nnotate", "&Options", "&Debug", "&Help"};
// Annotate is at 4 and Options at 8 here, which is why the dimensioning plug-in has a second
// installer for this bar.
const char* const kNestBar[] = {"&Nest",  "&Edit", "&Query", "&Repeat", "A&nnotate", "&Cutting",
                                "&Path",  "&Group", "&Options", "&Debug", "&Help"};

// One item as a test reads it back: "-" for a separator, else
// "text=command" with "*" after a checked one.
std::vector<std::string> Items(HMENU menu) {
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      items.push_back("-");
      continue;
    }
    // Text and number are joined as in "&Hole Set=8390"; the ampersand of the access key stays in,
    // so a lost or moved one fails the comparison.
    std::string item = GetMenuStringBytes(menu, static_cast<UINT>(i), MF_BYPOSITION) + "=" +
                       std::to_string(GetMenuItemID(menu, i));
    if (state & MF_CHECKED) item += "*";
    items.push_back(item);
  }
  return items;
}

class MenuInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override { common_ = CreateResourceInstance(&kelvane::Table(), "kelvane"); }
  // Windows go before the resource instance, the reverse of the order they were made in.
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
    ReleaseResourceInstance(common_);
  }

  // A main window whose menu bar has the given pop-ups, each holding one
  // item of its own; the design program's File menu in full.
  HWND MainWindow(const char* const* bar, int count) {
    HMENU menu = CreateMenu();
    for (int i = 0; i < count; ++i) {
      HMENU popup = CreatePopupMenu();
      // The pointer comparison picks out the design bar. Its File menu needs real contents because
      // Export is inserted at position 6: New is 0, the first separator 4 and Import 5, so it
      // lands right after Import.
      if (i == 0 && bar == kDesignBar) {
        for (auto [text, id] : {std::pair<const char*, UINT>{"&New", 1050}, {"&Open...", 1100}, {"&Save", 1150},
                                {"Save &As...", 1200}, {nullptr, 0}, {"&Import...\tCtrl+I", 1600}, {nullptr, 0},
                                {"&Print", 1250}, {"Print &Template", 1700}, {nullptr, 0}, {nullptr, 0},
                                {"E&xit", 1300}}) {
          AppendMenu(popup, text ? MF_STRING : MF_SEPARATOR, id, text);
        }
      } else {
        // The number carries the pop-up's position, so "Own=107" in an expected list shows that
        // pop-up 7 was read and its own item kept.
        AppendMenu(popup, MF_STRING, static_cast<UINT>(100 + i), "Own");
      }
      AppendMenu(menu, MF_POPUP, reinterpret_cast<std::uintptr_t>(popup), bar[i]);
    }
    // With no parent this is a top-level window, so the handle argument is taken as its menu and
    // not as a control identifier.
    HWND window = CreateWindow("STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, menu, nullptr, nullptr);
    windows_.push_back(window);
    return window;
  }

  // A failed ASSERT leaves only this helper, and the test goes on to its comparisons. The library
  // is freed before the menus are read, so the items must outlast the module that added them.
  void Install(const char* library, const char* installer, HWND window) {
    ModuleHandle module = LoadLibrary(library);
    ASSERT_NE(module, nullptr) << library;
    auto install = reinterpret_cast<plugins::MenuInstaller>(GetProcAddress(module, installer));
    ASSERT_NE(install, nullptr) << installer;
    EXPECT_EQ(install(window, common_), 1);
    FreeLibrary(module);
  }

  std::vector<std::string> Popup(HWND window, int position) { return Items(GetSubMenu(GetMenu(window), position)); }

  HINSTANCE common_ = nullptr;
  std::vector<HWND> windows_;
};

TEST_F(MenuInstallerTest, EachInstallerAddsItsEntries) {
  struct Case {
    const char* library;
    const char* installer;
    bool nestBar;
    int popup;
    std::vector<std::string> expected;
  };
  // These fit the design bar only, where Annotate is pop-up 8 and its own item 108. The nesting
  // rows spell the list out because theirs is 104.
  const std::vector<std::string> dimensions = {"Own=108", "-", "&Show Dimensions=3356*", "Dimension &Line=3150",
                                               "Dimension &Radius=3200", "Dimension &Diameter=3300",
                                               "Dimension &Angle=3250"};
  // An installer that fills two pop-ups has one row for each, since a row checks a single pop-up.
  const Case cases[] = {
      {"Brakmun.Dll", plugins::kInstallDxfMenu, false, 0,
       {"&New=1050", "&Open...=1100", "&Save=1150", "Save &As...=1200", "-", "&Import...\tCtrl+I=1600",
        "&Export...=1650", "-", "&Print=1250", "Print &Template=1700", "-", "-", "E&xit=1300"}},
      {"Brakmun.Dll", plugins::kInstallDxfMenu, false, 9, {"Own=109", "&Import...=16350"}},
      {"Cobbrin.Dll", plugins::kInstallDrillExtensionsMenu, false, 3,
       {"Own=103", "-", "&Rectangular Set=4060", "&Circular Set=4062", "&Linear Set=4064", "&Grid Set=4066",
        "R&andom Set=4068", "&Edit Set=4070", "&Include/Exclude=4072"}},
      {"Cobbrin.Dll", plugins::kInstallDrillExtensionsMenu, false, 7,
       {"Own=107", "-", "&Hole Set=8390", "Drilling D&atum=8410", "-", "Post Pro&cess...=8400"}},
      {"Gulvane.Dll", plugins::kInstallDimMenu, false, 8, dimensions},
      {"Gulvane.Dll", plugins::kInstallDimMenu, false, 9, {"Own=109", "&Dimensions...=16300"}},
      {"Gulvane.Dll", plugins::kInstallNestDimMenu, true, 4,
       {"Own=104", "-", "&Show Dimensions=3356*", "Dimension &Line=3150", "Dimension &Radius=3200",
        "Dimension &Diameter=3300", "Dimension &Angle=3250"}},
      {"Gulvane.Dll", plugins::kInstallNestDimMenu, true, 8, {"Own=108", "&Dimensions...=16300"}},
      {"Hethrow.Dll", plugins::kInstallLineMarkMenu, false, 7, {"Own=107", "-", "&Line Marking=8380"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.installer) + " pop-up " + std::to_string(c.popup));
    // Every row gets a new window, so items from an earlier row cannot pile up in the same pop-up.
    // The counts 11 and 12 must match the lengths of the two bar arrays.
    HWND window = c.nestBar ? MainWindow(kNestBar, 11) : MainWindow(kDesignBar, 12);
    Install(c.library, c.installer, window);
    EXPECT_EQ(Popup(window, c.popup), c.expected);
  }
}

TEST_F(MenuInstallerTest, TheShapeLibraryPopupHoldsItsCommandsWithTheirTexts) {
  HWND window = MainWindow(kDesignBar, 12);
  Install("Oswand.Dll", plugins::kInstallShapeLibraryMenu, window);
  HMENU profile = GetSubMenu(GetMenu(window), 6);
  const int last = GetMenuItemCount(profile) - 1;
  // The positions used below rest on this count: own item 0, separator 1, library 2.
  ASSERT_EQ(last, 2) << "own item, separator, the library";
  EXPECT_NE(GetMenuState(profile, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  EXPECT_EQ(GetMenuStringBytes(profile, static_cast<UINT>(last), MF_BYPOSITION), "Shape Development Library.");
  HMENU library = GetSubMenu(profile, last);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(Items(library),
            (std::vector<std::string>{"Change shape library options=7925", "Development of a Right Cylinder=7930",
                                      "Development of an Oblique Cylinder=7940", "Development of a Right Cone=7950",
                                      "Development of an Oblique Cone=7960",
                                      "Development of a transformation piece=7970",
                                      "Development of a Lobster back bend=7980"}));
}

TEST_F(MenuInstallerTest, InstallersLeaveOtherMenusAlone) {
  HWND window = MainWindow(kDesignBar, 12);
  // This one snapshot serves both installers: the first must change nothing, so the second can be
  // compared with it too, leaving out pop-up 7, where line marking belongs.
  std::vector<std::vector<std::string>> before;
  for (int i = 0; i < 12; ++i) before.push_back(Popup(window, i));
  Install("Ferrant.Dll", plugins::kInstallDstvMenu, window);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Popup(window, i), before[static_cast<size_t>(i)]) << i;

  Install("Hethrow.Dll", plugins::kInstallLineMarkMenu, window);
  for (int i = 0; i < 12; ++i) {
    if (i != 7) {
      EXPECT_EQ(Popup(window, i), before[static_cast<size_t>(i)]) << i;
    }
  }
}

TEST_F(MenuInstallerTest, AWindowWithoutMenuIsReportedNotTouched) {
  HWND bare = CreateWindow("STATIC", "bare", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  windows_.push_back(bare);
  ModuleHandle module = LoadLibrary("Gulvane.Dll");
  ASSERT_NE(module, nullptr);
  auto install = reinterpret_cast<plugins::MenuInstaller>(GetProcAddress(module, plugins::kInstallDimMenu));
  ASSERT_NE(install, nullptr);
  // The installer is called directly because the Install helper expects 1. With no menu bar both
  // pop-up lookups give null, both appends return false and the result is 0.
  EXPECT_EQ(install(bare, common_), 0);
  EXPECT_EQ(GetMenu(bare), nullptr);
  FreeLibrary(module);
}

TEST_F(MenuInstallerTest, ItemTextsAreCutAtNineteenCharacters) {
  // A common library whose line-marking text is too long for the buffer.
  const StringEntry strings[] = {{30500, "&Line Marking of Profiles"}};
  ResourceTable table{};
  table.strings = strings;
  table.stringCount = 1;
  HINSTANCE longTexts = CreateResourceInstance(&table, "long");
  HWND window = MainWindow(kDesignBar, 12);
  ModuleHandle module = LoadLibrary("Hethrow.Dll");
  ASSERT_NE(module, nullptr);
  auto install = reinterpret_cast<plugins::MenuInstaller>(GetProcAddress(module, plugins::kInstallLineMarkMenu));
  ASSERT_NE(install, nullptr);
  install(window, longTexts);
  EXPECT_EQ(Popup(window, 7), (std::vector<std::string>{"Own=107", "-", "&Line Marking of Pr=8380"}));
  FreeLibrary(module);
  ReleaseResourceInstance(longTexts);
}

}  // namespace
}  // namespace korv
