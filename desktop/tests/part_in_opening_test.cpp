// A part put down in another part's opening, at the real screen: a disc
// over the edge of a ring's hole shows in the failed pen once
// Cutting/Clearance Check has run, and a disc put down in the hole after the
// ring is cut before the hole on the Burny tape that Nest/Post Process
// writes. The parts are the test fixture's (testdata/nest/openings): the
// ring of outer diameter 600 with a hole of 400, the disc of 150, each
// entered by a 10 mm lead-in from the left of its outline and the hole from
// inside it.
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/nest_desktop.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"
#include "platform/testing/test_files.h"
#include "tapetools/tape/tape_loader.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

// The ring put down with its lower left corner here: its hole's centre is
// 300 mm up and to the right.
constexpr double kRingX = 1000, kRingY = 300;
constexpr double kHoleX = kRingX + 300, kHoleY = kRingY + 300;
constexpr double kHoleRadius = 200, kDiscRadius = 75;

class PartInOpeningTest : public NestDesktopTest {
 protected:
  // The ring and the disc in the demo's production folder, then the
  // program on a new nest with the ring put down.
  void StartWithTheRing() {
    const fs::path comp = fs::path(DriveC()) / "nest" / "user" / "prod" / "job1" / "comp";
    for (const char* name : {"ring.cmp", "disc.cmp"}) {
      fs::copy_file(testing::TestDataPath("nest") / "openings" / name, comp / name);
    }
    ASSERT_NO_FATAL_FAILURE(StartOnNewNest("openings"));
    ASSERT_NO_FATAL_FAILURE(AddComponentAt("ring", kRingX, kRingY));
  }
  // The disc put down with its centre at (x, y).
  void AddDiscCentredAt(double x, double y) { AddComponentAt("disc", x - kDiscRadius, y - kDiscRadius); }
  // How many pixels around a point of the plate are in the failed pen (the
  // user's TooClose colour, blue in the demo) and in the part's pen (black).
  std::pair<int, int> FailedAndPlainAround(double x, double y) {
    const auto [sx, sy] = At(x, y);
    constexpr int kSide = 7;
    const QImage image = SettledScreen({sx - kSide / 2, sy - kSide / 2, kSide, kSide});
    int failed = 0;
    int plain = 0;
    for (int py = 0; py < image.height(); ++py) {
      for (int px = 0; px < image.width(); ++px) {
        failed += image.pixel(px, py) == qRgb(0, 0, 255);
        plain += image.pixel(px, py) == qRgb(0, 0, 0);
      }
    }
    return {failed, plain};
  }
};

TEST_F(PartInOpeningTest, ADiscOverTheHolesEdgeShowsInTheFailedPenAfterTheCheck) {
  ASSERT_NO_FATAL_FAILURE(StartWithTheRing());
  // Its centre on the hole's right edge: half the disc over the ring.
  ASSERT_NO_FATAL_FAILURE(AddDiscCentredAt(kHoleX + kHoleRadius, kHoleY));
  ClickAt(1800, 100);  // nothing selected
  ASSERT_NO_FATAL_FAILURE(Menu("c", "c"));
  ASSERT_NO_FATAL_FAILURE(Confirm("Clearance Check"));
  ASSERT_TRUE(HandledAllInput()) << Diagnose();
  // The disc's lowest point, 14 mm from the hole's edge and far from the
  // ring's outline.
  const auto [failed, plain] = FailedAndPlainAround(kHoleX + kHoleRadius, kHoleY - kDiscRadius);
  EXPECT_GT(failed, 0) << "the disc is not drawn in the failed pen";
  EXPECT_EQ(plain, 0) << "the disc is drawn in the part's own pen";
}

TEST_F(PartInOpeningTest, ADiscPutDownAfterTheRingIsCutBeforeTheHoleOnTheBurnyTape) {
  ASSERT_NO_FATAL_FAILURE(StartWithTheRing());
  ASSERT_NO_FATAL_FAILURE(AddDiscCentredAt(kHoleX, kHoleY));
  // Nest/Post Process: the demo's one machine, the Burny table; the
  // options as they come (the tape to its file and the job queue).
  ASSERT_NO_FATAL_FAILURE(Menu("n", "p"));
  const std::string options = "Post Processor Options";
  ASSERT_NE(WaitForWindow(options).id, 0u);
  ASSERT_TRUE(WaitForActive(options)) << Diagnose();
  input().Key("Return");
  ASSERT_NO_FATAL_FAILURE(BackInMain(options));
  const fs::path tapes = fs::path(DriveC()) / "nest" / "user" / "prod" / "job1" / "tape";
  std::optional<fs::path> tape;
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& entry : fs::directory_iterator(tapes)) {
      std::string stem = entry.path().stem().string();
      for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (stem == "openings") tape = entry.path();
    }
    return tape.has_value();
  })) << "no tape written\n" << Diagnose();
  ASSERT_TRUE(HandledAllInput()) << Diagnose();

  // Where the tape pierces, in its order: the Burny tape runs from the
  // plate's upper left corner.
  TapeEntityList entities;
  TapeLoad load;
  load.tape = TextLineReader(testing::ReadFileBytes(*tape));
  load.entities = &entities;
  ParseEssiTape(load);
  struct Contour {
    const char* name;
    double x, y;
  };
  const Contour contours[] = {
      {"the disc", kHoleX - kDiscRadius - 10, kHoleY},
      {"the ring's hole", kHoleX - kHoleRadius + 10, kHoleY},
      {"the ring", kRingX - 10, kHoleY},
  };
  std::vector<std::string> cuts;
  for (const auto& entity : entities) {
    const auto* pierce = dynamic_cast<const CPierce*>(entity.get());
    if (pierce == nullptr) continue;
    std::string name = "somewhere else";
    for (const Contour& c : contours) {
      // The parts lie where the pointer put them down, to a pixel.
      if (std::hypot(pierce->PPoint.X - c.x, pierce->PPoint.Y + kPlateHeight - c.y) < 10) name = c.name;
    }
    cuts.push_back(name);
  }
  EXPECT_EQ(cuts, (std::vector<std::string>{"the disc", "the ring's hole", "the ring"}))
      << testing::ReadFileBytes(*tape);
}

}  // namespace
}  // namespace korv::desktop
