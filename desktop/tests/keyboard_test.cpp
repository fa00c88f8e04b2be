// The CAD programs worked from the keyboard as a person works: a dialog
// opened by its accelerator takes the name typed into it, a menu chosen with
// Alt and its letters leaves the accelerators and keys working at once, and
// a message box answered with Enter leaves them working too; Import takes a
// drawing typed as a drive path or picked off the drives. Nothing is
// pressed to help the program along (no Ctrl+A before typing, no click to
// bring the keys back).
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop/desktop_fixture.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

class KeyboardTest : public DesktopTest {
 protected:
  // Waits for the window titled `title` to come up and take the keys.
  TopWindow WaitForKeysIn(const std::string& title) {
    TopWindow dialog = WaitForWindow(title);
    if (dialog.id != 0 && !WaitForActive(title)) ADD_FAILURE() << "\"" << title << "\" did not get the keys\n" << Diagnose();
    return dialog;
  }
  TopWindow DialogByKey(const std::string& chord, const std::string& title) {
    input().Key(chord);
    return WaitForKeysIn(title);
  }
  // Ctrl and `letter`, Ctrl let go of as the dialog titled `title` comes up,
  // before it has the keys, as a person's hand comes off the keys; then the
  // dialog takes the keys.
  TopWindow DialogByCtrlKey(const std::string& letter, const std::string& title) {
    input().Hold("ctrl");
    input().Key(letter);
    WaitFor([&] { return FindWindow(display(), title).has_value(); });
    input().LetGo("ctrl");
    return WaitForKeysIn(title);
  }
};

constexpr const char* kDesignMain = "Design - ";
constexpr const char* kOpenDesign = "Open Design";
constexpr const char* kNestMain = "Nest - ";
constexpr const char* kNewNest = "New Nest";

TEST_F(KeyboardTest, TheDesignNameTypedAfterCtrlOOpensIt) {
  ASSERT_NE(StartWithKeys("calvory", kDesignMain).id, 0u);
  ASSERT_NE(DialogByCtrlKey("o", kOpenDesign).id, 0u);
  input().Type("hanger.des");
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone(kOpenDesign)) << Diagnose();
  EXPECT_TRUE(WaitForTitleWith(kDesignMain, "hanger.des")) << Diagnose();
  EXPECT_FALSE(FindWindow(display(), "Design").has_value()) << "the program objected\n" << Diagnose();
}

TEST_F(KeyboardTest, TheNestNameTypedAfterCtrlNReachesThePlateDialog) {
  ASSERT_NE(StartWithKeys("pellion", kNestMain).id, 0u);
  TopWindow naming = DialogByCtrlKey("n", kNewNest);
  ASSERT_NE(naming.id, 0u);
  input().Type("sheets");
  input().Key("Return");
  EXPECT_NE(WaitForAnother(kNewNest, naming.id).id, 0u) << "the name was not taken";
}

// Edit > Select chosen with Alt, E and S: Ctrl+O opens a design at once and
// Esc closes that dialog; F2 starts the active-point command and Esc ends
// it, as Esc ends a command chosen from the Line menu with Alt, L and P. The
// status line at the foot of the window names the command running.
TEST_F(KeyboardTest, KeysWorkAtOnceAfterAMenuChosenWithAlt) {
  TopWindow main = StartWithKeys("calvory", kDesignMain);
  ASSERT_NE(main.id, 0u);
  // The texts of the status line, inside its border.
  ScreenRect status{main.client.x + 2, main.client.y + main.client.height - 14, main.client.width / 2, 10};
  auto statusShows = [&](const QImage& picture) {
    return Compare(GrabScreen(display(), status), picture, 0).differingShare == 0;
  };
  Menu("e", "s");
  ASSERT_NE(DialogByKey("ctrl+o", kOpenDesign).id, 0u);
  input().Key("Escape");
  ASSERT_TRUE(WaitForWindowGone(kOpenDesign)) << Diagnose();
  ASSERT_TRUE(WaitForActive(main.title)) << Diagnose();
  // What the status line shows for Select, once it stays so (it shows the
  // help of a menu item while the menu is up).
  QImage selecting = GrabScreen(display(), status);
  WaitFor([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    QImage again = GrabScreen(display(), status);
    bool settled = again == selecting;
    selecting = again;
    return settled;
  }, 3000);

  input().Key("F2");
  EXPECT_TRUE(WaitFor([&] { return !statusShows(selecting); })) << "F2 started nothing\n" << Diagnose();
  input().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return statusShows(selecting); })) << "Esc did not end the command\n" << Diagnose();

  Menu("l", "p");
  EXPECT_TRUE(WaitFor([&] { return !statusShows(selecting); })) << "no line command\n" << Diagnose();
  input().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return statusShows(selecting); })) << "Esc did not end the line\n" << Diagnose();
}

// Import takes the drawing named in the dialog's name field, typed as the
// programs name files (a drive path) or picked off the drives by its host
// path: the DSTV importer reads it and says it leaves the saw cut out.
class ImportNamedTest : public KeyboardTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ImportNamedTest, ImportReadsTheDrawingNamedInTheDialog) {
  const bool onDrive = GetParam();
  fs::path folder = onDrive ? fs::path(DriveC()) / "import" : fs::path(HomeDir()) / "drawings";
  fs::create_directories(folder);
  fs::copy_file(fs::path(KORV_SOURCE_DIR) / "testdata/design/exchange/dstv/sawing.nc1", folder / "SAWING.NC1");
  ASSERT_NE(StartWithKeys("calvory", kDesignMain).id, 0u);
  ASSERT_NE(DialogByKey("ctrl+i", "Import").id, 0u);
  input().Type(onDrive ? "c:\\import\\sawing.nc1" : (folder / "SAWING.NC1").string());
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone("Import")) << Diagnose();
  EXPECT_NE(WaitForKeysIn("DSTV Import").id, 0u);
  input().Key("Return");
  EXPECT_TRUE(WaitForTitleWith(kDesignMain, "<UNTITLED>*")) << Diagnose();
}

INSTANTIATE_TEST_SUITE_P(Drawings, ImportNamedTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ByItsDrivePath" : "OffTheDrives");
                         });

// A DSTV file with a saw cut, which the importer does not draw: it says so
// in a box, answered with Enter. Ctrl+N then asks whether to save the
// imported drawing.
TEST_F(KeyboardTest, CtrlNAsksToSaveAfterAnImportAnsweredWithEnter) {
  fs::path folder = fs::path(DriveC()) / "import";
  fs::create_directories(folder);
  std::string path = (folder / "sawing.nc1").string();
  fs::copy_file(fs::path(KORV_SOURCE_DIR) / "testdata/design/exchange/dstv/sawing.nc1", path);
  ASSERT_NE(StartWithKeys("calvory", kDesignMain).id, 0u);
  ASSERT_NE(DialogByKey("ctrl+i", "Import").id, 0u);
  input().Type(path);
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone("Import")) << Diagnose();
  ASSERT_NE(WaitForKeysIn("DSTV Import").id, 0u);
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone("DSTV Import")) << Diagnose();
  ASSERT_TRUE(WaitForTitleWith(kDesignMain, "<UNTITLED>*")) << Diagnose();
  auto main = WaitForWindow(kDesignMain, true);
  ASSERT_TRUE(WaitForActive(main.title)) << Diagnose();
  input().Key("ctrl+n");
  EXPECT_NE(WaitForWindow("Design").id, 0u) << "Ctrl+N did not ask to save";
}

}  // namespace
}  // namespace korv::desktop
