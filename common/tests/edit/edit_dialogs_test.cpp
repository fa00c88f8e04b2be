/*
 * Runs the edit dialogs and the value window as real Win32 windows and checks what they hand back.
 * ScriptDialog receives its script before the Run call, because that call returns only once the
 * dialog has closed; the script reads and fills the controls, then closes the dialog with OK or
 * Cancel. Results are read from the shared copy, value entry and drag states. These keep their
 * contents from one dialog to the next, which several tests use on purpose, so the order of
 * dialogs within a test matters.
 */
#include <gtest/gtest.h>

#include "common/edit/copy_transform.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/drag.h"
#include "common/edit/value_entry.h"
#include "common/edit/value_window.h"
#include "common/model/active_set.h"
#include "common/model/tolerances.h"
#include "edit_fixtures.h"
#include "common/tests/annot/test_frame.h"
#include "common/tests/ui/ui_fixture.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {
namespace {

class EditDialogsTest : public testing::UiFixture {
 protected:
  // The base SetUp comes first, and the resources must be loaded before a dialog can be opened by
  // name. Fresh settings objects bring back the defaults the tests expect, such as scale 1 and
  // quantity 2, whatever an earlier test left.
  void SetUp() override {
    testing::UiFixture::SetUp();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    GetCopySettings() = CopySettings{};
    GetValueEntryState() = ValueEntryState{};
  }
  static void Click(HWND dialog, int id) {
    // BM_CLICK makes the button notify its dialog before SendMessage returns; the pump then
    // handles whatever that left in the queue.
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    PumpMessages();
  }
  // The Run calls take no frame argument, yet settings changed on this object affect them, so a
  // test must change them before opening the dialog.
  testing::TestFrame frame;
};

TEST_F(EditDialogsTest, SingleCopyDialogStagesChoicesUntilOk) {
  std::string scale, rotation;
  bool scaleEnabled = false;
  ScriptDialog("COPYSINGLE", [&](HWND d) {
    // Control texts are copied into locals here because the controls no longer exist once the
    // dialog has closed.
    scale = GetDlgItemTextBytes(d, kControlScale);
    rotation = GetDlgItemTextBytes(d, kControlRotation);
    scaleEnabled = IsWindowEnabled(GetDlgItem(d, kControlScale));
    EXPECT_EQ(IsDlgButtonChecked(d, kMirrorNone), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(d, kRotateThenMirror), static_cast<UINT>(BST_CHECKED));
    SetDlgItemText(d, kControlScale, "2*3");
    SetDlgItemText(d, kControlRotation, "45");
    Click(d, kMirrorY);
    Click(d, kMirrorThenRotate);
    Click(d, IDCANCEL);
  });
  // Cancel returns 0 and drops everything entered: the scale stays 1 although the field held
  // "2*3".
  EXPECT_EQ(RunCopyDialog(nullptr, kCommandCopySingle), 0);
  EXPECT_EQ(scale, "1");
  EXPECT_EQ(rotation, "0");
  EXPECT_TRUE(scaleEnabled);
  EXPECT_EQ(GetCopySettings().mirror, kMirrorNone);
  EXPECT_EQ(GetCopySettings().scale, 1);

  ScriptDialog("COPYSINGLE", [&](HWND d) {
    SetDlgItemText(d, kControlScale, "2*3");
    SetDlgItemText(d, kControlRotation, "45");
    Click(d, kMirrorY);
    Click(d, kMirrorThenRotate);
    Click(d, IDOK);
  });
  // Move uses the same template as the single copy, so the stored command is what tells the two
  // apart afterwards.
  EXPECT_EQ(RunCopyDialog(nullptr, kCommandMove), 1);
  EXPECT_EQ(GetCopySettings().command, kCommandMove);
  // The field accepts an expression, so "2*3" is stored as 6.
  EXPECT_EQ(GetCopySettings().scale, 6);
  EXPECT_EQ(GetCopySettings().rotation, 45);
  EXPECT_EQ(GetCopySettings().mirror, kMirrorY);
  EXPECT_EQ(GetCopySettings().mirrorOrder, kMirrorThenRotate);
  EXPECT_EQ(GetCopySettings().quantity1, 2);
  EXPECT_EQ(GetCopySettings().quantity2, 1);
}

TEST_F(EditDialogsTest, LineArcAndGridDialogsReadTheirQuantities) {
  ScriptDialog("COPYLINE", [&](HWND d) {
    EXPECT_EQ(GetDlgItemTextBytes(d, kControlQuantity1), "2");
    // A quantity below one is raised to one, so -3 is stored as 1.
    SetDlgItemText(d, kControlQuantity1, "-3");
    Click(d, IDOK);
  });
  EXPECT_EQ(RunCopyDialog(nullptr, kCommandCopyLine), 1);
  EXPECT_EQ(GetCopySettings().quantity1, 1);

  ScriptDialog("COPYARC", [&](HWND d) {
    EXPECT_EQ(IsDlgButtonChecked(d, kControlRotateEntities), static_cast<UINT>(BST_CHECKED));
    SetDlgItemText(d, kControlQuantity1, "4");
    SetDlgItemText(d, kControlRotation, "90");
    // The box starts checked, so one click clears it and rotateCopies becomes 0.
    Click(d, kControlRotateEntities);
    Click(d, IDOK);
  });
  EXPECT_EQ(RunCopyDialog(nullptr, kCommandCopyArc), 1);
  EXPECT_EQ(GetCopySettings().quantity1, 4);
  EXPECT_EQ(GetCopySettings().rotation, 90);
  EXPECT_EQ(GetCopySettings().rotateCopies, 0);

  ScriptDialog("COPYGRID", [&](HWND d) {
    // The 4 entered for the arc is offered again here, as both dialogs share one quantity setting.
    EXPECT_EQ(GetDlgItemTextBytes(d, kControlQuantity1), "4");
    SetDlgItemText(d, kControlQuantity1, "3");
    SetDlgItemText(d, kControlQuantity2, "5");
    Click(d, IDOK);
  });
  EXPECT_EQ(RunCopyDialog(nullptr, kCommandCopyGrid), 1);
  EXPECT_EQ(GetCopySettings().quantity1, 3);
  EXPECT_EQ(GetCopySettings().quantity2, 5);
  // Unlike the quantity, the arc's rotation of 90 does not carry over; the grid ends with 0.
  EXPECT_EQ(GetCopySettings().rotation, 0);
}

TEST_F(EditDialogsTest, NestingProgramOffersNoScaleAndNoMirror) {
  frame.settings.nestingProgram = true;
  ScriptDialog("COPYSINGLE", [&](HWND d) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kControlScale)));
    for (int id : {kMirrorX, kMirrorY, kMirrorLine}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id)));
    // The "no mirror" choice stays enabled, so the group still has one usable button.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kMirrorNone)));
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(RunCopyDialog(nullptr, kCommandCopySingle), 0);
}

TEST_F(EditDialogsTest, TextDialogTitlesAndBuffer) {
  std::string title;
  ScriptDialog("ADDTEXT", [&](HWND d) {
    title = GetWindowTextBytes(d);
    EXPECT_EQ(GetDlgItemTextBytes(d, 185), "old");
    SetDlgItemText(d, 185, "new\r\ntext");
    Click(d, IDOK);
  });
  std::string buffer = "old";
  // The number passed in picks the title: 13100 gives "Change Text" and 13050 "Add Text". The
  // buffer works both ways, filling the field at the start and taking its text on OK.
  EXPECT_EQ(RunTextDialog(nullptr, 13100, buffer), 1);
  EXPECT_EQ(title, "Change Text");
  EXPECT_EQ(buffer, "new\r\ntext");

  ScriptDialog("ADDTEXT", [&](HWND d) {
    title = GetWindowTextBytes(d);
    SetDlgItemText(d, 185, "ignored");
    Click(d, IDCANCEL);
  });
  std::string empty;
  // On Cancel the typed text is not copied to the caller's buffer.
  EXPECT_EQ(RunTextDialog(nullptr, 13050, empty), 0);
  EXPECT_EQ(title, "Add Text");
  EXPECT_EQ(empty, "");
}

TEST_F(EditDialogsTest, ValueEntryDialogResultsAndChoice) {
  std::string title;
  ScriptDialog("DIMEN", [&](HWND d) {
    title = GetWindowTextBytes(d);
    EXPECT_EQ(GetDlgItemTextBytes(d, kControlValueField), "0");
    EXPECT_EQ(IsDlgButtonChecked(d, kRadioAbsolute), static_cast<UINT>(BST_CHECKED));
    SetDlgItemText(d, kControlValueField, "25");
    Click(d, IDOK);
  });
  // OK returns 1 when the absolute button is chosen and -1 for the relative one, so the sign
  // carries the choice.
  EXPECT_EQ(RunValueEntryDialog(nullptr, 5100), 1);
  EXPECT_EQ(title, "Horizontal Line Y Coordinate");
  EXPECT_EQ(GetValueEntryState().lastHorizontalY, 25);

  ScriptDialog("DIMEN", [&](HWND d) {
    // This entry allows only relative values: the absolute button is disabled and relative is
    // already chosen.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kRadioAbsolute)));
    EXPECT_EQ(IsDlgButtonChecked(d, kRadioRelative), static_cast<UINT>(BST_CHECKED));
    SetDlgItemText(d, kControlValueField, "2.5");
    Click(d, IDOK);
  });
  EXPECT_EQ(RunValueEntryDialog(nullptr, 5250), -1);
  EXPECT_EQ(GetValueEntryState().currentValue, 2.5);

  ScriptDialog("DIMEN", [&](HWND d) {
    // Relative is still chosen from the dialog before, this time with the absolute button free to
    // be clicked.
    EXPECT_EQ(IsDlgButtonChecked(d, kRadioRelative), static_cast<UINT>(BST_CHECKED));
    Click(d, kRadioAbsolute);
    SetDlgItemText(d, kControlValueField, "");
    Click(d, IDOK);
  });
  EXPECT_EQ(RunValueEntryDialog(nullptr, 5300), 0);
  // The button choice is stored even though the call returned 0, which is why the next accepted
  // entry returns 1.
  EXPECT_EQ(GetValueEntryState().absoluteOrRelative, kRadioAbsolute);

  // A minus typed in the drawing window starts the field; typing goes on
  // behind it.
  GetValueEntryState().pendingChar = '-';
  ScriptDialog("DIMEN", [&](HWND d) {
    SendCharInput("5");
    PumpMessages();
    // The pending minus must not be left selected, or the typed 5 would replace it and the field
    // would read "5".
    EXPECT_EQ(GetDlgItemTextBytes(d, kControlValueField), "-5");
    Click(d, IDOK);
  });
  EXPECT_EQ(RunValueEntryDialog(nullptr, 5150), 1);
  EXPECT_EQ(GetValueEntryState().lastVerticalX, -5);

  ScriptDialog("DIMEN", [&](HWND d) {
    SetDlgItemText(d, kControlValueField, "9");
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(RunValueEntryDialog(nullptr, 5150), 0);
  // Cancel keeps the last accepted value, -5, and the 9 is dropped.
  EXPECT_EQ(GetValueEntryState().currentValue, -5);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

TEST_F(EditDialogsTest, ValueWindowTurnsTheDraggedTextByTypedSteps) {
  HWND main = MainWindow({"&File"});
  // IsWindowVisible is also false when a parent is hidden. With the main window shown first, the
  // false result below comes from the value window itself.
  ShowWindow(main, SW_SHOW);
  PumpMessages();
  HWND value = CreateValueEditWindow(main);
  ASSERT_NE(value, nullptr);
  EXPECT_FALSE(IsWindowVisible(value));
  testing::TestDocument doc;
  Element* text = testing::AddText(doc.design, "T", {10, 0}, 10);
  // The text joins the active set before the drag starts, just as the drag tests select before
  // they start.
  AddToActiveSet(nullptr, doc.design, text, false);
  GetDragState().stepValue = 5;
  frame.SetCurrentCommand(kCommandDrag);
  ASSERT_EQ(StartDrag(nullptr, doc.design, text, 0, 0, 0, 0, true), 1);
  ShowValueEditWindow(value);
  EXPECT_TRUE(IsWindowVisible(value));
  SendCharInput("*");
  PumpMessages();
  EXPECT_NEAR(text->textData.angle, PI / 2, 1e-8);
  // The digits collect in the field until + takes them as the new step. The turn adds to the
  // earlier quarter turn: 90 + 30 = 120 degrees.
  SendCharInput("30+");
  PumpMessages();
  EXPECT_EQ(GetDragState().stepValue, 30);
  EXPECT_NEAR(text->textData.angle, PI / 2 + PI / 6, 1e-8);
  // VK_PRIOR is Page Up, which enlarges the height from 10 to 12.5.
  SendKeyInput(VK_PRIOR);
  PumpMessages();
  EXPECT_EQ(text->textData.height, 12.5);
  SendCharInput("q");  // not a drag key: the field takes it
  PumpMessages();
  EXPECT_EQ(GetWindowTextBytes(value).back(), 'q');
  // One cancel undoes both turns and the resize, so the checks below expect the angle, height and
  // position from before the drag.
  CancelDrag(nullptr, doc.design, nullptr);
  HideValueEditWindow(value);
  EXPECT_FALSE(IsWindowVisible(value));
  EXPECT_NEAR(text->textData.angle, 0, 1e-8);
  EXPECT_EQ(text->textData.height, 10);
  EXPECT_EQ(text->textData.position, (Point{10, 0}));
}

}  // namespace
}  // namespace korv
