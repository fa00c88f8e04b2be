// What the nesting program's wiring brings to the user: the configured
// dimension defaults in a new nest, and the file manager's preview of the
// component chosen to add.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/filemgr/component_dialog.h"
#include "common/filemgr/window_file_manager.h"
#include "common/frame/window/preview.h"
#include "common/resource_ids/command_ids.h"
#include "common/tests/support/shell_checks.h"
#include "nest/model/nest_model.h"
#include "nest/tests/shell/nest_fixture.h"
#include "platform/testing/test_files.h"

namespace korv::testing {
namespace {

// Runs the nesting program through its menu commands and checks what the user would see in its
// dialogs. Each test calls Start() and then NewNest(), so a nest is open before the command under
// test is sent. Dialog answers are scripted ahead of the command that needs them, and settings are
// written ahead of Start().
class NestWiringTest : public NestProgramTest {
 protected:
  std::filesystem::path UserSettingsFile() const {
    return install_.driveC() / "nest" / "network" / "user1" / "nestuser.ini";
  }
  void NewNest() {
    ScriptNewNest();
    Command(kCommandFileNew);
    ASSERT_NE(OpenNestHeader(), nullptr);
  }
};

TEST_F(NestWiringTest, ANewNestTakesTheConfiguredDimensionStyle) {
  // Appending keeps the settings already in the file; the leading line break puts the section
  // header on its own line even if the last line was unterminated.
  WriteFileBytes(UserSettingsFile(), ReadFileBytes(UserSettingsFile()) +
                                         "\r\n[Dimensions]\r\nLeaderOffset=3\r\nLeaderExtension=5\r\n"
                                         "ArrowSize=8\r\nArrowAngle=20\r\nNoDecPlaces=0\r\n");
  ASSERT_TRUE(Start());
  NewNest();
  const std::map<int, std::string> shown = ShownDimensionOptions([this] { Command(kCommandDimensionOptions); });
  // Keyed by number, with values as text: ArrowSize=8 is expected as "8" under 243. The whole maps
  // are compared, so a missing or extra entry fails too.
  const std::map<int, std::string> configured{{249, "0"}, {243, "8"}, {244, "20"},
                                              {245, "3"}, {248, "5"},  {253, "0"}};
  EXPECT_EQ(shown, configured);
}

TEST_F(NestWiringTest, TheComponentChosenToAddIsPreviewedInTheDialog) {
  ASSERT_TRUE(Start());
  NewNest();
  bool previewWindow = false;
  int previewKind = 0;
  std::string previewed;
  ScriptDialog("COMPONEN", [&](HWND dialog) {
    previewWindow = GetDlgItem(dialog, kCompPreviewWindow) != nullptr;
    HWND list = GetDlgItem(dialog, kCompFileList);
    // Starting at -1 searches the list from the top.
    const LRESULT line = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>("flange.cmp"));
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    // LB_SETCURSEL does not raise LBN_SELCHANGE, so the notification a user's click would cause is
    // sent by hand.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kCompFileList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    if (Element* shown = PreviewElement()) {
      previewKind = shown->kind;
      previewed = shown->nestElem.definition != nullptr ? shown->nestElem.definition->name.str() : "";
    }
    // The preview is read before this, because closing the dialog clears it.
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(kCommandAddComponent);
  EXPECT_TRUE(previewWindow);
  EXPECT_EQ(previewKind, kNestElemKind);
  EXPECT_EQ(previewed, "flange.cmp");
  EXPECT_EQ(PreviewElement(), nullptr);  // cleared as the dialog closed
  int placed = 0;
  // Each comparison adds 1 for a nested part and 0 for any other element.
  for (Element* e = OpenNestHeader()->nest.first; e != nullptr; e = e->next) placed += e->kind == kNestElemKind;
  EXPECT_EQ(placed, 0);  // the previewed part left with the preview
}

}  // namespace
}  // namespace korv::testing
