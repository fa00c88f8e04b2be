/*
 * Checks the status line at two levels: the texts that ComputeStatusPanels derives from the
 * running command, prompt and error, and the pixels that end up in the window. Menu and command
 * names come from the host's menu bar, so a command absent from it has none. Changing a text only
 * requests a repaint, so the pixel tests call RepaintStatusBar before reading the backing store.
 * Where a position matters, the layout is computed again with the same font and width and compared
 * with what was painted. The remaining tests cover message boxes, menu text, the rubber band and
 * the buttons beside the line.
 */
#include "common/frame/window/status_window.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/win/picture_button.h"

#include "common/tests/frame/window_fixture.h"

namespace korv::testing {
namespace {

using StatusWindowTest = FrameWindowTest;

// The steps form one sequence: each starts from the prompt and error left by the one before, so
// their order matters. The missing string, for example, keeps "Pick start point" from the previous
// row.
TEST_F(StatusWindowTest, PromptAndErrorProtocol) {
  struct Step {
    const char* name;
    int command;            // the running command
    char op;                // 'p' prompt, 'e' error, 't' literal text
    unsigned id;
    const char* text;
    StatusPanels expected;
    unsigned beeps;         // beeps the step adds
    int repaints;           // repaint requests the step adds
  };
  const Step steps[] = {
      {"idle prompt", 0, 'p', 5, nullptr, {"Select", "", "Select element(s) or operation", ""}, 0, 1},
      {"prompt 0 is idle too", 0, 'p', 0, nullptr, {"Select", "", "Select element(s) or operation", ""}, 0, 1},
      {"line command prompt", 5050, 'p', 5055, nullptr, {"Line", "Point - Point", "Pick start point", ""}, 0, 1},
      {"missing string keeps the prompt", 5050, 'p', 5097, nullptr,
       {"Line", "Point - Point", "Pick start point", ""}, 0, 1},
      {"error", 5050, 'e', 50110, nullptr, {"Line", "Point - Point", "Pick start point", "Can't find a point"}, 1, 1},
      {"same error again beeps, no repaint", 5050, 'e', 50110, nullptr,
       {"Line", "Point - Point", "Pick start point", "Can't find a point"}, 1, 0},
      {"error 0 clears without a beep", 5050, 'e', 0, nullptr, {"Line", "Point - Point", "Pick start point", ""}, 0,
       1},
      {"literal text", 5050, 't', 0, "Open file C:\\A.DES", {"Line", "Point - Point", "Open file C:\\A.DES", ""}, 0,
       1},
      {"a command outside the menu", 7050, 'p', 5055, nullptr, {"", "", "Pick start point", ""}, 0, 1},
  };
  for (const Step& s : steps) {
    Interaction().currentCommand = s.command;
    // Both counters run on across steps, so each step is judged by the difference. Repeating the
    // same error adds 1 beep and 0 repaints, because the text on screen is already right.
    unsigned beeps = BeepCount();
    int repaints = StatusState().invalidations;
    if (s.op == 'p') ShowPrompt(s.id);
    if (s.op == 'e') ShowError(static_cast<unsigned short>(s.id));
    if (s.op == 't') {
      // Free texts come from the model through its status sink.
      StatusWindowSink sink;
      static_cast<StatusSink&>(sink).ShowStatusText(s.text);
    }
    StatusPanels panels = ComputeStatusPanels();
    EXPECT_EQ(panels.menu, s.expected.menu) << s.name;
    EXPECT_EQ(panels.command, s.expected.command) << s.name;
    EXPECT_EQ(panels.prompt, s.expected.prompt) << s.name;
    EXPECT_EQ(panels.error, s.expected.error) << s.name;
    EXPECT_EQ(BeepCount() - beeps, s.beeps) << s.name;
    EXPECT_EQ(StatusState().invalidations - repaints, s.repaints) << s.name;
  }
  EXPECT_EQ(StatusState().promptId, 5055);
}

TEST_F(StatusWindowTest, ErrorLineIsPaintedOnYellow) {
  auto yellowPixels = [&] {
    int count = 0;
    // The mask drops the top byte, so only the colour is compared; the comparison adds 0 or 1 to
    // the count.
    for (std::uint32_t p : Pixels(status)) count += (p & 0xFFFFFFu) == 0xFFFF00u;
    return count;
  };
  Interaction().currentCommand = 5050;
  ShowPrompt(5055);
  RepaintStatusBar();
  EXPECT_EQ(yellowPixels(), 0);
  ShowError(50110);
  RepaintStatusBar();
  EXPECT_GT(yellowPixels(), 0);
  ShowError(0);
  RepaintStatusBar();
  EXPECT_EQ(yellowPixels(), 0);
}

// An error stands just after the prompt it answers, not at the far end of
// the line.
TEST_F(StatusWindowTest, AnErrorFollowsTheShortPromptItAnswers) {
  Interaction().currentCommand = 5050;
  ShowPrompt(5055);  // "Pick start point"
  ShowError(50110);
  RepaintStatusBar();
  int width = 0;
  int height = 0;
  const std::vector<std::uint32_t> pixels = BackingPixels(status, &width, &height);
  // Starting at the width means that a line with no yellow at all gives a column outside the
  // window, which cannot match the layout.
  int firstYellow = width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu) == 0xFFFF00u) firstYellow = std::min(firstYellow, x);
    }
  }
  HDC dc = GetDC(status);
  // The text is measured with the font selected in the DC; without this the extents would belong
  // to another font and not match the painted line.
  SelectObject(dc, UiResources().UiFont);
  const StatusLayout layout = LayoutStatusPanels(dc, width, ComputeStatusPanels());
  SIZE prompt{};
  GetTextExtentPoint32(dc, "Pick start point", 16, &prompt);
  ReleaseDC(status, dc);
  EXPECT_EQ(firstYellow, layout.errorX);
  // The error starts after the prompt's text, with a gap of less than 40 pixels, and well before
  // the last third of the line.
  EXPECT_GT(layout.errorX, layout.textRects[2].left + prompt.cx);
  EXPECT_LT(layout.errorX, layout.textRects[2].left + prompt.cx + 40);
  EXPECT_LT(layout.errorX, 2 * width / 3);
}

// An error that says what to do is read whole: after a long prompt it
// starts further left rather than run past the end of the line.
TEST_F(StatusWindowTest, ALongErrorEndsWithinTheLine) {
  Interaction().currentCommand = 8350;
  ShowPrompt(8355);  // "Pick lead-in point (Ctrl-Pick to use the cutting parameters of Options/Component)"
  ShowError(50082);  // "Illegal leadin for profile: lead-in too long, shorten it in Options/Component"
  RepaintStatusBar();
  int width = 0;
  int height = 0;
  const std::vector<std::uint32_t> pixels = BackingPixels(status, &width, &height);
  int firstYellow = width;
  int lastYellow = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu) != 0xFFFF00u) continue;
      firstYellow = std::min(firstYellow, x);
      // Kept as the last yellow column itself, so the exclusive right end is lastYellow + 1. An
      // error 300 pixels wide that starts at 200 must reach column 499 or beyond.
      lastYellow = std::max(lastYellow, x);
    }
  }
  HDC dc = GetDC(status);
  SelectObject(dc, UiResources().UiFont);
  const std::string error = ComputeStatusPanels().error;
  SIZE size{};
  GetTextExtentPoint32(dc, error.c_str(), static_cast<int>(error.size()), &size);
  const StatusLayout layout = LayoutStatusPanels(dc, width, ComputeStatusPanels());
  ReleaseDC(status, dc);
  // If the text were wider than the whole line it could not be shown in full wherever it started,
  // so the checks below would mean nothing.
  ASSERT_LT(size.cx, width) << "the test's line is wide enough for the text";
  EXPECT_EQ(firstYellow, layout.errorX);
  EXPECT_GE(lastYellow + 1, firstYellow + size.cx) << "the whole text is painted";
  EXPECT_LT(lastYellow, width);
}

// A command name longer than its panel widens the panel; one too long for
// half the line is cut at the panel's edge: it does not run into the
// prompt's panel, which keeps the right half.
TEST_F(StatusWindowTest, ALongCommandNameStaysInsideItsPanel) {
  // Popup 4 is Line, counted from zero. The status line looks the running command's name up in the
  // menu, so the long name has to be there before the repaint.
  AppendMenu(GetSubMenu(GetMenu(main), 4), MF_STRING, 5150,
             "Development of a Right Cylinder, Oblique, Truncated, Mitred and Lobster-Backed at Both Ends");
  Interaction().currentCommand = 5150;
  StatusWindowSink sink;
  // With no prompt text, dark pixels to the right of the panel edge can only come from the command
  // name running over.
  static_cast<StatusSink&>(sink).ShowStatusText("");  // an empty prompt panel
  RepaintStatusBar();
  ASSERT_EQ(ComputeStatusPanels().prompt, "");
  int width = 0;
  int height = 0;
  const std::vector<std::uint32_t> pixels = BackingPixels(status, &width, &height);
  HDC dc = GetDC(status);
  SelectObject(dc, UiResources().UiFont);
  const StatusLayout layout = LayoutStatusPanels(dc, width, ComputeStatusPanels());
  ReleaseDC(status, dc);
  const int promptPanel = layout.edges[2];
  EXPECT_LE(promptPanel, width / 2);
  // Keeps the 200 columns scanned below inside one pixel row; beyond the width the index would run
  // into the next row.
  ASSERT_GT(width, promptPanel + 200);
  int dark = 0;
  for (int y = 4; y < height - 3; ++y) {
    for (int x = promptPanel; x < promptPanel + 200; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu;
      // A pixel counts as dark when red, green and blue are each below 0x60, which also catches
      // text pixels that are not pure black.
      dark += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
    }
  }
  EXPECT_EQ(dark, 0);
}

TEST_F(StatusWindowTest, WarningBoxesAndAccelerators) {
  // One answer is queued for each of the two boxes below, before they open; an unexpected box
  // fails the test.
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDOK);
  Interaction().programTitle = "Design";
  EXPECT_EQ(WarningBox("Careful"), IDOK);
  EXPECT_EQ(WarningBoxById(50110), IDOK);
  auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Careful");
  EXPECT_EQ(shown[0].caption, "Design");
  // The mask picks out the icon bits, so the button flags do not affect the comparison.
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
  EXPECT_EQ(shown[1].text, "Can't find a point");

  struct Case {
    const char* in;
    const char* out;
  };
  // A single '&' is dropped, a doubled one becomes a literal '&', and the text is cut at the tab:
  // "Zoom &In\tCtrl+I" loses the mark and the shortcut and leaves "Zoom In".
  const Case cases[] = {{"&Point - Point", "Point - Point"},
                        {"Zoom &In\tCtrl+I", "Zoom In"},
                        {"A&&B", "A&B"},
                        {"Plain", "Plain"}};
  for (const Case& c : cases) {
    std::string text = c.in;
    StripMenuAccelerator(text, '&');
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// A band must be on screen before the move, hence the begin and draw calls. Moving over the status
// line hides it but keeps its kind in pendingKind, so it is suspended rather than ended.
TEST_F(StatusWindowTest, MouseOverTheStatusLineSuspendsTheRubberBand) {
  BeginRubberBand(main, 100, 100, kFeedbackLine, 0);
  DrawElasticShape(main, 150, 120);
  SendMessage(status, WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(IsRubberBandShown(), 0);
  EXPECT_EQ(Feedback().pendingKind, kFeedbackLine);
}

}  // namespace
}  // namespace korv::testing

namespace korv::testing {
namespace {

// Three square buttons, each as wide as a caption is high, take the right end, and the status
// window stops one pixel short of them. If c were 20, the status client would be 579 wide and the
// buttons would start at 580, 600 and 620.
TEST_F(StatusWindowTest, StatusLineButtonsSitRightOfTheStatusWindow) {
  ASSERT_EQ(CreateStatusLineButtons(main), 1);
  LayoutStatusLine(640, 480);
  const int c = GetSystemMetrics(SM_CYCAPTION);
  RECT client;
  GetClientRect(status, &client);
  EXPECT_EQ(client.right, 640 - 3 * c - 1);
  EXPECT_EQ(client.bottom, c);
  // GetWindowRect gives screen coordinates, so the main window's client origin is subtracted
  // before comparing.
  POINT origin{0, 0};
  ClientToScreen(main, &origin);
  for (int i = 0; i < 3; ++i) {
    const int command = i == 0 ? kCommandLineType : i == 1 ? kCommandCircleType : kCommandOrthoButton;
    RECT r;
    GetWindowRect(StatusLineButton(command), &r);
    EXPECT_EQ(r.left - origin.x, 640 - (3 - i) * c) << command;
    EXPECT_EQ(r.right - r.left, c) << command;
  }
  EXPECT_EQ(SetOrthoMode(3), 0);
  EXPECT_EQ(GetButtonState(StatusLineButton(kCommandOrthoButton)), 3) << "the ortho button shows the mode";
  SetOrthoMode(0);
}

}  // namespace
}  // namespace korv::testing
