// Placing and editing through the nesting program's own windows: a new
// nest with the demo flange placed from the component manager, the
// clearance check run from the Cutting menu with its report.
#include <gtest/gtest.h>

#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/view/view_mapping.h"
#include "nest/model/nest_model.h"
#include "nest/tests/shell/nest_fixture.h"
#include "resources/kelvane/command_ids.h"

namespace korv::testing {
namespace {

std::vector<Element*> Placed(const Element* header) {
  std::vector<Element*> parts;
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind) parts.push_back(e);
  }
  return parts;
}

class EditSessionTest : public NestProgramTest {
 public:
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
  void NewNest() {
    ScriptDialog("SAVEAS", [](HWND dialog) {
      SetDialogItemText(dialog, 140, "plate1.nst");
      PressDialogButton(dialog, IDOK);
    });
    ScriptDialog("NEWNEST", [](HWND dialog) {
      SetDialogItemText(dialog, 157, "3000");
      SetDialogItemText(dialog, 158, "1500");
      PressDialogButton(dialog, IDOK);
    });
    Key('N', MK_CONTROL);
    ASSERT_NE(OpenNestHeader(), nullptr);
  }
  void AddFlangeAt(double x, double y) {
    ScriptDialog("COMPONEN", [](HWND dialog) {
      SetDialogItemText(dialog, 140, "flange");
      PressDialogButton(dialog, IDOK);
    });
    Key(VK_INSERT);
    ASSERT_EQ(CurrentNestCommand(), kCommandDrag) << StatusState().errorText;
    Move(At(x, y));
    Down(At(x, y));
    Up(At(x, y));
    EXPECT_EQ(CurrentNestCommand(), 0);
  }
  std::string LastBox() {
    const auto boxes = ShownMessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().caption + "|" + boxes.back().text;
  }
};

TEST_F(EditSessionTest, ClearanceCheckFromTheMenuReportsAndFlags) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(1000, 500);
  AddFlangeAt(2000, 900);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 2u);

  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandClearanceCheck);
  EXPECT_EQ(LastBox(), "Clearance Check| 0 object(s) failed the clearance check. ");

  // The second part pushed up against the first.
  const NestElemData& first = parts[0]->nestElem;
  const double width = first.upperRightOffset.x - first.lowerLeftOffset.x;
  parts[1]->nestElem.position = {first.position.x + width + 3, first.position.y};
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandClearanceCheck);
  EXPECT_EQ(LastBox(), "Clearance Check| 2 object(s) failed the clearance check. ");
  EXPECT_EQ(parts[0]->nestElem.tooClose, 1);
  EXPECT_EQ(parts[1]->nestElem.tooClose, 1);
}

}  // namespace
}  // namespace korv::testing
