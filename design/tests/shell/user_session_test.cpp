// A newcomer's first session, through the program's own windows: lines
// clicked round a rectangle, a hole, a window selection, automatic
// profiling, a new component with its major and minor profiles, Ctrl+S and
// Alt+F4; then the program started again on the saved design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/component/lead_settings.h"
#include "common/files/component_file.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/profile/profile_messages.h"
#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/dialog_ids.h"
#include "common/view/view_mapping.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/win/menu.h"
#include "platform/win/win_types.h"

namespace korv::testing {
namespace {

class UserSessionTest : public DesignProgramTest {
 protected:
  void Click(POINT pixel, unsigned keys = 0) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONDOWN, pixel.x, pixel.y, MK_LBUTTON | keys);
    SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, pixel.x, pixel.y, keys);
    Pump();
  }
  void Drag(POINT from, POINT to) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
    SendMouseInput(shell_.mainWindow, WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
    SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, to.x, to.y, 0);
    Pump();
  }
  void Key(unsigned virtualKey, unsigned modifiers = 0) {
    SetFocus(shell_.mainWindow);
    SendKeyInput(virtualKey, modifiers);
    Pump();
  }
  POINT Pixel(double x, double y) {
    const PixelPoint p = WorldToScreen(Point{x, y});
    return POINT{p.x, p.y};
  }
  // In a new design, the rectangle with its hole drawn in Freehand snap,
  // all of it selected and made profiles by Profile/Automatic.
  void ProfileRectangleWithHole() {
    Command(650);
    Key('F');
    DrawRectangleWithHole();
    Drag(Pixel(-80, 60), Pixel(80, -60));
    ScriptMessageBoxAnswer(IDOK);  // the summary
    Command(7750);
  }
  // How many pixels of the main window, within the box of `from` and `to`
  // (the whole window when none is given), differ from what a repaint of
  // the window then draws.
  int PixelsUnlikeARepaint(std::optional<POINT> from = std::nullopt, std::optional<POINT> to = std::nullopt) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> shown = BackingPixels(shell_.mainWindow, &width, &height);
    InvalidateRect(shell_.mainWindow, nullptr, true);
    UpdateWindow(shell_.mainWindow);
    Pump();
    const std::vector<std::uint32_t> repainted = BackingPixels(shell_.mainWindow, &width, &height);
    if (shown.size() != repainted.size()) return width * height;
    const POINT low = from.value_or(POINT{0, 0});
    const POINT high = to.value_or(POINT{width - 1, height - 1});
    int differ = 0;
    for (int y = std::max(0, std::min(low.y, high.y)); y <= std::min(height - 1, std::max(low.y, high.y)); ++y) {
      for (int x = std::max(0, std::min(low.x, high.x)); x <= std::min(width - 1, std::max(low.x, high.x)); ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
        differ += shown[at] != repainted[at] ? 1 : 0;
      }
    }
    return differ;
  }
  // Line/Point - Point round a 100 x 60 rectangle (the fifth click lands on
  // the first pixel again, Escape ends the chain) and Arc/Centre - Radius:
  // a 20 mm hole in the middle.
  void DrawRectangleWithHole() {
    Command(5050);
    for (const POINT& p : Corners()) Click(p);
    Click(Corners()[0]);
    Key(VK_ESCAPE);
    Command(6050);
    ScriptDialog("RADIUS", [](HWND dialog) {
      SetDialogItemText(dialog, 105, "20");
      PressDialogButton(dialog, IDOK);
    });
    Click(Pixel(0, 0));
    Key(VK_ESCAPE);
  }
  std::vector<POINT> Corners() { return {Pixel(-50, -30), Pixel(50, -30), Pixel(50, 30), Pixel(-50, 30)}; }
  // Component/New on the profiles drawn: names the design `design` first,
  // then the component `component` in 10 mm mild steel, whose demo process
  // leads a 40 mm hole.
  void NewComponent(const char* design, const char* component) {
    ScriptDialog("SAVEAS", [design](HWND dialog) {
      SetDialogItemText(dialog, 140, design);
      PressDialogButton(dialog, IDOK);
    });
    ScriptDialog("COMPONEN", [component](HWND dialog) {
      SetDialogItemText(dialog, 140, component);
      SendDlgItemMessage(dialog, 188, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>("MS Mild steel, 10mm"));
      PressDialogButton(dialog, IDOK);
    });
    Command(8050);
  }
};

TEST_F(UserSessionTest, DrawsAPartMakesAComponentAndFindsItAgain) {
  ASSERT_TRUE(Start());
  Command(650);  // real size, the origin in the middle
  Key('F');      // Freehand: clicks are taken where they fall

  DrawRectangleWithHole();
  const std::vector<POINT> corners = Corners();
  ASSERT_EQ(CountKind(CurrentDesign(), kLineKind), 4)
      << "snap " << Snaps().snapMode << " command " << CurrentCommand() << " error " << StatusState().errorText;
  ASSERT_EQ(CountKind(CurrentDesign(), kCircleKind), 1);
  EXPECT_EQ(CurrentCommand(), 0);

  // A window round everything selects it.
  Drag(Pixel(-80, 60), Pixel(80, -60));
  EXPECT_EQ(GetActiveCount(CurrentDesign()), 5);

  // Profile/Automatic makes the outline and the hole.
  ScriptMessageBoxAnswer(IDOK);  // the summary
  Command(7750);
  EXPECT_EQ(CountKind(CurrentDesign(), kProfileKind), 2);

  // Component/New names the design first, then the component.
  NewComponent("part1", "bracket");
  ASSERT_EQ(CountKind(CurrentDesign(), kComponentKind), 1);
  EXPECT_EQ(CurrentCommand(), 8300);

  // Major profile: a pick on the outline; then the minor: a pick on the hole.
  Click(Pixel(0, -30));
  EXPECT_EQ(CurrentCommand(), 8350) << StatusState().errorText << " / " << StatusState().promptText
                                    << " snap " << Snaps().snapMode << " active " << GetActiveCount(CurrentDesign());
  Click(Pixel(20, 0));
  Element* made = GetFirstActive(CurrentDesign(), kComponentKind);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->cmp.count, 2) << StatusState().errorText;
  // The outline lies where the clicks fell, on whole pixels.
  const Point low = ScreenToWorld(PixelPoint{corners[0].x, corners[0].y});
  const Point high = ScreenToWorld(PixelPoint{corners[2].x, corners[2].y});
  const double area = std::fabs((high.x - low.x) * (high.y - low.y)) - M_PI * 20.0 * 20.0;
  EXPECT_NEAR(made->cmp.area, area, 0.01);
  const LeadInRecord majorLead = made->cmp.first->cmpElem.leadIn;
  Key(VK_ESCAPE);

  Key('S', MK_CONTROL);
  EXPECT_EQ(CurrentDesign().modified, 0);
  EXPECT_EQ(Title(), "Design - c:parts\\part1.des ");

  // Alt+F4 with nothing to save asks nothing and ends the loop.
  Key(VK_F4, kAltModifier);
  EXPECT_FALSE(IsWindow(shell_.mainWindow));
  Stop();
  EndUiScript();

  // Again, with the design on the command line.
  ASSERT_TRUE(Start("c:\\nest\\user\\design\\parts\\geometry\\part1.des"));
  ASSERT_EQ(CountKind(CurrentDesign(), kComponentKind), 1);
  Element* component = nullptr;
  for (Element* e = CurrentDesign().first; e != nullptr; e = e->next) {
    if (e->kind == kComponentKind) component = e;
  }
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->name, "bracket.cmp");
  EXPECT_NEAR(component->cmp.area, area, 0.01);
  ASSERT_NE(component->cmp.first, nullptr);
  const LeadInRecord readLead = component->cmp.first->cmpElem.leadIn;
  EXPECT_NEAR(readLead.pierce.x, majorLead.pierce.x, 1e-6);
  EXPECT_NEAR(readLead.pierce.y, majorLead.pierce.y, 1e-6);
  EXPECT_NEAR(readLead.length, majorLead.length, 1e-6);
}

// Each hole picked into a component shows at once as a repaint shows it:
// its outline with its lead-in and direction arrow, and what lies inside it
// (the active point's marker) left as it was.
TEST_F(UserSessionTest, AHolePickedIntoAComponentIsDrawnWithItsLeads) {
  ASSERT_TRUE(Start());
  ProfileRectangleWithHole();
  ASSERT_EQ(CountKind(CurrentDesign(), kProfileKind), 2);
  NewComponent("part2", "plate");
  Click(Pixel(0, -30));
  Click(Pixel(20, 0));
  Element* made = GetFirstActive(CurrentDesign(), kComponentKind);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->cmp.count, 2) << StatusState().errorText;
  ASSERT_GT(made->cmp.last->cmpElem.leadIn.length, 0.0);

  // Inside the hole, where its leads and arrow lie.
  EXPECT_EQ(PixelsUnlikeARepaint(Pixel(-18, -18), Pixel(18, 18)), 0)
      << "pixels in the hole drawn otherwise than a repaint draws them";
}

// The active point's marker moved off an outline that a later line
// crosses: the screen is then what a repaint draws, the line over the
// outline where they cross. Drawing the outline again whole round the old
// marker put it over the line.
TEST_F(UserSessionTest, MovingTheActivePointLeavesTheScreenAsARepaintDrawsIt) {
  ASSERT_TRUE(Start());
  ProfileRectangleWithHole();
  ASSERT_EQ(CountKind(CurrentDesign(), kProfileKind), 2);
  Click(Pixel(0, 50));  // nothing there: the selection is cleared
  ASSERT_EQ(GetActiveCount(CurrentDesign()), 0);
  // A line across the outline's bottom edge.
  Command(5050);
  Click(Pixel(20, -40));
  Click(Pixel(20, -20));
  Key(VK_ESCAPE);
  // The active point onto the bottom edge, then away from it.
  for (const POINT& p : {Pixel(-20, -30), Pixel(-60, 50)}) {
    Command(2500);
    Click(p);
  }

  EXPECT_EQ(PixelsUnlikeARepaint(), 0) << "pixels drawn otherwise than a repaint draws them";
}

// A hole refused for a lead-in that reaches across it says to shorten the
// lead-in in Options/Component. The component being built is then the one
// element selected, so the command is offered: its dialog takes a shorter
// lead-in, and the hole picked again is led with it.
TEST_F(UserSessionTest, TheRefusedLeadInNamesACommandOfferedThen) {
  ASSERT_TRUE(Start());
  ProfileRectangleWithHole();
  NewComponent("part4", "plate");
  Click(Pixel(0, -30));
  ASSERT_EQ(CurrentCommand(), 8350);
  GetLeadSettings().process.leadInLength = 38;  // 2 mm short of the 40 mm hole's far side
  Click(Pixel(20, 0));
  Element* component = GetFirstActive(CurrentDesign(), kComponentKind);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->cmp.count, 1) << "the hole was led";
  EXPECT_EQ(StatusState().errorId, kErrLeadInTooLong);
  EXPECT_NE(std::string(StatusState().errorText).find("in Options/Component"), std::string::npos)
      << StatusState().errorText;

  HMENU options = GetSubMenu(GetMenu(shell_.mainWindow), 9);
  SendMessage(shell_.mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(options), MAKELPARAM(9, 0));
  const unsigned state = GetMenuState(options, kCommandComponentOptions, MF_BYCOMMAND);
  ASSERT_NE(state, static_cast<unsigned>(-1)) << "no Options/Component";
  EXPECT_EQ(state & MF_GRAYED, 0u) << "Options/Component is greyed";
  ScriptDialog("COPTIONS", [](HWND dialog) {
    SetDialogItemText(dialog, kelvane::ids::kOptionsLeadInLength, "12");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandComponentOptions);
  EXPECT_EQ(CurrentCommand(), 8350);
  Click(Pixel(20, 0));
  ASSERT_EQ(component->cmp.count, 2) << StatusState().errorText;
  EXPECT_EQ(component->cmp.last->cmpElem.leadIn.length, 12);
}

}  // namespace
}  // namespace korv::testing
