// Numbers that no int holds in every word of a tape the viewer shows, in
// each dialect: the tape loaded, fitted to its window, drawn, stepped
// through and measured with the mouse. The status bar shows numbers, never
// wrapped ones, and the test build stops at the first conversion of a
// double to an integer that cannot hold it.
#include <string>
#include <vector>

#include "tapetools/tests/viewer/viewer_fixture.h"
#include "platform/testing/absurd_numbers.h"

namespace korv {
namespace {

// The numbers as a tape writes them: 1.7e38, -1.7e38, 2^31 and the words
// a parser may take for a number though they are none.
const char* const kValues[] = {"170000000000000000000000000000000000000", "-170000000000000000000000000000000000000",
                               "2147483648", "1.7e38", "-1.7e38", "nan", "inf"};

// A tape of each dialect with the place of one number marked "@".
struct Tape {
  const char* name;
  const char* text;
};
const Tape kTapes[] = {
    {"essi move", "7\r\n+@+5000\r\n+0+@\r\n8\r\n"},
    // A quarter circle and a full one: true arcs, whatever the number.
    {"essi arc", "+@+@+@+0-\r\n+0+0+@+@+\r\n"},
    {"num line", "%1\r\nG71G90\r\nG1X@Y20\r\nG1X10Y@F@\r\nM30\r\n"},
    {"num arc", "%1\r\nG71G91\r\nG2X10Y0I@J0\r\nG3X@Y0I5J@\r\nM30\r\n"},
    {"farley", "G59\r\nG1X@Y5\r\nG2X5Y@I@J0\r\n"},
    {"bystronic", "G29\r\nG1X@Y5\r\nG3X0Y@I0J@\r\n"},
};

using AbsurdNumbersTest = testing::ViewerTest;

TEST_F(AbsurdNumbersTest, EveryWordOfEveryDialectShowsWithoutAWrappedNumber) {
  Start();
  for (const Tape& tape : kTapes) {
    for (const char* value : kValues) {
      std::string text = tape.text;
      for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, value);
        at += std::string(value).size();
      }
      SCOPED_TRACE(text);
      WriteTape("SWEEP.TAP", text);
      FrmView& view = frame_->LoadFile("C:\\TAPES\\SWEEP.TAP");
      driver_.Pump();
      ASSERT_TRUE(view.Loaded());
      // Zoom all, in, out, to the pointer and to the origin, every step of
      // the simulation, the pointer across the window and a measured drag.
      const double w = view.ScaleWidth(), h = view.ScaleHeight();
      driver_.MouseMove(view, w / 4, h / 4);
      driver_.Type("AIUPOAS");
      for (std::size_t i = 0; i <= view.Entities().size(); ++i) driver_.Type(" ");
      driver_.MouseMove(view, w / 3, h / 3);
      driver_.MouseDown(view, w / 3, h / 3);
      driver_.MouseMove(view, w / 2, h / 2, kLeftButton);
      driver_.MouseUp(view, w / 2, h / 2);
      for (int panel = 1; panel <= 2; ++panel) {
        EXPECT_FALSE(testing::ShowsWrappedNumber(frame_->StatusBar1.PanelText(panel))) << frame_->StatusBar1.PanelText(panel);
      }
      view.Unload();
      driver_.Pump();
    }
  }
}

}  // namespace
}  // namespace korv
