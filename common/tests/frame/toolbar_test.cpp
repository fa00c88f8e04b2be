/*
 * Exercises the toolbar in both programs: where its buttons stand, when each is up, down or
 * unavailable, what a press sends to the host, and when tips appear. Create builds the toolbar for
 * one program; a test then changes the document, the running command or a display switch and calls
 * UpdateToolbarButtons or SyncCommandButtons, since the tests read button states only after such a
 * refresh. ButtonState gives 0 for up, 1 for down and 2 for unavailable. Presses are sent to the
 * toolbar as WM_COMMAND and read back from HostCommands. Tip timing runs on a test clock, so no
 * test waits in real time.
 */
#include "common/frame/window/toolbar.h"

#include <optional>

#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/tests/frame/window_fixture.h"
#include "common/view/display_switches.h"
#include "platform/clock/clock.h"

namespace korv::testing {
namespace {

class ToolbarTest : public FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    clock_.emplace();
    Toolbar() = ToolbarState{};
    ProgramConfiguration().user.Toolbar = {};
    Switches() = DisplaySwitches{};
    ASSERT_EQ(RegisterToolbarClass(nullptr), 1);
    ASSERT_EQ(RegisterTooltipClass(nullptr), 1);
  }
  void TearDown() override {
    // The windows go first: their handles are lost once the state is reset, and a window class
    // cannot be unregistered while a window of it exists.
    if (Toolbar().toolbar != nullptr) DestroyWindow(Toolbar().toolbar);
    if (Toolbar().tips != nullptr) DestroyWindow(Toolbar().tips);
    Toolbar() = ToolbarState{};
    UnregisterToolbarClass(nullptr);
    UnregisterTooltipClass(nullptr);
    Switches() = DisplaySwitches{};
    clock_.reset();
    FrameWindowTest::TearDown();
  }
  // The base fixture has loaded the Design resources, so another host needs them freed and loaded
  // again before any button is made. The ASSERT checks leave only this function when they fail;
  // the calling test carries on.
  void Create(UiHost host) {
    if (host != UiResources().host) {
      FreeUiResources();
      UiResources() = UiResourceSet{};
      LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", host);
    }
    UiResources().host = host;
    std::size_t count = 0;
    const ToolbarButtonSpec* specs = ToolbarButtons(&count);
    for (std::size_t i = 0; i < count; ++i) {
      // Buttons that belong only to the other program are skipped, as its faces need not be among
      // the resources loaded for this host.
      if (specs[i].set == ButtonSet::kDesign && host == UiHost::Nesting) continue;
      if (specs[i].set == ButtonSet::kNesting && host == UiHost::Design) continue;
      auto it = UiResources().buttonFaces.find(specs[i].bitmap);
      ASSERT_NE(it, UiResources().buttonFaces.end()) << specs[i].bitmap;
      // Each button's bitmap must hold two faces for every state, so a button with 3 states needs
      // 6.
      ASSERT_EQ(it->second.count, 2 * specs[i].states) << specs[i].bitmap;
    }
    ASSERT_EQ(CreateToolbarButtons(main), 1);
    LayoutToolbar(640, 440, 20);
  }
  RECT ButtonRect(int command) {
    RECT r{};
    GetWindowRect(Toolbar().buttons.at(command), &r);
    return r;
  }
  // A hidden button still exists and is found by its command; it is recognised by its zero width.
  bool Visible(int command) {
    RECT r = ButtonRect(command);
    return r.right > r.left;
  }

  std::optional<TestClock> clock_;
};

TEST_F(ToolbarTest, LayoutOfBothProgramsAndHiding) {
  Create(UiHost::Design);
  EXPECT_EQ(Toolbar().buttons.size(), 29u);
  const int c = 20;
  // Integer division: with c = 20 the gap is 6. Button 5050 then stands at 8 * 20 + 2 * 6 = 172,
  // and 3250 at 580 + 36 = 616, which still fits in the 640 wide window.
  const int g = c / 3;
  struct Case {
    int command;
    int x;
  };
  const Case cases[] = {{1050, g},          {1100, 2 * c},         {1250, 4 * c},
                        {2050, 5 * c + g},  {2500, 7 * c + g},     {5050, 8 * c + 2 * g},
                        {6050, 17 * c + 3 * g}, {3250, 29 * c + 6 * g}};
  for (const Case& k : cases) {
    RECT r = ButtonRect(k.command);
    POINT origin{0, 0};
    ClientToScreen(main, &origin);
    EXPECT_EQ(r.left - origin.x, k.x) << k.command;
    EXPECT_EQ(r.top - origin.y, 2) << k.command;
    EXPECT_EQ(r.right - r.left, c) << k.command;
  }
  // The bar takes its button height plus 4 pixels from the view: 440 - 20 - 4 = 416, with the
  // drawing shifted down by 24. Hiding and showing it must undo and restore exactly this.
  EXPECT_EQ(View().clientHeight, 440 - c - 4) << "the toolbar takes its height";
  EXPECT_EQ(View().toolbarOffset, c + 4);
  ToggleToolbar(main);
  EXPECT_FALSE(ToolbarShown());
  EXPECT_EQ(View().clientHeight, 440) << "hiding gives the height back";
  EXPECT_EQ(View().toolbarOffset, 0);
  EXPECT_EQ(HostCommands().back(), 750u) << "the display is refreshed";
  ToggleToolbar(main);
  EXPECT_EQ(View().clientHeight, 440 - c - 4);
}

// All 30 buttons are created at once; opening a nest only makes the nesting ones visible at the
// next update.
TEST_F(ToolbarTest, NestingSetShowsOnlyWithANestOpen) {
  Create(UiHost::Nesting);
  EXPECT_EQ(Toolbar().buttons.size(), 30u);
  EXPECT_TRUE(Visible(1050));
  EXPECT_TRUE(Visible(1250));
  EXPECT_FALSE(Visible(1550));
  EXPECT_FALSE(Visible(16150));
  Element* nest = AppendElement(design, kNestKind);
  design.container = nest;
  UpdateToolbarButtons(design);
  EXPECT_TRUE(Visible(1550));
  EXPECT_TRUE(Visible(16150));
  design.container = nullptr;
}

TEST_F(ToolbarTest, AvailabilityFollowsTheDocument) {
  Create(UiHost::Design);
  UpdateToolbarButtons(design);
  EXPECT_EQ(ButtonState(1150), 2) << "empty document: Save unavailable";
  EXPECT_EQ(ButtonState(1250), 2);
  EXPECT_EQ(ButtonState(2050), 1) << "no command: Select is down";
  // Cleared so that the check below sees only what this press sends.
  HostCommands().clear();
  SendMessage(Toolbar().toolbar, WM_COMMAND, 1150, 0);
  EXPECT_TRUE(HostCommands().empty()) << "an unavailable button does nothing";

  Element* line = CreateLineTwoPoints(design, {0, 0}, {10, 0}, 1);
  Interaction().currentCommand = 5050;
  UpdateToolbarButtons(design);
  EXPECT_EQ(ButtonState(1150), 0);
  EXPECT_EQ(ButtonState(5050), 1);
  EXPECT_EQ(ButtonState(2050), 0);
  EXPECT_EQ(ButtonState(8300), 2) << "no component selected";
  EXPECT_EQ(ButtonState(7600), 2) << "no profile of two elements";
  EXPECT_EQ(ButtonState(3150), 0);
  ProgramDisplay().showDimensions = false;
  UpdateToolbarButtons(design);
  EXPECT_EQ(ButtonState(3150), 2) << "dimensions hidden";
  SendMessage(Toolbar().toolbar, WM_COMMAND, 1150, 0);
  ASSERT_EQ(HostCommands().size(), 1u);
  EXPECT_EQ(HostCommands()[0], 1150u);

  // Profile New while an incomplete profile is selected resumes it.
  Element* profile = CreateProfile(design);
  Point pick{5, 0};
  // A profile made of a single line is incomplete, and it must be in the active set for the button
  // to resume it. The press on 7050 then reaches the host as 7100, and the tip text changes with
  // it.
  JoinElementToProfile(nullptr, design, profile, line, pick, true);
  AddToActiveSet(nullptr, design, profile, false);
  HostCommands().clear();
  SendMessage(Toolbar().toolbar, WM_COMMAND, 7050, 0);
  ASSERT_EQ(HostCommands().size(), 1u);
  EXPECT_EQ(LOWORD(HostCommands()[0]), 7100u);
  EXPECT_EQ(TooltipText(7050, true), "Profile: Resume");
}

TEST_F(ToolbarTest, TipsAppearAfterASecondAndFollowAtOnce) {
  Create(UiHost::Design);
  auto tipWidth = [] {
    RECT r{};
    GetWindowRect(Toolbar().tips, &r);
    return r.right - r.left;
  };
  // With 512 in wParam the toolbar treats the message as the pointer resting on the button named
  // in lParam, not as a press.
  SendMessage(Toolbar().toolbar, WM_COMMAND, 512, 5050);
  PumpMessages();
  EXPECT_FALSE(Toolbar().tipShown) << "not before the delay";
  // Advancing by 999 and then 1 brackets the delay of 1000 milliseconds exactly. The queue is
  // pumped after each step so that a due timer can act.
  clock_->Advance(999);
  PumpMessages();
  EXPECT_FALSE(Toolbar().tipShown);
  clock_->Advance(1);
  PumpMessages();
  EXPECT_TRUE(Toolbar().tipShown) << "after one second of rest";
  EXPECT_STREQ(Toolbar().tipText, "Line: Point, Point");
  EXPECT_GT(tipWidth(), 0);
  SendMessage(Toolbar().toolbar, WM_COMMAND, 512, 5100);
  EXPECT_STREQ(Toolbar().tipText, "Line: Horizontal") << "the next button's tip shows at once";
  MSG outside{};
  outside.pt = {300, 300};
  TrackTooltip(outside);
  EXPECT_FALSE(Toolbar().tipShown) << "leaving the toolbar hides it";
  EXPECT_EQ(tipWidth(), 0);
  // The pause is measured from the last tip: 500 milliseconds later the next one shows at once,
  // while after 1500 the full delay applies again.
  clock_->Advance(500);
  SendMessage(Toolbar().toolbar, WM_COMMAND, 512, 5150);
  EXPECT_TRUE(Toolbar().tipShown) << "within a second of the last tip: at once";
  HideTooltip();
  PumpMessages();
  clock_->Advance(1500);
  SendMessage(Toolbar().toolbar, WM_COMMAND, 512, 2050);
  EXPECT_FALSE(Toolbar().tipShown) << "after a long pause the delay applies again";
  HideTooltip();
  PumpMessages();
  TooltipsOn() = false;
  clock_->Advance(5000);
  SendMessage(Toolbar().toolbar, WM_COMMAND, 512, 5050);
  // Twice the delay, so a tip that was merely late would have appeared by now.
  clock_->Advance(2000);
  PumpMessages();
  EXPECT_FALSE(Toolbar().tipShown) << "tips switched off";
  HostCommands().clear();
  SendMessage(Toolbar().toolbar, WM_COMMAND, 5050, 0);
  EXPECT_EQ(HostCommands().size(), 1u) << "the toolbar still works";
}

TEST_F(ToolbarTest, NestingAvailabilityAndCommandButtons) {
  Create(UiHost::Nesting);
  Element* nest = AppendElement(design, kNestKind);
  design.container = nest;
  UpdateToolbarButtons(design);
  // These commands need a selected element other than a move. An empty selection and a selected
  // move both leave them at 2, and adding a text to the selection brings them to 0.
  for (int command : {14050, 15300, 15350, 15500, 15550}) EXPECT_EQ(ButtonState(command), 2) << command;
  EXPECT_EQ(ButtonState(8500), 0) << "no start marker yet";
  Element* move = AllocateElement(design, kIcmKind);
  move->number = 7;
  AppendToContainer(design, move);
  // The test raises the nest's count itself for each element it appends to the container.
  ++nest->nest.count;
  AddToActiveSet(nullptr, design, move, true);
  UpdateToolbarButtons(design);
  EXPECT_EQ(ButtonState(14050), 2) << "moves only: still unavailable";
  Element* text = AppendElement(design, kTextKind);
  AddToActiveSet(nullptr, design, text, true);
  UpdateToolbarButtons(design);
  for (int command : {14050, 15300, 15350, 15500, 15550}) EXPECT_EQ(ButtonState(command), 0) << command;
  Element* start = AllocateElement(design, kStartKind);
  AppendToContainer(design, start);
  ++nest->nest.count;
  UpdateToolbarButtons(design);
  EXPECT_EQ(ButtonState(8500), 2) << "one start marker per nest";

  Interaction().currentCommand = 15070;
  SyncCommandButtons();
  EXPECT_EQ(ButtonState(15070), 1);
  Interaction().currentCommand = 0;
  // Hiding rapids makes 15070 and 110 unavailable, and a press on 110 must then send nothing.
  Switches().showRapids = false;
  SyncCommandButtons();
  EXPECT_EQ(ButtonState(15070), 2) << "rapids hidden";
  EXPECT_EQ(ButtonState(110), 2);
  HostCommands().clear();
  SendMessage(Toolbar().toolbar, WM_COMMAND, 110, 0);
  EXPECT_TRUE(HostCommands().empty());

  PressCommandButton(14200);
  EXPECT_EQ(ButtonState(14200), 1);
  ReleaseCommandButton(14200);
  EXPECT_EQ(ButtonState(14200), 0);
  // Button 14200 goes down and up with these calls, but 1050 ignores the press and stays up.
  PressCommandButton(1050);
  EXPECT_EQ(ButtonState(1050), 0) << "New is not pressed by the dispatcher";
  design.container = nullptr;
}

}  // namespace
}  // namespace korv::testing
