// Ctrl+R in the running program: a macro file chosen in the open dialog,
// its template asked in MACROTEMPLATE, its statements run into the design;
// a failing macro reported in a "GTL Error" box.
#include <gtest/gtest.h>

#include <cmath>

#include "common/frame/window/status_window.h"
#include "common/profile/profile_area.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/win/text_fit.h"
#include "platform/win/window.h"

namespace korv::testing {
namespace {

std::vector<const Element*> Profiles(const DesignDatabase& design) {
  std::vector<const Element*> out;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kProfileKind) out.push_back(e);
  }
  return out;
}

class MacroCommandTest : public DesignProgramTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(install_.driveC() / "macro");
    for (const char* name : {"plate.gtl", "broken.gtl", "fields.gtl"}) {
      std::filesystem::copy_file(TestDataPath(std::string("design/macro/") + name), install_.driveC() / "macro" / name);
    }
    ASSERT_TRUE(Start());
  }
  void CtrlR() {
    SetFocus(shell_.mainWindow);
    SendKeyInput('R', MK_CONTROL);
    Pump();
  }
};

TEST_F(MacroCommandTest, ARunMacroMakesThePlateWithItsTemplateValues) {
  ScriptFileDialog(true, "c:\\macro\\plate.gtl", 1);  // "GTL Files(*.gtl)"
  std::string status;
  ScriptDialog("MACROTEMPLATE", [&status](HWND dialog) {
    EXPECT_EQ(GetWindowTextBytes(dialog), "Plate");
    EXPECT_EQ(GetDlgItemTextBytes(dialog, 301), "Width:");
    EXPECT_EQ(GetDlgItemTextBytes(dialog, 302), "Height:");
    EXPECT_EQ(GetDlgItemTextBytes(dialog, 303), "Hole radius:");
    EXPECT_EQ(GetDlgItem(dialog, 304), nullptr);
    status = StatusState().promptText;
    SetDialogItemText(dialog, 184, "200");
    SetDialogItemText(dialog, 185, "100*1.5");  // the calculating edit's result is read
    SetDialogItemText(dialog, 186, "20");
    PressDialogButton(dialog, IDOK);
  });
  CtrlR();
  EXPECT_EQ(UnusedScriptEntries(), 0);
  EXPECT_EQ(status, "Rectangular plate with a hole");
  const std::vector<const Element*> profiles = Profiles(CurrentDesign());
  ASSERT_EQ(profiles.size(), 2u);
  const double pi = 3.141592654;
  EXPECT_NEAR(GetProfileArea(profiles[0]), 200.0 * 150.0 - 100.0 + 25.0 * pi, 1e-6);
  EXPECT_EQ(profiles[0]->hidden, 0u);  // hidden by PLOT OFF, shown by PLOT PF1
  EXPECT_NEAR(std::fabs(GetProfileArea(profiles[1])), pi * 400.0, 1e-3);
  EXPECT_EQ(CurrentDesign().proposedName, "PLATE");
  EXPECT_EQ(CurrentCommand(), 0);
}

// Typed as a person fills the template: a value, Tab to the next field,
// and Enter after the last one. Tab walks the fields before OK and Cancel.
TEST_F(MacroCommandTest, TabMovesThroughTheTemplateFieldsInOrderThenToOkAndCancel) {
  ScriptFileDialog(true, "c:\\macro\\plate.gtl", 1);
  std::vector<int> tabOrder;
  std::string unfit;
  ScriptDialog("MACROTEMPLATE", [&](HWND dialog) {
    // The rows made for the fields show their labels whole.
    for (const UnfitText& text : TextsThatDoNotFit(dialog)) unfit += text.Describe() + "\n";
    // Each key is taken before the next is typed.
    auto press = [](unsigned key) {
      SendKeyInput(key);
      PumpMessages();
    };
    auto type = [](const char* text) {
      SendCharInput(text);
      PumpMessages();
    };
    tabOrder.push_back(GetDlgCtrlID(GetFocus()));
    for (int i = 0; i < 5; ++i) {
      press(VK_TAB);
      tabOrder.push_back(GetDlgCtrlID(GetFocus()));
    }
    // Round again in the first field: the keys of a person.
    type("400");
    press(VK_TAB);
    type("150");
    press(VK_TAB);
    type("26");
    press(VK_RETURN);
  });
  CtrlR();
  EXPECT_EQ(UnusedScriptEntries(), 0);
  EXPECT_EQ(tabOrder, (std::vector<int>{184, 185, 186, IDOK, IDCANCEL, 184}));
  EXPECT_EQ(unfit, "");
  const std::vector<const Element*> profiles = Profiles(CurrentDesign());
  ASSERT_EQ(profiles.size(), 2u);
  const double pi = 3.141592654;
  EXPECT_NEAR(GetProfileArea(profiles[0]), 400.0 * 150.0 - 100.0 + 25.0 * pi, 1e-6);
  EXPECT_NEAR(std::fabs(GetProfileArea(profiles[1])), pi * 26.0 * 26.0, 1e-3);
}

TEST_F(MacroCommandTest, CancelInTheTemplateRunsNothing) {
  ScriptFileDialog(true, "c:\\macro\\plate.gtl", 1);
  ScriptDialog("MACROTEMPLATE", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
  CtrlR();
  EXPECT_EQ(UnusedScriptEntries(), 0);
  EXPECT_EQ(CurrentDesign().first, nullptr);
}

TEST_F(MacroCommandTest, AFailingMacroIsReportedWithItsLineAndKeepsWhatItMade) {
  ScriptFileDialog(true, "c:\\macro\\broken.gtl", 1);
  ScriptMessageBoxAnswer(IDOK);
  const std::size_t before = ShownMessageBoxes().size();
  Command(900);
  ASSERT_EQ(ShownMessageBoxes().size(), before + 1);
  const ShownMessageBox box = ShownMessageBoxes().back();
  EXPECT_EQ(box.caption, "GTL Error");
  EXPECT_EQ(box.text, "Syntax error in line 4 of macro");
  EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(CountKind(CurrentDesign(), kPointKind), 1);
}

TEST_F(MacroCommandTest, TheTemplateGrowsARowPerFieldAndKeepsAnEmptyFieldOpen) {
  ScriptFileDialog(true, "c:\\macro\\fields.gtl", 1);
  bool stayed = false;
  bool focused = false;
  ScriptDialog("MACROTEMPLATE", [&](HWND dialog) {
    // Three characters go before each label: "#1Depth" loses its D.
    EXPECT_EQ(GetDlgItemTextBytes(dialog, 301), "epth:");
    EXPECT_EQ(GetDlgItemTextBytes(dialog, 302), "Width:");
    EXPECT_EQ(GetDlgItemTextBytes(dialog, 303), "Hole:");
    // Each row lies one edit height and 4 pixels below the one before, at
    // the first row's left edges and sizes; the buttons moved down with them.
    RECT label0{}, label2{}, edit0{}, edit2{}, ok{};
    GetWindowRect(GetDlgItem(dialog, 301), &label0);
    GetWindowRect(GetDlgItem(dialog, 303), &label2);
    GetWindowRect(GetDlgItem(dialog, 184), &edit0);
    GetWindowRect(GetDlgItem(dialog, 186), &edit2);
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    const int step = (edit0.bottom - edit0.top) + 4;
    EXPECT_EQ(edit2.top - edit0.top, 2 * step);
    EXPECT_EQ(edit2.left, edit0.left);
    EXPECT_EQ(edit2.right - edit2.left, edit0.right - edit0.left);
    EXPECT_EQ(label2.top - label0.top, 2 * step);
    EXPECT_EQ(label2.left, label0.left);
    EXPECT_GT(ok.top, edit2.bottom);
    EXPECT_EQ(GetClassName(GetDlgItem(dialog, 186)), "Orvane_CalcEdit");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 184));
    // OK with the second field empty: the dialog stays, the focus there.
    SetDialogItemText(dialog, 184, "3");
    SetDialogItemText(dialog, 186, "2");
    PressDialogButton(dialog, IDOK);
    stayed = IsWindow(dialog) && IsWindowVisible(dialog);
    focused = GetFocus() == GetDlgItem(dialog, 185);
    SetDialogItemText(dialog, 185, "(1+3)/2");
    PressDialogButton(dialog, IDOK);
  });
  CtrlR();
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(focused);
  ASSERT_EQ(CountKind(CurrentDesign(), kCircleKind), 1);
  const Element* circle = CurrentDesign().first;
  EXPECT_DOUBLE_EQ(circle->circle.centre.x, 3.0);
  EXPECT_DOUBLE_EQ(circle->circle.centre.y, 2.0);
  EXPECT_DOUBLE_EQ(circle->circle.radius, 2.0);
}

}  // namespace
}  // namespace korv::testing
