// The viewer's frame driven as a user would: start-up with and without a
// tape, Open, Close, the Window menu, About and Exit.
#include "tapetools/viewer/jorrel_frame.h"

#include "platform/testing/not_a_file.h"
#include "platform/win/window.h"
#include "tapetools/tests/viewer/viewer_fixture.h"
#include "tapetools/viewer/about_form.h"

namespace korv {
namespace {

using testing::ViewerTest;

TEST_F(ViewerTest, StartsWithAnEmptyFrameWithoutACommandLine) {
  const unsigned beeps = BeepCount();
  FrmJorrel& frame = Start();
  EXPECT_TRUE(frame.Visible());
  EXPECT_EQ(frame.Caption(), "Orvane Tape Viewing Utility");
  EXPECT_TRUE(frame.Views().empty());
  EXPECT_NEAR(state_.Pi, 3.14159265358979, 1e-12);
  EXPECT_EQ(BeepCount(), beeps);
}

TEST_F(ViewerTest, TheCommandLineIsOneTapePathEvenWithBlanks) {
  WriteTape("MY PLATE.TAP", testing::kPlateTape);
  const std::string tapes = (dir_ / "c" / "TAPES").string();
  // A host path relative to the folder the viewer was started in.
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  struct Case {
    std::vector<std::string> arguments;
    std::string caption;
    std::size_t entities;
    bool reported;  // a message box says the tape cannot be opened
  } cases[] = {
      {{"C:\\TAPES\\PLATE.TAP"}, "C:\\TAPES\\PLATE.TAP (ESSI)", 6, false},
      {{"c:\\tapes\\MY", "PLATE.TAP"}, "c:\\tapes\\MY PLATE.TAP (ESSI)", 6, false},
      {{tapes + "/MY", "PLATE.TAP"}, tapes + "/MY PLATE.TAP (ESSI)", 6, false},
      {{"c/TAPES/PLATE.TAP"}, "c/TAPES/PLATE.TAP (ESSI)", 6, false},
      // Missing, or on no drive: told so, and a window with the datum only.
      {{"C:\\TAPES\\NONE.TAP"}, "C:\\TAPES\\NONE.TAP (Unknown Format!)", 1, true},
      {{"Q:\\X.TAP"}, "Q:\\X.TAP (Unknown Format!)", 1, true},
      {{tapes + "/NONE.TAP"}, tapes + "/NONE.TAP (Unknown Format!)", 1, true},
      // No file to read, or one whose read fails: told so at once.
      {{"C:\\TAPES\\PIPE.TAP"}, "C:\\TAPES\\PIPE.TAP (Unknown Format!)", 1, true},
      {{"C:\\TAPES\\ZERO.TAP"}, "C:\\TAPES\\ZERO.TAP (Unknown Format!)", 1, true},
      {{"C:\\TAPES\\DIR.TAP"}, "C:\\TAPES\\DIR.TAP (Unknown Format!)", 1, true},
      {{"C:\\TAPES\\EIO.TAP"}, "C:\\TAPES\\EIO.TAP (Unknown Format!)", 1, true},
  };
  const std::filesystem::path pipe = dir_ / "c" / "TAPES" / "PIPE.TAP";
  testing::PlaceNotAFile(pipe, testing::NotAFile::kPipe);
  testing::PlaceNotAFile(dir_ / "c" / "TAPES" / "ZERO.TAP", testing::NotAFile::kDevice);
  testing::PlaceNotAFile(dir_ / "c" / "TAPES" / "DIR.TAP", testing::NotAFile::kFolder);
  testing::PlaceUnreadableFile(dir_ / "c" / "TAPES" / "EIO.TAP");
  for (const Case& c : cases) {
    const std::size_t boxes = ShownMessageBoxes().size();
    if (c.reported) ScriptMessageBoxAnswer(kAnswerOk);
    FrmJorrel* started = nullptr;
    EXPECT_FALSE(testing::WaitedOnPipe(pipe, [&] { started = &Start(c.arguments); })) << c.caption;
    FrmJorrel& frame = *started;
    ASSERT_EQ(frame.Views().size(), 1u) << c.caption;
    FrmView& view = *frame.Views()[0];
    EXPECT_EQ(view.Caption(), c.caption);
    EXPECT_EQ(view.Entities().size(), c.entities) << c.caption;
    EXPECT_EQ(frame.ActiveChild(), &view);
    ASSERT_EQ(ShownMessageBoxes().size(), boxes + (c.reported ? 1 : 0)) << c.caption;
    if (c.reported) {
      std::string path = c.caption.substr(0, c.caption.find(" (Unknown"));
      EXPECT_EQ(ShownMessageBoxes().back().text, "Cannot open the tape file " + path);
    }
    End();
  }
  std::filesystem::current_path(started);
}

TEST_F(ViewerTest, OpenOffersTapeFilesAndCancelOpensNothing) {
  FrmJorrel& frame = Start();
  ScriptFileDialog(false, "");
  driver_.ChooseMenu(frame.mnuOpen);
  EXPECT_TRUE(frame.Views().empty());

  ScriptFileDialog(true, "C:\\TAPES\\PLATE.TAP");
  driver_.ChooseMenu(frame.mnuOpen);
  ScriptFileDialog(true, "C:\\TAPES\\PLATE.TAP");  // the same tape twice
  driver_.ChooseMenu(frame.mnuOpen);
  ASSERT_EQ(frame.Views().size(), 2u);
  EXPECT_EQ(frame.Views()[1]->Caption(), "C:\\TAPES\\PLATE.TAP (ESSI)");

  auto shown = ShownFileDialogs();
  ASSERT_EQ(shown.size(), 3u);
  for (const auto& dialog : shown) {
    EXPECT_FALSE(dialog.save);
    EXPECT_EQ(dialog.title, "Open Tape File");
    EXPECT_EQ(dialog.filter, "Tape Files (*.tap)|*.tap|All Files (*.*)|*.*|");
    EXPECT_EQ(dialog.fileName, "");
    EXPECT_TRUE(dialog.flags & kOfnFileMustExist);
  }
}

TEST_F(ViewerTest, CloseUnloadsTheActiveTapeWindowAndNothingWithoutOne) {
  FrmJorrel& frame = Start();
  driver_.ChooseMenu(frame.mnuClose);
  EXPECT_TRUE(frame.Visible());
  FrmView& first = frame.LoadFile("C:\\TAPES\\PLATE.TAP");
  FrmView& second = frame.LoadFile("C:\\TAPES\\PLATE.TAP");
  driver_.Pump();
  driver_.ChooseMenu(frame.mnuClose);
  EXPECT_FALSE(second.Loaded());
  EXPECT_TRUE(first.Loaded());
  driver_.ChooseMenu(frame.mnuClose);
  EXPECT_TRUE(frame.Views().empty());
  driver_.ChooseMenu(frame.mnuClose);
  EXPECT_TRUE(frame.Visible());
}

TEST_F(ViewerTest, TheWindowMenuArrangesTheTapeWindows) {
  FrmJorrel& frame = Start();
  FrmView& a = frame.LoadFile("C:\\TAPES\\PLATE.TAP");
  FrmView& b = frame.LoadFile("C:\\TAPES\\PLATE.TAP");
  driver_.Pump();

  driver_.ChooseMenu(frame.mnuTileHorizontally);  // one above the other
  EXPECT_DOUBLE_EQ(a.Left(), b.Left());
  EXPECT_DOUBLE_EQ(a.Width(), b.Width());
  EXPECT_NE(a.Top(), b.Top());
  EXPECT_GT(a.Width(), a.Height());

  driver_.ChooseMenu(frame.mnuTileVertically);  // side by side
  EXPECT_DOUBLE_EQ(a.Top(), b.Top());
  EXPECT_DOUBLE_EQ(a.Height(), b.Height());
  EXPECT_NE(a.Left(), b.Left());
  EXPECT_GT(a.Height(), a.Width());

  driver_.ChooseMenu(frame.mnuCascade);  // each a step right of and below the one behind it
  EXPECT_GT(b.Left() - a.Left(), 0);
  EXPECT_DOUBLE_EQ(b.Left() - a.Left(), b.Top() - a.Top());

  a.SetWindowState(kStateMinimized);
  b.SetWindowState(kStateMinimized);
  driver_.ChooseMenu(frame.mnuArrangeIcons);  // lined up along the bottom
  EXPECT_DOUBLE_EQ(a.Top(), b.Top());
  EXPECT_GT(a.Top(), frame.ScaleHeight() / 2);
  EXPECT_NE(a.Left(), b.Left()) << "side by side, not one over the other";
  EXPECT_DOUBLE_EQ(std::abs(b.Left() - a.Left()), a.Width());
  EXPECT_EQ(a.WindowState(), kStateMinimized);
  EXPECT_EQ(b.WindowState(), kStateMinimized);
}

TEST_F(ViewerTest, AboutShowsTheVersionAndTheKeys) {
  FrmJorrel& frame = Start();
  std::vector<std::string> lines;
  std::string about, caption;
  driver_.ScriptForm("frmAbout", [&](Form& form) {
    auto& box = static_cast<FrmAbout&>(form);
    caption = box.Caption();
    about = box.lblAbout.Caption();
    for (const Label& key : box.lblKey) lines.push_back(key.Caption());
    EXPECT_EQ(box.fraKeys.Caption(), "Keys");
    EXPECT_EQ(box.OKButton.Caption(), "OK");
    driver_.Press(box.OKButton);
  });
  driver_.ChooseMenu(frame.mnuAbout);
  EXPECT_EQ(caption, "About");
  EXPECT_EQ(about, "Orvane Tape Viewing Utility - Version 1.02");
  std::vector<std::string> expected = {"A   -   Zoom All",      "R   -   Redraw",   "O   -   Pan Origin",
                                       "Z   -   Zoom Window",   "P   -   Pan to Centre", "I    -   Zoom In",
                                       "U   -   Zoom Out",      "S   -   Simulate, [Space] to Step"};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(frame.Visible());
}

TEST_F(ViewerTest, ExitAndClosingTheFrameEndWithEveryTapeWindow) {
  for (bool byMenu : {true, false}) {
    FrmJorrel& frame = Start({"C:\\TAPES\\PLATE.TAP"});
    FrmView& view = frame.LoadFile("C:\\TAPES\\PLATE.TAP");
    FrmView& first = *frame.Views()[0];
    if (byMenu) {
      driver_.ChooseMenu(frame.mnuExit);
    } else {
      driver_.Close(frame);
    }
    EXPECT_TRUE(Ended()) << byMenu;
    EXPECT_FALSE(frame.Loaded());
    EXPECT_FALSE(view.Loaded());
    EXPECT_FALSE(first.Loaded());
  }
}

// The status bar is laid out from the start, below the area the tape
// windows live in, not only after the frame is resized.
TEST_F(ViewerTest, TheStatusBarShowsBelowTheTapeWindowsFromTheStart) {
  FrmJorrel& frame = Start({"C:\\TAPES\\PLATE.TAP"});
  HWND bar = frame.StatusBar1.Window();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(IsWindowVisible(bar));
  RECT barRect, area, client;
  GetWindowRect(bar, &barRect);
  GetWindowRect(frame.ClientWindowForChildren(), &area);
  GetClientRect(frame.Window(), &client);
  EXPECT_GT(barRect.bottom - barRect.top, 0);
  EXPECT_LE(area.bottom, barRect.top);
  EXPECT_EQ(barRect.bottom - barRect.top + (area.bottom - area.top), client.bottom);
}

}  // namespace
}  // namespace korv
