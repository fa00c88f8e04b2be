/*
 * Checks that loading the two resource libraries fills the one shared set behind UiResources():
 * pens, brush, font, bitmaps, button faces, cursors, menu and accelerators. The tests load with
 * LoadUiResources, then read that set or go through helpers that depend on it, such as
 * LoadResString, GetResString and DialogBoxFromLibrary. The host given to the load decides which
 * toolbar is filled. Because the set is program-wide, a test that loads repeatedly calls
 * FreeUiResources between rounds. Further tests cover a library that fails to load, the pen widths
 * swapped for printing and the recent file entries in the File menu.
 */
#include "common/ui/ui_resources.h"

#include <gtest/gtest.h>

#include <string>

#include "common/tests/ui/ui_fixture.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/resources.h"

namespace korv {
namespace {

using UiResourcesTest = testing::UiFixture;

// Each slot holds a different value, so a colour taken from the wrong index compares unequal. The
// array must have kUiColourCount entries, as a shorter list would leave zeros at the end.
const std::array<COLORREF, kUiColourCount> kColours = {0x010101, 0x020202, 0x030303, 0x040404, 0x050505,
                                                        0x060606, 0x070707, 0x080808, 0x090909, 0x0A0A0A,
                                                        0x0B0B0B, 0x0C0C0C, 0x0D0D0D};

TEST_F(UiResourcesTest, LoadsEverythingFromBothLibraries) {
  // No library is loaded yet: setting the colours is enough to update textColour, which follows
  // the kColourComponent slot.
  SetColourSettings(kColours);
  EXPECT_EQ(UiResources().textColour, kColours[kColourComponent]);
  EXPECT_EQ(GetColourSettings(), kColours);

  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  const UiResourceSet& set = UiResources();
  ASSERT_NE(set.commonLibrary, nullptr);
  ASSERT_NE(set.secondLibrary, nullptr);
  EXPECT_NE(set.UiFont, nullptr);
  EXPECT_NE(set.BackgroundBrush, nullptr);
  EXPECT_NE(set.pens.ElementPen, nullptr);
  EXPECT_NE(set.pens.ActiveTooCloseDashPen, nullptr);
  // Two pens of the same style must still be two handles, so that replacing or deleting one leaves
  // the other usable.
  EXPECT_NE(set.pens.ActiveDotPen, set.pens.ActiveDotPen2);

  // Two-face buttons repeat their second face; three-face buttons follow
  // 1, 2, 3, 2, 2, 3.
  const ButtonFaces& open = set.buttonFaces.at("OPEN");
  EXPECT_EQ(open.count, 4);
  EXPECT_EQ(open.faces[0], set.pictures.at("OPEN1"));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(open.faces[i], set.pictures.at("OPEN2"));
  const ButtonFaces& save = set.buttonFaces.at("SAVE");
  EXPECT_EQ(save.count, 6);
  // The six places are filled from just three pictures, so the comparison is of handles: places 1,
  // 3 and 4 must share the very bitmap of SAVE2, not a copy of it.
  const char* const order[] = {"SAVE1", "SAVE2", "SAVE3", "SAVE2", "SAVE2", "SAVE3"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(save.faces[i], set.pictures.at(order[i])) << i;
  EXPECT_EQ(set.buttonFaces.count("DIMANG"), 1u);
  EXPECT_EQ(set.buttonFaces.count("PLATESIZE"), 0u);  // nesting program only
  EXPECT_EQ(set.buttonFaces.at("CHTCORNER").count, 6);
  EXPECT_EQ(set.orthoPictures[1], set.pictures.at("Ortho3"));
  EXPECT_EQ(set.viewerFaces.at("VZOOMOUT")[1], set.pictures.at("VZOOMOUTD"));
  for (const auto& [name, picture] : set.pictures) EXPECT_NE(picture, nullptr) << name;
  SIZE size{};
  // Reading the size proves that the handle is a real bitmap, which a check for null alone would
  // not.
  ASSERT_TRUE(GetBitmapSize(set.holeSetPictures[4], &size));
  EXPECT_EQ(size.cx, 240);
  EXPECT_EQ(size.cy, 155);
  ASSERT_TRUE(GetBitmapSize(set.buttonFaces.at("FCORNER").faces[0], &size));
  EXPECT_EQ(size.cx, 30);
  for (HCURSOR cursor : set.cursors) EXPECT_NE(cursor, nullptr);
  EXPECT_NE(set.arrowCursor, nullptr);
  ASSERT_NE(set.floatingMenu, nullptr);
  EXPECT_EQ(GetMenuItemCount(set.floatingMenu), 10);
  EXPECT_NE(set.accelerators, nullptr);

  char buffer[20];
  // The return value counts the characters without the terminator: "&Export..." is 10 long and
  // fits the 20 byte buffer whole.
  EXPECT_EQ(LoadResString(30360, buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "&Export...");
  // An id with no text gives 0 and also empties the buffer, so the text of the previous call
  // cannot linger in it.
  EXPECT_EQ(LoadResString(1005, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

// A library's resources are found under the same instance its own start-up
// code registers its window classes with (one handle per library), also
// after the libraries were freed and loaded again.
TEST_F(UiResourcesTest, EachLibraryHasOneInstance) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    const UiResourceSet& set = UiResources();
    struct Library {
      const char* name;
      ModuleHandle module;
      HINSTANCE instance;
    };
    const Library libraries[] = {{"common", set.commonModule, set.commonLibrary},
                                 {"second", set.secondModule, set.secondLibrary}};
    for (const Library& library : libraries) {
      SCOPED_TRACE(library.name);
      ASSERT_NE(library.instance, nullptr);
      // The exported table symbol is an address that lies inside the library itself, so looking up
      // the instance of that address must lead back to the handle stored in the set. The path
      // lookup below reaches the same handle by another way.
      void* code = GetProcAddress(library.module, KORV_RESOURCE_TABLE_SYMBOL);
      ASSERT_NE(code, nullptr);
      EXPECT_EQ(InstanceOfAddress(code), library.instance);
      EXPECT_EQ(InstanceForLibraryPath(ModulePath(library.module).c_str()), library.instance);
    }
    char buffer[20];
    EXPECT_EQ(LoadResString(30360, buffer, sizeof buffer), 10);
    EXPECT_NE(FindDialogTemplate(set.secondLibrary, "GRID_SET"), nullptr);
    // Freeing at the end of the round makes the second round a true reload; otherwise it would
    // check the handles of the first.
    FreeUiResources();
  }
}

TEST_F(UiResourcesTest, LoadsTheConfiguredLibrariesInTheConfiguredColours) {
  Configuration& config = ProgramConfiguration();
  // The short form of LoadUiResources takes the colours from the configuration, so they have to be
  // stored there before the call.
  config.user.Colours = kColours;
  LoadUiResources(2, 1);
  EXPECT_NE(UiResources().commonLibrary, nullptr);
  EXPECT_NE(UiResources().secondLibrary, nullptr);
  EXPECT_EQ(GetColourSettings(), kColours);
  EXPECT_EQ(UiResources().textColour, kColours[kColourComponent]);
}

TEST_F(UiResourcesTest, TheNestingProgramLoadsItsOwnToolbar) {
  LoadUiResources(1, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Nesting);
  const UiResourceSet& set = UiResources();
  EXPECT_EQ(set.buttonFaces.count("PLATESIZE"), 1u);
  EXPECT_EQ(set.buttonFaces.at("PEDITICM").count, 6);
  // SELECT and the viewer faces belong to the design host. Their absence here shows that the two
  // toolbars are alternatives and are not merged.
  EXPECT_EQ(set.buttonFaces.count("SELECT"), 0u);
  EXPECT_EQ(set.viewerFaces.size(), 0u);
  EXPECT_EQ(set.holeSetPictures[0], nullptr);
}

TEST_F(UiResourcesTest, AMissingLibraryIsReportedAndTheProgramGoesOn) {
  struct Case {
    const char* common;
    const char* second;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"Missing.DLL", "Ostrel.DLL", {"Can't Load Common Resource Library!"}},
      {"Kelvane.DLL", "Nowhere.DLL", {"Can't Load Second Common Resource Library!"}},
      // A configured name that reaches outside the install folder is refused.
      {"../Kelvane.DLL", "/tmp/Ostrel.DLL",
       {"Can't Load Common Resource Library!", "Can't Load Second Common Resource Library!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.common);
    // The resources are freed and the script restarted for each case, so the boxes counted below
    // come from this load alone.
    FreeUiResources();
    EndUiScript();
    BeginUiScript();
    // One answer is queued for each expected box, so the third case, where both libraries fail,
    // needs two.
    for (size_t i = 0; i < c.messages.size(); ++i) ScriptMessageBoxAnswer(IDOK);
    LoadUiResources(2, 1, c.common, c.second, UiHost::Design);
    auto shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), c.messages.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].text, c.messages[i]);
      EXPECT_EQ(shown[i].owner, nullptr);
      // The icon is a field of several bits, so it is masked and compared whole:
      // MB_ICONEXCLAMATION shares its bits with the stop and question icons, and a plain bit test
      // would accept those too.
      EXPECT_EQ(shown[i].type & MB_ICONMASK, MB_ICONEXCLAMATION);
      EXPECT_TRUE(shown[i].type & MB_TASKMODAL);
    }
    // The pens are made all the same.
    EXPECT_NE(UiResources().pens.ProfilePen, nullptr);
  }
  // Without the common library: empty texts and no dialogs.
  FreeUiResources();
  EndUiScript();
  BeginUiScript();
  ScriptMessageBoxAnswer(IDOK);
  LoadUiResources(2, 1, "Missing.DLL", "Ostrel.DLL", UiHost::Nesting);
  EXPECT_STREQ(GetResString(1050), "");
  // The result -1 means that no dialog was opened, which callers can tell apart from the result of
  // a dialog that ran.
  EXPECT_EQ(DialogBoxFromLibrary("ABOUT", nullptr, nullptr, 0), -1);
  EXPECT_EQ(UiResources().floatingMenu, nullptr);
}

TEST_F(UiResourcesTest, GetResStringSharesOneBuffer) {
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  const char* first = GetResString(1050);
  const char* second = GetResString(1100);
  // Both calls return the same address, so the second text has replaced the first and `first` now
  // reads as the text of 1100. A caller that needs two texts at once must copy the first.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Open an existing drawing file");
}

TEST_F(UiResourcesTest, PrintingRestoresThePenWidths) {
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  HPEN lowPower = UiResources().pens.LowPowerPen;
  // Each setter returns the width it replaces. Printing keeps the two results and passes them back
  // afterwards, as the lines below do: 2 becomes 10 and then 2 again, 1 becomes 5 and then 1
  // again.
  int oldThick = SetAuxPenWidth(10);
  int oldThin = SetElementPenWidth(5);
  EXPECT_EQ(oldThick, 2);
  EXPECT_EQ(oldThin, 1);
  EXPECT_EQ(UiResources().thickWidth, 10);
  EXPECT_EQ(UiResources().pens.LowPowerPen, lowPower);  // keeps its width
  EXPECT_EQ(SetAuxPenWidth(oldThick), 10);
  EXPECT_EQ(SetElementPenWidth(oldThin), 5);
  EXPECT_EQ(UiResources().thickWidth, 2);
  EXPECT_EQ(UiResources().thinWidth, 1);
  EXPECT_NE(UiResources().pens.ProfilePen, nullptr);
}

TEST_F(UiResourcesTest, RecentFilesStandBeforeTheLastTwoItems) {
  HWND window = MainWindow({"&File", "&Edit"});
  HMENU file = GetSubMenu(GetMenu(window), 0);
  struct Case {
    RecentFileList recent;
    std::vector<std::string> expected;
  };
  // The list ends at its first empty name: in the first case c.des stands after a gap and is
  // dropped, and in the third the leading gap hides b.des. The cases run on one menu, so going
  // from four entries to none also shows that old entries are removed.
  const Case cases[] = {
      {{"c:\\root\\a.des", "", "c:\\root\\c.des", ""}, {"&New", "&1 c:\\root\\a.des", "-", "E&xit"}},
      {{"x.des", "y.des", "z.des", "w.des"}, {"&New", "&1 x.des", "&2 y.des", "&3 z.des", "&4 w.des", "-", "E&xit"}},
      {{"", "b.des", "", ""}, {"&New", "-", "E&xit"}},
  };
  for (const Case& c : cases) {
    UpdateRecentFileMenu(window, c.recent);
    EXPECT_EQ(Texts(file), c.expected);
  }
  UpdateRecentFileMenu(window, {"k.des", "", "", ""});
  // The first recent file sits right after "&New", at position 1, and its command id is 1301.
  EXPECT_EQ(GetMenuItemID(file, 1), 1301u);
}

}  // namespace
}  // namespace korv
