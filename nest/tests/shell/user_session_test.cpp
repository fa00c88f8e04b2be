// A user's session through the nesting program's own windows: a new nest
// named and sized (a plate of 0 refused first), the demo flange added
// twice and dropped where the mouse lets go, Ctrl+S, a part dragged by the
// mouse on the platform clock, Alt+F4 with its save question; then the
// program started again on the nest's path shows the same parts, read from
// the nest file the first run wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

#include "common/files/part_files.h"
#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/settings/settings.h"
#include "common/view/view_mapping.h"
#include "nest/edit/add_component.h"
#include "nest/model/nest_model.h"
#include "nest/tests/shell/nest_fixture.h"
#include "platform/clock/clock.h"
#include "platform/text/c_locale.h"

namespace korv::testing {
namespace {

int CountKind(const DesignDatabase& document, int kind) {
  int n = 0;
  for (Element* e = document.first; e != nullptr; e = e->next) n += e->kind == kind;
  return n;
}

class UserSessionTest : public NestProgramTest {
 protected:
  std::filesystem::path NestFile() const { return install_.prodFolder("job1") / "nest" / "PLATE1.NST"; }
  std::string Saved() const {
    return std::filesystem::exists(NestFile()) ? ReadFileBytes(NestFile()) : std::string();
  }
  void Down(POINT p, unsigned keys = 0) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON | keys);
    Pump();
  }
  void Up(POINT p, unsigned keys = 0) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, p.x, p.y, keys);
    Pump();
  }
  void Move(POINT p) {
    SendMouseInput(shell_.mainWindow, WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
    Pump();
  }
  void Key(unsigned virtualKey, unsigned modifiers = 0) {
    SetFocus(shell_.mainWindow);
    SendKeyInput(virtualKey, modifiers);
    Pump();
  }
  POINT At(double x, double y) {
    const PixelPoint p = WorldToScreen(Point{x, y});
    return POINT{p.x, p.y};
  }
  Point World(POINT p) { return ScreenToWorld(PixelPoint{p.x, p.y}); }
  void AddBracketAt(double x, double y) {
    ScriptDialog("COMPONEN", [](HWND dialog) {
      SetDialogItemText(dialog, 140, "flange");
      PressDialogButton(dialog, IDOK);
    });
    Key(VK_INSERT);
    ASSERT_EQ(CurrentNestCommand(), 450) << StatusState().errorText;
    Move(At(x, y));
    Down(At(x, y));
    Up(At(x, y));
    EXPECT_EQ(CurrentNestCommand(), 0);
  }
};

TEST_F(UserSessionTest, NestsTheBracketTwiceSavesAndFindsItAgain) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Title(), "Nest - <UNTITLED> ");

  // New Nest: the name first, then the plate; a plate of 0 keeps the dialog
  // open with the focus on Y.
  ScriptDialog("SAVEAS", [](HWND dialog) {
    SetDialogItemText(dialog, 140, "plate1.nst");
    PressDialogButton(dialog, IDOK);
  });
  bool refusedOnY = false;
  ScriptDialog("NEWNEST", [&](HWND dialog) {
    SetDialogItemText(dialog, 157, "3000");
    SetDialogItemText(dialog, 158, "0");
    PressDialogButton(dialog, IDOK);
    refusedOnY = IsWindow(dialog) && GetFocus() == GetDlgItem(dialog, 158);
    SetDialogItemText(dialog, 158, "1500");
    PressDialogButton(dialog, IDOK);
  });
  Key('N', MK_CONTROL);
  EXPECT_TRUE(refusedOnY);
  ASSERT_NE(OpenNestHeader(), nullptr);
  const std::string fresh = Saved();
  EXPECT_EQ(fresh.size(), 203u + 2 * 29) << "written at once: header, dimension settings and options";
  const std::string saved = "Nest - c:job1\\plate1.nst  - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY";
  EXPECT_EQ(Title(), saved);

  // The flange twice: one definition, two parts where the mouse let go.
  AddBracketAt(1000, 500);
  AddBracketAt(2000, 900);
  Element* header = OpenNestHeader();
  std::vector<Element*> parts = Placed(header);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(CountKind(CurrentDocument(), kComponentKind), 1);
  EXPECT_EQ(parts[0]->nestElem.definition, parts[1]->nestElem.definition);
  const Point first = World(At(1000, 500));
  EXPECT_NEAR(parts[0]->nestElem.position.x, first.x, 1e-6);
  EXPECT_NEAR(parts[0]->nestElem.position.y, first.y, 1e-6);
  EXPECT_EQ(Title(), "Nest - c:job1\\plate1.nst* - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY");

  Key('S', MK_CONTROL);
  const std::string withTwo = Saved();
  EXPECT_EQ(withTwo.size(), fresh.size() + 3 * 29) << "two placements and the move between them";
  EXPECT_EQ(Title(), saved);

  // Held past the drag delay and moved, the second part follows the mouse.
  ProgramConfiguration().user.DelayForMove = 200;
  std::optional<TestClock> clock(std::in_place);
  const Point before = parts[1]->nestElem.position;
  // Parts are picked by their outlines: the flange's lower edge.
  const POINT grab = At(before.x + 100, before.y);
  const POINT drop = At(before.x + 100, before.y - 300);
  Down(grab);
  clock->Advance(350);
  Move(drop);
  EXPECT_EQ(CurrentNestCommand(), 450);
  Up(drop);
  clock.reset();
  EXPECT_NEAR(parts[1]->nestElem.position.y - before.y, World(drop).y - World(grab).y, 1e-6);
  EXPECT_EQ(CurrentDocument().modified, 1);

  // Alt+F4 asks before the changes go; Yes saves them.
  ScriptMessageBoxAnswer(IDYES);
  Key(VK_F4, kAltModifier);
  EXPECT_FALSE(IsWindow(shell_.mainWindow));
  const auto boxes = ShownMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "Save Modified Data?");
  EXPECT_EQ(boxes.back().caption, "Nest");
  EXPECT_NE(Saved(), withTwo);
  const Point kept = parts[1]->nestElem.position;
  Stop();
  EndUiScript();

  // Again, with the nest on the command line.
  ASSERT_TRUE(Start("c:\\nest\\user\\prod\\job1\\nest\\plate1.nst"));
  ASSERT_NE(OpenNestHeader(), nullptr);
  parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->nestElem.definition->name, "flange.cmp");
  EXPECT_EQ(parts[0]->nestElem.definition, parts[1]->nestElem.definition);
  // Positions are kept as 4-byte reals.
  EXPECT_NEAR(parts[0]->nestElem.position.x, first.x, 1e-3);
  EXPECT_NEAR(parts[1]->nestElem.position.y, kept.y, 1e-3);
  EXPECT_EQ(Title(), saved);
}

// The Nest menu's Exit asks before a modified nest goes: Cancel keeps the
// program running with its changes, No ends it leaving the file as saved.
TEST_F(UserSessionTest, ExitAsksBeforeTheChangesGo) {
  ASSERT_TRUE(Start());
  ScriptNewNest();
  Key('N', MK_CONTROL);
  const std::string saved = Saved();
  ASSERT_FALSE(saved.empty());
  AddBracketAt(1000, 500);
  ASSERT_EQ(CurrentDocument().modified, 1);

  ScriptMessageBoxAnswer(IDCANCEL);
  Command(1300);
  ASSERT_TRUE(IsWindow(shell_.mainWindow));
  EXPECT_EQ(CurrentDocument().modified, 1);
  EXPECT_EQ(Placed(OpenNestHeader()).size(), 1u);

  ScriptMessageBoxAnswer(IDNO);
  Command(1300);
  EXPECT_FALSE(IsWindow(shell_.mainWindow));
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, "Save Modified Data?");
    EXPECT_EQ(box.caption, "Nest");
  }
  EXPECT_EQ(Saved(), saved);
}

}  // namespace
}  // namespace korv::testing
