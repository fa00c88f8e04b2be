// The design program's drilling post at the real screen, when another
// machine's queue already names the tape it is about to write: a DSTV plate
// imported, made a component with its holes, posted on a TNC drill and then
// on a NUM drill whose tape would bear the same name. The question is
// answered No, the name dialog offers the tape's name, another is typed,
// and the NUM tape goes under it while the TNC job keeps its own.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"
#include "platform/profile/profile.h"
#include "platform/testing/test_files.h"
#include "tapetools/tape/tape_loader.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDesignTitle = "Design - ";
constexpr const char* kImportTitle = "Import";
constexpr const char* kOptionsTitle = "Post Processor Options";
constexpr const char* kQuestionTitle = "Post Processing";
constexpr const char* kTapeNameTitle = "Tape Name";

// A 300 x 200 plate of 10 mm mild steel (the demo's first plate type) with
// three 14 mm holes, as a DSTV file gives it.
constexpr double kPlateWidth = 300, kPlateHeight = 200;
constexpr const char* kPlateDstv =
    "ST\n  O1\n  D1\n  P1\n  PLATE\n  MS\n  1\n  PL10*200\n  B\n"
    "  300.00\n  200.00\n  0.00\n  0.00\n  10.00\n  0.00\n  4.71\n  0.60\n"
    "  0.00\n  0.00\n  0.00\n  0.00\n  \n  \n  \n  \n"
    "AK\n"
    "  v     0.00u     0.00     0.00\n"
    "  v   300.00u     0.00     0.00\n"
    "  v   300.00u   200.00     0.00\n"
    "  v     0.00u   200.00     0.00\n"
    "  v     0.00u     0.00     0.00\n"
    "BO\n"
    "  v    50.00s    50.00    14.00\n"
    "  v   150.00s   150.00    14.00\n"
    "  v   250.00s    50.00    14.00\n"
    "EN\n";
struct Hole {
  double x, y;
};
constexpr Hole kHoles[] = {{50, 50}, {150, 150}, {250, 50}};

// Two drills of the shop with one 14 mm station each: a TNC (queue "TNC")
// and a NUM (queue "NUM"), both writing their tapes as <component>.TAP.
constexpr const char* kDrills =
    "\r\n[DrillPostProcessors]\r\nDrillPP1=Shop TNC,5\r\nDrillPP2=Shop NUM,7\r\n"
    "[DrillPP1]\r\nToolStations=1\r\nToolStation1=1,0,0,2,14,0,0,0\r\nFeedrate1=14,100\r\n"
    "[DrillPP2]\r\nToolStations=1\r\nToolStation1=1,0,0,2,14,0,0,0\r\nFeedrate1=14,100\r\n"
    "StartCode=G71 G00\r\n";

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class DesignDrillPostTest : public DesktopTest {
 protected:
  fs::path TapeFolder() const { return fs::path(DriveC()) / "nest" / "user" / "prod" / "job1" / "tape"; }
  fs::path QueueFile() const { return fs::path(DriveC()) / "nest" / "system" / "jobqueue.dat"; }
  // The tape `name` (in any case) of the production folder, once written.
  std::optional<fs::path> FindTape(const std::string& name) const {
    for (const auto& entry : fs::directory_iterator(TapeFolder())) {
      if (Lower(entry.path().filename().string()) == Lower(name) && entry.file_size() > 0) return entry.path();
    }
    return std::nullopt;
  }
  // The tape paths the queue's jobs name.
  std::vector<std::string> QueuedTapes(const std::string& queue) const {
    std::vector<std::string> tapes;
    for (const auto& [id, job] : GetPrivateProfileSection(queue, QueueFile())) {
      tapes.push_back(job.substr(0, job.find(',')));
    }
    return tapes;
  }
  // Where the design program shows the plate: its profile pen's blue in
  // the drawing area, between the toolbar and the status line.
  std::optional<ScreenRect> DrawnPlate(const TopWindow& main) {
    constexpr int kToolbar = 60;
    constexpr int kStatusLine = 30;
    const ScreenRect area{main.client.x, main.client.y + kToolbar, main.client.width,
                          main.client.height - kToolbar - kStatusLine};
    return InkedBox(display(), area, InProfileBlue);
  }
  // A point of the plate on the screen, where the drawing shows the plate
  // in `drawn`.
  static std::pair<int, int> OnScreen(const ScreenRect& drawn, double x, double y) {
    const double across = (drawn.width - 1) / kPlateWidth;
    const double up = (drawn.height - 1) / kPlateHeight;
    return {static_cast<int>(drawn.x + x * across + 0.5), static_cast<int>(drawn.y + drawn.height - 1 - y * up + 0.5)};
  }
  // Component/Post Process, once the main window has the keys: the
  // options dialog, with the machine list holding the keys.
  TopWindow PostProcess() {
    if (!WaitForKeysInWindowStartingWith(kDesignTitle)) {
      ADD_FAILURE() << "the main window did not get the keys\n" << Diagnose();
      return {};
    }
    Menu("c", "c");
    TopWindow options = WaitForWindow(kOptionsTitle);
    if (options.id != 0 && !WaitForActive(kOptionsTitle)) ADD_FAILURE() << Diagnose();
    return options;
  }
  // Keeps the screen of `window` among the test's output, as it is shown.
  void KeepScreen(const TopWindow& window, const std::string& name) {
    SettledScreen(window.outer).save(QString::fromStdString(OutputDir() + "/" + name + ".png"));
  }
};

TEST_F(DesignDrillPostTest, NoToReplacingATapeAnotherQueueNamesWritesTheTapeUnderTheNameTyped) {
  std::ofstream(WindowsDir() + "/dedever32.ini", std::ios::app | std::ios::binary) << kDrills;
  // To Jobqueue ticked, as the user left it: the tapes go to the queues.
  std::ofstream(DriveC() + "/nest/network/user1/nestuser.ini", std::ios::app) << "\n[DrillPostProcess]\nToJobqueue=1\n";
  const fs::path dstv = fs::path(DriveC()) / "import" / "plate.nc1";
  fs::create_directories(dstv.parent_path());
  std::ofstream(dstv, std::ios::binary) << kPlateDstv;

  TopWindow main = StartWithKeys("calvory", kDesignTitle);
  ASSERT_NE(main.id, 0u);
  input().Key("ctrl+i");
  ASSERT_NE(WaitForWindow(kImportTitle).id, 0u);
  ASSERT_TRUE(WaitForActive(kImportTitle)) << Diagnose();
  input().Type(dstv.string());
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone(kImportTitle)) << Diagnose();
  ASSERT_TRUE(WaitForTitleWith(kDesignTitle, "<UNTITLED>*")) << Diagnose();
  ASSERT_TRUE(WaitForKeysInWindowStartingWith(kDesignTitle)) << Diagnose();
  input().Key("a");  // Zoom All
  main = WaitForWindow(kDesignTitle, true);
  // The plate as Zoom All shows it, the same in two looks in a row.
  std::optional<ScreenRect> drawn;
  auto zoomed = [&] {
    const std::optional<ScreenRect> now = DrawnPlate(main);
    const bool settled = now && drawn && now->width > main.client.width / 3 && now->x == drawn->x &&
                         now->y == drawn->y && now->width == drawn->width && now->height == drawn->height;
    drawn = now;
    return settled;
  };
  ASSERT_TRUE(WaitFor(zoomed)) << "the plate is not drawn\n" << Diagnose();
  const double ratio = (drawn->height - 1) / static_cast<double>(drawn->width - 1);
  ASSERT_NEAR(ratio, kPlateHeight / kPlateWidth, 0.02) << "the blue box is not the plate's outline\n" << Diagnose();

  // Freehand: the picks are taken where they fall. Component/New names the
  // design and the component; a click on the outline makes it the major
  // profile, and Component/Hole Set takes the holes by a click on one.
  input().Key("f");
  ASSERT_NO_FATAL_FAILURE(NewComponent("drilled", "PLATE"));
  const auto leftEdge = OnScreen(*drawn, 0, 100);
  input().Click(leftEdge.first, leftEdge.second);
  ASSERT_NO_FATAL_FAILURE(Menu("c", "h"));
  ASSERT_TRUE(WaitForKeysInWindowStartingWith(kDesignTitle)) << Diagnose();
  const auto hole = OnScreen(*drawn, kHoles[0].x, kHoles[0].y);
  input().Click(hole.first, hole.second);
  input().Key("Escape");

  // The TNC drill first: its tape PLATE.TAP and its job.
  TopWindow options = PostProcess();
  ASSERT_NE(options.id, 0u);
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone(kOptionsTitle)) << Diagnose();
  std::optional<fs::path> tncTape;
  ASSERT_TRUE(WaitFor([&] { return (tncTape = FindTape("PLATE.TAP")).has_value(); }))
      << "no TNC tape was written\n" << Diagnose();
  std::string tnc;
  ASSERT_TRUE(WaitFor([&] {
    tnc = testing::ReadFileBytes(*tncTape);
    return tnc.find("END PGM") != std::string::npos && QueuedTapes("TNC").size() == 1;
  })) << tnc << "\n" << Diagnose();

  // Then the NUM drill, the next in the machine list: its tape would be
  // PLATE.TAP too, which the TNC's queue names.
  options = PostProcess();
  ASSERT_NE(options.id, 0u);
  input().Key("Down");
  input().Key("Return");
  const TopWindow question = WaitForWindow(kQuestionTitle);
  ASSERT_NE(question.id, 0u);
  KeepScreen(question, "tape_queued_elsewhere");
  ExpectScreenMatches(question, "calvory_tape_queued_elsewhere");
  ExpectDialogFrame(question);
  ASSERT_TRUE(WaitForActive(kQuestionTitle)) << Diagnose();
  input().Key("n");
  ASSERT_TRUE(WaitForWindowGone(kQuestionTitle)) << Diagnose();

  // The name dialog offers the tape's name, selected: the name typed
  // replaces it, and OK takes it.
  const TopWindow naming = WaitForWindow(kTapeNameTitle);
  ASSERT_NE(naming.id, 0u);
  ASSERT_TRUE(WaitForActive(kTapeNameTitle)) << Diagnose();
  KeepScreen(naming, "tape_name");
  ExpectScreenMatches(naming, "calvory_tape_name");
  ExpectDialogFrame(naming);
  input().Type("plate2");
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone(kTapeNameTitle)) << Diagnose();

  std::optional<fs::path> numTape;
  ASSERT_TRUE(WaitFor([&] { return (numTape = FindTape("PLATE2.TAP")).has_value(); }))
      << "no tape PLATE2.TAP was written\n" << Diagnose();
  ASSERT_TRUE(WaitFor([&] { return QueuedTapes("NUM").size() == 1; })) << Diagnose();
  EXPECT_FALSE(FindWindow(display(), kQuestionTitle).has_value()) << "a box is still up\n" << Diagnose();

  // The NUM tape, read back by the tape viewer's reader, drills each hole
  // of the file once, where the file has it (from the plate's corner).
  const std::string num = testing::ReadFileBytes(*numTape);
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  ASSERT_EQ(LoadTapeText(num, entities, switches), kDialectNum) << num;
  std::vector<CPoint> drilled;
  for (const auto& entity : entities) {
    const auto* line = dynamic_cast<const CLine*>(entity.get());
    if (line == nullptr || (line->LEnd.X == 0 && line->LEnd.Y == 0)) continue;
    if (drilled.empty() || Distance(drilled.back(), line->LEnd) > 0) drilled.push_back(line->LEnd);
  }
  ASSERT_EQ(drilled.size(), std::size(kHoles)) << num;
  for (const Hole& h : kHoles) {
    EXPECT_EQ(std::count_if(drilled.begin(), drilled.end(),
                            [&](const CPoint& p) { return Distance(p, CPoint{h.x, h.y}) <= 0.06; }),
              1)
        << h.x << " " << h.y << "\n" << num;
  }
  EXPECT_NE(num.find("PLATE2.TAP"), std::string::npos) << "the tape's header names it\n" << num;

  // The TNC tape and its job are as they were; the NUM job names the new
  // tape.
  EXPECT_EQ(testing::ReadFileBytes(*tncTape), tnc) << "the TNC tape was written over";
  const std::vector<std::string> tncJobs = QueuedTapes("TNC");
  ASSERT_EQ(tncJobs.size(), 1u);
  EXPECT_EQ(Lower(tncJobs[0]), Lower("C:\\NEST\\USER\\PROD\\JOB1\\TAPE\\PLATE.TAP"));
  const std::vector<std::string> numJobs = QueuedTapes("NUM");
  ASSERT_EQ(numJobs.size(), 1u);
  EXPECT_EQ(Lower(numJobs[0]), Lower("C:\\NEST\\USER\\PROD\\JOB1\\TAPE\\PLATE2.TAP"));
}

}  // namespace
}  // namespace korv::desktop
