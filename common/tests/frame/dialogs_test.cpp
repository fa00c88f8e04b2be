/*
 * Runs the list and query dialogs with a script in place of the user. ScriptDialog is given a
 * template name and a callback before the call that opens the dialog; the callback reads or works
 * the controls and closes the dialog, which lets the modal call return. What the callback saw is
 * kept in locals and checked afterwards. List dialogs hand their choice back through
 * SharedSelectionText, while entity queries leave theirs in the design's active set.
 */
#include "common/component/component.h"
#include "common/frame/window/list_dialogs.h"
#include "common/frame/window/query_dialogs.h"
#include "common/geom/circle_construct.h"
#include "common/model/active_set.h"
#include "common/profile/profile.h"
#include "common/tests/frame/window_fixture.h"

namespace korv::testing {
namespace {

using ListDialogTest = FrameWindowTest;
using QueryDialogTest = FrameWindowTest;

// Reads the list box rows in display order. LB_GETTEXT is given no buffer size, so a row must fit
// in 256 bytes with its terminating null. If the count fails it is negative and the result is
// empty.
std::vector<std::string> ListLines(HWND dialog) {
  HWND list = GetDlgItem(dialog, kItemListBox);
  std::vector<std::string> lines;
  LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buffer[256] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    lines.push_back(buffer);
  }
  return lines;
}

TEST_F(ListDialogTest, ComponentsAreListedSortedAndOkFollowsTheSelection) {
  // Created out of order, so the sorted rows cannot come from the order of creation. The group
  // below must stay out of the component list.
  for (const char* name : {"C", "A", "B"}) CreateComponent(design, "C", "PROD", name, "", 0);
  Element* group = AppendElement(design, kGroupKind);
  group->name = "G1";
  group->directory = "GRP";
  std::vector<std::string> lines;
  bool okAtOpen = true;
  bool okAfterSelect = false;
  ScriptDialog("SHOWCMP", [&](HWND dialog) {
    lines = ListLines(dialog);
    okAtOpen = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    SendDlgItemMessage(dialog, kItemListBox, LB_SETCURSEL, 1, 0);
    // LB_SETCURSEL does not notify the parent, so the script sends the LBN_SELCHANGE that a real
    // click would cause. Without it the dialog would not learn of the selection and could not
    // enable OK.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kItemListBox, LBN_SELCHANGE),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, kItemListBox)));
    okAfterSelect = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(RunComponentList(main, design), 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"A\tPROD", "B\tPROD", "C\tPROD"}));
  EXPECT_FALSE(okAtOpen);
  EXPECT_TRUE(okAfterSelect);
  EXPECT_EQ(SharedSelectionText(), "B\tPROD");

  std::string caption;
  // Groups use the same template as components; the caption and the rows tell them apart.
  ScriptDialog("SHOWCMP", [&](HWND dialog) {
    caption = GetWindowTextBytes(dialog);
    lines = ListLines(dialog);
    SendDlgItemMessage(dialog, kItemListBox, LB_SETCURSEL, 0, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kItemListBox, LBN_DBLCLK),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, kItemListBox)));
  });
  EXPECT_EQ(RunGroupList(main, design), 1) << "a double click acts as OK";
  EXPECT_EQ(caption, "Group List");
  EXPECT_EQ(lines, (std::vector<std::string>{"G1\tGRP"}));
  EXPECT_EQ(SharedSelectionText(), "G1\tGRP");
}

TEST_F(ListDialogTest, AnEmptyListClosesOnlyWithCancel) {
  // Preset so that a cancelled dialog that wrote to the shared text would be noticed.
  SharedSelectionText() = "kept";
  bool stillOpen = false;
  ScriptDialog("SHOWCMP", [&](HWND dialog) {
    EXPECT_TRUE(ListLines(dialog).empty());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kItemListBox, LBN_DBLCLK),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, kItemListBox)));
    // Sent straight to the dialog, this command gets past the disabled OK button, so the dialog
    // itself has to refuse it while nothing is selected.
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    stillOpen = IsWindow(dialog);
    SendMessage(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(RunComponentList(main, design), 0);
  EXPECT_TRUE(stillOpen) << "a double click on no line does nothing";
  EXPECT_EQ(SharedSelectionText(), "kept");
}

// The query takes two calls: step 0 stores the first point, starts the rubber band and returns 1
// to go on; step 1 takes the second point, shows the dialog and returns 0. From (0, 0) to (3, 4)
// the distance is 5 and the angle atan(4 / 3) = 53.130 degrees.
TEST_F(QueryDialogTest, PointToPointShowsTheMeasures) {
  std::map<int, std::string> texts;
  ScriptDialog("QUERYPP", [&](HWND dialog) {
    for (int id = 1201; id <= 1206; ++id) texts[id] = GetDlgItemTextBytes(dialog, id);
    SendKeyInput(VK_ESCAPE);
  });
  EXPECT_EQ(QueryPointToPoint(0, nullptr, design, {10, 10}, {0, 0}), 1);
  EXPECT_EQ(Feedback().kind, kFeedbackLine) << "the line rubber band follows";
  EXPECT_EQ(QueryPointToPoint(1, nullptr, design, {20, 20}, {3, 4}), 0);
  EXPECT_EQ(Feedback().kind, 0);
  EXPECT_EQ(texts[1201], "(0.000, 0.000)");
  EXPECT_EQ(texts[1202], "(3.000, 4.000)");
  EXPECT_EQ(texts[1205], "5.000 mm");
  EXPECT_EQ(texts[1206], "53.130 \xB0");
}

TEST_F(QueryDialogTest, EntityQueriesSelectAndShowTheElement) {
  Element* circle = CreateCircle(design, {100, 100}, 10);
  std::string area;
  ScriptDialog("CIRCLE", [&](HWND dialog) {
    area = GetDlgItemTextBytes(dialog, 1204);
    SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  // The point is about 0.002 off the circle of radius 10, near enough to pick it. The area shown
  // is pi * 10 * 10 = 314.159.
  EXPECT_EQ(QueryEntity(0, nullptr, design, {}, {110, 100.2}), 0);
  EXPECT_EQ(area, "314.159 mm\xB2");
  EXPECT_EQ(GetActiveCount(design), 1);
  EXPECT_EQ(GetFirstActive(design, 0), circle);

  Element* text = AppendElement(design, kTextKind);
  // The corners are offsets from the position, so the text covers x 200 to 220 and y 200 to 210,
  // and the pick at (210, 205) falls inside.
  text->textData.position = {200, 210};
  text->textData.bottomLeft = {0, -10};
  text->textData.bottomRight = {20, -10};
  text->textData.topRight = {20, 0};
  EXPECT_EQ(QueryEntity(0, nullptr, design, {}, {210, 205}), 0) << "a text is selected, no dialog";
  EXPECT_EQ(GetFirstActive(design, 0), text);
  // Still one: picking the text replaced the circle in the active set. The miss that follows
  // leaves the text selected.
  EXPECT_EQ(GetActiveCount(design), 1);
  EXPECT_EQ(QueryEntity(0, nullptr, design, {}, {500, 500}), 0) << "nothing under the point";
  EXPECT_EQ(GetFirstActive(design, 0), text);
}

TEST_F(QueryDialogTest, ComponentRowsFollowTheLoadedModules) {
  Element* component = CreateComponent(design, "C", "PROD", "PART", "", 0);
  Element* profile = CreateProfile(design);
  profile->profile.area = 50;
  profile->profile.perimeter = 30;
  CreateComponentElement(design, component, profile, kRoleClosedMajor, nullptr, nullptr);
  struct Case {
    bool drilling;
    bool visible;
  };
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    UiResources().plugins[kModuleDrillExtensions].available = c.drilling;
    // Both flags start at the opposite of what is expected, so a script that never ran would fail
    // the test.
    bool holesShown = !c.visible;
    bool lineMarkShown = true;
    ScriptDialog("QCOMP1", [&](HWND dialog) {
      holesShown = IsWindowVisible(GetDlgItem(dialog, 1261));
      lineMarkShown = IsWindowVisible(GetDlgItem(dialog, 1217));
      SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    DialogBoxFromLibrary("QCOMP1", main, QueryDialogProc, reinterpret_cast<LPARAM>(component));
    EXPECT_EQ(holesShown, c.visible) << c.drilling;
    EXPECT_FALSE(lineMarkShown);
    // The test sets these measures only on the profile; the component must hold them by the time
    // the dialog has closed.
    EXPECT_DOUBLE_EQ(component->cmp.area, 50);
    EXPECT_DOUBLE_EQ(component->cmp.perimeter, 30);
  }
}

}  // namespace
}  // namespace korv::testing
