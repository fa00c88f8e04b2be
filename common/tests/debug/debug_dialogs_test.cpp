/*
 * Runs the dump command and the test-lines command against a small document, with scripted clicks
 * and field edits in place of a user. Each script is registered before the command that opens its
 * dialog, and ends by pressing a button that closes it. What happened is then read from the copied
 * list box lines, the design's element count and the message boxes the document recorded.
 */
#include <gtest/gtest.h>

#include "common/debug/debug_dialogs.h"
#include "common/debug/dump.h"
#include "common/model/active_set.h"
#include "common/tests/model/model_fixtures.h"
#include "common/tests/ui/ui_fixture.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {
namespace {

class DebugDialogsTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    testing::UiFixture::SetUp();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  }
  // Sends the click, then pumps the queue so that messages posted by it are handled before the
  // script goes on.
  static void Click(HWND dialog, int id) {
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    PumpMessages();
  }
};

TEST_F(DebugDialogsTest, DumpDialogListsTheDump) {
  testing::TestDocument doc;
  Element* line = testing::AddSegment(doc.design, {0, 0}, {3.5, 4.5});
  AddToActiveSet(nullptr, doc.design, line, false);
  std::vector<std::string> listed;
  ScriptDialog("DEBUG", [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, kDumpListBox);
    int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[512] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      // Copied out while the dialog is open, because the list box goes away with it.
      listed.push_back(text);
    }
    Click(dialog, IDOK);
  });
  DumpDatabaseCommand(nullptr, doc.design);
  // Two header lines, then one line for the only element. Its end at (3.5, 4.5) is listed as (3,
  // 4).
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0], "1 Elements H = 0, T = 0 : 0 Sets");
  EXPECT_EQ(listed[2], "0\tLINE (0, 0) -> (3, 4) YDist 0 N -1 P -1 - On 0 Profiles ,Active");
}

TEST_F(DebugDialogsTest, TestLinesDialogMakesTheLinesAskedFor) {
  HWND main = MainWindow({"&File"});
  testing::TestDocument doc;
  ScriptDialog("TESTLINE", [&](HWND dialog) {
    SetDlgItemText(dialog, kTestLinesCountField, "");
    Click(dialog, IDOK);  // empty: acts as Cancel
  });
  TestLinesCommand(main, doc.design);
  EXPECT_EQ(doc.design.elementCount, 0);
  EXPECT_TRUE(doc.messages.boxes.empty());

  ScriptDialog("TESTLINE", [&](HWND dialog) {
    // The field accepts an expression: 2*2 makes four lines.
    SetDlgItemText(dialog, kTestLinesCountField, "2*2");
    Click(dialog, IDOK);
  });
  TestLinesCommand(main, doc.design);
  EXPECT_EQ(doc.design.elementCount, 4);
  ASSERT_EQ(doc.messages.boxes.size(), 1u);
  EXPECT_EQ(doc.messages.boxes[0].caption, "Statistics");

  ScriptDialog("TESTLINE", [&](HWND dialog) {
    SetDlgItemText(dialog, kTestLinesCountField, "5");
    Click(dialog, IDCANCEL);
  });
  TestLinesCommand(main, doc.design);
  EXPECT_EQ(doc.design.elementCount, 4);
}

}  // namespace
}  // namespace korv
