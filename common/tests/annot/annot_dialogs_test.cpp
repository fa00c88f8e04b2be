/*
 * Drives the dimension options dialog and the menu command that shows or hides dimensions through
 * window messages. A script is queued with ScriptDialog before the command that opens the dialog;
 * it reads and fills the controls and must press a button, after which the command returns and the
 * test checks the stored style.
 */
#include <gtest/gtest.h>

#include "common/annot/annot_dialogs.h"
#include "common/annot/dimensions.h"
#include "common/annot_core/anchors.h"
#include "common/tests/model/model_fixtures.h"
#include "common/tests/ui/ui_fixture.h"
#include "common/view/display_switches.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"
#include "test_frame.h"

namespace korv {
namespace {

class AnnotDialogsTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    testing::UiFixture::SetUp();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  }
  static void Click(HWND dialog, int id) {
    // BM_CLICK makes the button notify its dialog as a mouse click would; pumping then handles
    // what the click posted.
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    PumpMessages();
  }
  testing::TestFrame frame;
};

TEST_F(AnnotDialogsTest, DimensionOptionsEditTheDocumentStyle) {
  testing::TestDocument doc;
  DesignDatabase& d = doc.design;
  d.dimensionStyle.textSize = 3.5;
  d.dimensionStyle.arrowSize = 2;
  d.dimensionStyle.arrowAngle = 15;
  d.dimensionStyle.decimalPlaces = 2;
  Element* dim = CreateLineDimension(d, {0, 0}, {10, 0}, {5, 1});
  // Set after the dimension was made, so a box 40 wide later proves that OK measured the text
  // again.
  frame.fixedText = {40, 10};
  std::vector<std::string> shown;
  ScriptDialog("DIMOPTS", [&](HWND dialog) {
    for (int id : {249, 243, 244, 245, 248, 253}) shown.push_back(GetDlgItemTextBytes(dialog, id));
    SetDlgItemText(dialog, 249, "7");
    SetDlgItemText(dialog, 243, "-1");
    SetDlgItemText(dialog, 253, "1");
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(DimensionOptionsCommand(nullptr, d), 0);
  // Ids 245 and 248 show "0" because the test leaves those style values unset.
  EXPECT_EQ(shown, (std::vector<std::string>{"3.5", "2", "15", "0", "0", "2"}));
  EXPECT_EQ(d.dimensionStyle.textSize, 3.5);

  ScriptDialog("DIMOPTS", [&](HWND dialog) {
    SetDlgItemText(dialog, 249, "7");
    SetDlgItemText(dialog, 243, "-1");
    // Fields take expressions: "2+2" is stored as 4, and the negative arrow size typed above
    // becomes 0.
    SetDlgItemText(dialog, 248, "2+2");
    SetDlgItemText(dialog, 253, "1");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(DimensionOptionsCommand(nullptr, d), 1);
  EXPECT_EQ(d.dimensionStyle.textSize, 7);
  EXPECT_EQ(d.dimensionStyle.arrowSize, 0);
  EXPECT_EQ(d.dimensionStyle.leaderExtension, 4);
  EXPECT_EQ(d.numberFormat, "%.1f");
  // Measured again: the text box follows the new layout.
  EXPECT_EQ(dim->dimLine.textBox[2] - dim->dimLine.textBox[0], 40);
}

TEST_F(AnnotDialogsTest, ShowDimensionsTogglesTheMenuCheck) {
  HWND main = MainWindow({"&File", "&Edit", "&View", "&Snap", "&Line", "&Circle", "&Profile", "&Component",
                          "&Dimension"});
  // Popup positions count from 0, so 8 is "&Dimension", the ninth title.
  HMENU popup = GetSubMenu(GetMenu(main), 8);
  AppendMenu(popup, MF_STRING, kCommandShowDimensions, "&Show Dimensions");
  ASSERT_TRUE(ShowDimensions());
  ToggleDimensionMenu(main);
  EXPECT_FALSE(ShowDimensions());
  EXPECT_FALSE(ProgramDisplay().showDimensions);  // what the drawing reads
  // MF_CHECKED is masked out because GetMenuState returns other state bits too.
  EXPECT_EQ(GetMenuState(popup, kCommandShowDimensions, MF_BYCOMMAND) & MF_CHECKED, 0u);
  ToggleDimensionMenu(main);
  EXPECT_TRUE(ShowDimensions());
  EXPECT_TRUE(ProgramDisplay().showDimensions);
  EXPECT_EQ(GetMenuState(popup, kCommandShowDimensions, MF_BYCOMMAND) & MF_CHECKED,
            static_cast<UINT>(MF_CHECKED));
}

}  // namespace
}  // namespace korv
