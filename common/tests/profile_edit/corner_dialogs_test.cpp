/*
 * Drives the fillet and chamfer corner dialogs through window messages and checks what they show,
 * return and remember. A test registers a script for a template name with ScriptDialog; Run or
 * FilletCommand then opens the dialog and the script works its controls until it ends. The outcome
 * is read in two places: the CornerDialogResult handed back, and the shared CornerCommandState
 * that carries choices over to later dialogs. Because that state outlives a dialog, it is reset
 * before each test and before each table row.
 */
#include "common/profile_edit/corner_dialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/model/active_set.h"
#include "common/tests/profile/profile_fixtures.h"
#include "common/tests/ui/ui_fixture.h"
#include "platform/win/picture_button.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "common/resource_ids/dialog_ids.h"

namespace korv {
namespace {

namespace ids = kelvane::ids;
using Kind = LibraryCornerDialog::Kind;

class CornerDialogsTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    testing::UiFixture::SetUp();
    UiResources().host = UiHost::Design;
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    GetCornerCommandState() = CornerCommandState{};
  }
  static void Click(HWND dialog, int id) {
    // SendMessage returns once the button has handled the click and notified the dialog; the pump
    // then delivers whatever was posted meanwhile, so the caller can read the new state at once.
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    PumpMessages();
  }
  // A click on a picture button, as the mouse makes it.
  static void ClickPicture(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    // Down and up land on the same point, (5, 5), inside the 30 by 30 button, so the pair counts
    // as one click. The up carries no MK_LBUTTON since the button is released by then.
    SendMouseInput(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    SendMouseInput(button, WM_LBUTTONUP, 5, 5, 0);
    PumpMessages();
  }
  static std::vector<int> States(HWND dialog, int first, int count) {
    std::vector<int> states;
    // Relies on the shape buttons having consecutive control ids from first on. The tests expect 0
    // for a shape that is up, 1 for the chosen one and 2 for one that is unavailable.
    for (int i = 0; i < count; ++i) states.push_back(GetButtonState(GetDlgItem(dialog, first + i)));
    return states;
  }
  static RECT ClientRectOf(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // Only the top-left corner is converted from screen to dialog coordinates; width and height
    // are the same in both, so they are added back on.
    POINT tl{r.left, r.top};
    ScreenToClient(dialog, &tl);
    return {tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)};
  }
};

TEST_F(CornerDialogsTest, NewCornerShowsTheShapesInARowAboveRemove) {
  struct Case {
    Kind kind;
    const char* templateName;
    const char* caption;
    int firstButton;
    int count;
    // Distance from the left edge of Remove to the first shape button; spacing is the step to the
    // next. With 12 and 50, FILLET's three buttons start at 12, 62 and 112; with 25 and 65,
    // CHAMFER's two start at 25 and 90.
    int offset;
    int spacing;
    int pick;  // the shape clicked
  };
  const Case cases[] = {
      {Kind::Fillet, "FILLET", "Fillet Radius", kFilletShapeButton, 3, 12, 50, kShapeArcedOvercut},
      {Kind::Chamfer, "CHAMFER", "Chamfer Length", kChamferShapeButton, 2, 25, 65, kShapeTriangularOvercut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateName);
    GetCornerCommandState() = CornerCommandState{};
    // Filled by the script while Run is executing and compared after it returns, so they have to
    // live outside the lambda.
    std::vector<int> before, after;
    ScriptDialog(c.templateName, [&](HWND d) {
      EXPECT_EQ(GetWindowTextBytes(d), c.caption);
      EXPECT_EQ(GetDlgItemTextBytes(d, ids::kCornerSize), "7.5");
      EXPECT_EQ(GetFocus(), GetDlgItem(d, ids::kCornerSize));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, ids::kCornerRemove)));
      EXPECT_EQ(IsDlgButtonChecked(d, kThisCornerOnly), static_cast<UINT>(BST_CHECKED));
      // FILLET's unused corner-relief check stays hidden; CHAMFER has none.
      HWND relief = GetDlgItem(d, ids::kCornerReliefCheck);
      EXPECT_EQ(relief != nullptr, c.kind == Kind::Fillet);
      if (relief != nullptr) {
        EXPECT_FALSE(IsWindowVisible(relief));
      }
      RECT remove = ClientRectOf(d, ids::kCornerRemove);
      for (int i = 0; i < c.count; ++i) {
        EXPECT_NE(GetDlgItem(d, c.firstButton + i), nullptr);
        RECT b = ClientRectOf(d, c.firstButton + i);
        EXPECT_EQ(b.left, remove.left + c.offset + i * c.spacing) << i;
        // With a height of 30, a top edge 52 above Remove leaves a gap of 22 between the row and
        // that button.
        EXPECT_EQ(b.top, remove.top - 52) << i;
        EXPECT_EQ(b.right - b.left, 30);
        EXPECT_EQ(b.bottom - b.top, 30);
      }
      before = States(d, c.firstButton, c.count);
      // The shape constant doubles as the button's offset from firstButton, which is why r.shape
      // can be compared with c.pick below.
      ClickPicture(d, c.firstButton + c.pick);
      after = States(d, c.firstButton, c.count);
      Click(d, kAllUnbrokenCorners);
      SetDlgItemText(d, ids::kCornerSize, "5");
      Click(d, IDOK);
    });
    LibraryCornerDialog dialog(nullptr, c.kind);
    // The request holds existing corner, size and shape. 7.5 is what the size field must show at
    // first; the 5.0 checked below can only come from the text set by the script.
    CornerDialogResult r = dialog.Run({false, 7.5, 0});
    std::vector<int> chosenFirst(c.count, 0), chosenPick(c.count, 0);
    chosenFirst[0] = 1;
    chosenPick[c.pick] = 1;
    EXPECT_EQ(before, chosenFirst);
    EXPECT_EQ(after, chosenPick);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.size, 5.0);
    EXPECT_EQ(r.shape, c.pick);
    EXPECT_EQ(r.application, kAllUnbrokenCorners);
    const CornerCommandState& s = GetCornerCommandState();
    EXPECT_EQ(s.application, kAllUnbrokenCorners);
    // Each kind remembers its own size and shape, while the application choice is one field for
    // both.
    EXPECT_EQ(c.kind == Kind::Fillet ? s.lastFilletRadius : s.lastChamferLength, 5.0);
    EXPECT_EQ(c.kind == Kind::Fillet ? s.filletShape : s.chamferShape, c.pick);
  }
}

// Separates what the dialog returns from what it remembers. In these rows the application choice
// is stored only when the result is not 0, and the radius only when OK read a size: Remove leaves
// 10.0 although the field held 3. All scripts but close click All corners first, so finding
// kThisCornerOnly afterwards shows that the click was dropped.
TEST_F(CornerDialogsTest, EndingsAndWhatEachStores) {
  struct Case {
    const char* name;
    bool existing;
    std::function<void(HWND)> end;
    int result;
    double lastRadius;  // after the dialog
    int application;    // stored choice after the dialog
  };
  auto okWith = [](const char* text) {
    // Captures the pointer by value because the returned lambda outlives this call; the literals
    // it points to last for the whole run.
    return [text](HWND d) {
      SetDlgItemText(d, ids::kCornerSize, text);
      Click(d, kAllCorners);
      Click(d, IDOK);
    };
  };
  auto remove = [](HWND d) {
    Click(d, kAllCorners);
    Click(d, ids::kCornerRemove);
  };
  auto cancel = [](HWND d) {
    Click(d, kAllCorners);
    Click(d, IDCANCEL);
  };
  auto close = [](HWND d) { SendMessage(d, WM_CLOSE, 0, 0); };
  const Case cases[] = {
      {"ok", false, okWith("12.5"), 1, 12.5, kAllCorners},
      {"empty size acts as cancel", false, okWith(""), 0, 10.0, kThisCornerOnly},
      {"size below the tolerance removes", true, okWith("0.0004"), -1, 0.0004, kAllCorners},
      {"remove", true, remove, -1, 10.0, kAllCorners},
      {"cancel", true, cancel, 0, 10.0, kThisCornerOnly},
      {"close", false, close, 0, 10.0, kThisCornerOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetCornerCommandState() = CornerCommandState{};
    std::vector<int> states, clicked;
    bool removeEnabled = false;
    ScriptDialog("FILLET", [&](HWND d) {
      removeEnabled = IsWindowEnabled(GetDlgItem(d, ids::kCornerRemove));
      states = States(d, kFilletShapeButton, 3);
      // For a new corner this moves the choice from the second button to the first, {0, 1, 0} to
      // {1, 0, 0}. For an existing corner it must have no effect.
      ClickPicture(d, kFilletShapeButton);
      clicked = States(d, kFilletShapeButton, 3);
      c.end(d);
    });
    LibraryCornerDialog dialog(nullptr, Kind::Fillet);
    CornerDialogResult r = dialog.Run({c.existing, 3.0, kShapeCornerRelief});
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(removeEnabled, c.existing);
    const CornerCommandState& s = GetCornerCommandState();
    EXPECT_EQ(s.lastFilletRadius, c.lastRadius);
    EXPECT_EQ(s.application, c.application);
    if (c.existing) {
      // Unavailable shapes with the corner's own one down; clicks change nothing.
      EXPECT_EQ(states, (std::vector<int>{2, 1, 2}));
      EXPECT_EQ(clicked, states);
      EXPECT_EQ(r.shape, kShapeCornerRelief);
      // The remembered shape must not pick up the existing corner's kShapeCornerRelief, not even
      // in the row that ends with OK.
      EXPECT_EQ(s.filletShape, kShapeFillet);
    } else {
      EXPECT_EQ(states, (std::vector<int>{0, 1, 0}));
      EXPECT_EQ(clicked, (std::vector<int>{1, 0, 0}));
    }
  }
}

TEST_F(CornerDialogsTest, FilletCommandRunsTheDialogAndInsertsTheArc) {
  testing::ProfileDoc doc;
  Element* p = doc.Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // FilletCommand refuses a profile outside the active set, so this has to come before the
  // command.
  AddToActiveSet(nullptr, doc.design, p, false);
  std::string shown;
  ScriptDialog("FILLET", [&](HWND d) {
    shown = GetDlgItemTextBytes(d, ids::kCornerSize);
    SetDlgItemText(d, ids::kCornerSize, "10");
    Click(d, IDOK);
  });
  LibraryCornerDialog dialog(nullptr, Kind::Fillet);
  ASSERT_EQ(FilletCommand(nullptr, doc.design, {100, 0}, 1.0, dialog), 1);
  EXPECT_EQ(shown, "10") << "the last radius, 10 at the start of the run";
  ASSERT_EQ(p->profile.count, 5);
  EXPECT_EQ(p->profile.first->next->kind, kFilletElemKind);
  EXPECT_NEAR(p->profile.first->pfElem.destination.x, 90.0, 1e-9);

  // Picking the fillet again shows its radius; Remove gives the corner back.
  ScriptDialog("FILLET", [&](HWND d) {
    shown = GetDlgItemTextBytes(d, ids::kCornerSize);
    Click(d, ids::kCornerRemove);
  });
  // The pick is the middle of the arc: centre (90, 10), radius 10, 45 degrees down to the right,
  // about (97.07, 2.93). The old corner (100, 0) lies about 4.14 from the arc, outside the pick
  // tolerance of 1.
  ASSERT_EQ(FilletCommand(nullptr, doc.design, {90 + 10 * 0.7071067811865476, 10 - 10 * 0.7071067811865476}, 1.0,
                          dialog),
            1);
  EXPECT_EQ(shown, "10");
  EXPECT_EQ(p->profile.count, 4);
}

}  // namespace
}  // namespace korv
