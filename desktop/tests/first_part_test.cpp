// A new shop's first part taken to its machines by the road docs/first-part.md
// writes down, done as the page says: the test reads the page and follows
// it. The site is made by the script lines of the page; the settings the
// page has a shop add go into the workstations' files as it gives them
// (the serial line and the network control's address made the test's
// own); and every key list of the page is done in turn, action by action,
// on a private desktop: a production folder made in the system manager, a
// plate with a slot and two holes drawn in the design program and made a
// component with its minor profiles, a nest of it posted to each machine's
// queue in the nesting program, and the DNC servers started. Then each
// control asks for its program as the page says, a Burny control on the
// shop floor's serial line and a Farley control on the network, and each
// tape is read back by the tape viewer's own reader and held against the
// part: the outline with its corner radii, the slot and the holes where
// they were drawn, each cut whole with the kerf on the scrap side. The page
// is done on the site it writes down, with two cutting machines, and on a
// site whose one cutting machine is the Burny: there the nesting program
// skips the list of post processors, and both nests go to the Burny.

// The tape reader's and Qt's headers before the X headers, whose macros
// (Status) clash with them.
#include "tapetools/tape/tape_loader.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/cut_tape.h"
#include "desktop/page_road.h"
#include "desktop/wait_for.h"
#include "e2e/burny_control.h"
#include "e2e/soak/burny_tcp_control.h"
#include "platform/testing/test_files.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

// The part of the page, as its tape cuts it: a 300 x 150 plate with 10 mm
// corner radii, a slot of centre distance 20 and width 20 whose first end's
// centre is at 60,75, and holes of radius 6 at 200,75 and 250,75 (from the
// plate's bottom left corner). Each hole and slot end is cut whole with the
// kerf inside it (the scrap), each corner with the kerf outside the part.
void ExpectTapeCutsThePart(const std::string& tape, const std::string& wantedDialect) {
  constexpr double kAt = 0.15;
  std::string dialect;
  const std::vector<CutArc> arcs = CutArcs(tape, &dialect);
  ASSERT_EQ(dialect, wantedDialect) << tape;
  std::vector<Circle> tens = Circles(arcs, 10);
  std::vector<Circle> corners;
  std::vector<Circle> slotEnds;
  for (const Circle& c : tens) (c.sweep > 135 ? slotEnds : corners).push_back(c);
  ASSERT_EQ(corners.size(), 4u) << "the four rounded corners\n" << tape;
  double left = corners[0].centre.X;
  double bottom = corners[0].centre.Y;
  for (const Circle& c : corners) {
    left = std::min(left, c.centre.X - 10);
    bottom = std::min(bottom, c.centre.Y - 10);
  }
  const auto expectAt = [&](const Circle& c, double x, double y, const char* what) {
    EXPECT_NEAR(c.centre.X - left, x, kAt) << what;
    EXPECT_NEAR(c.centre.Y - bottom, y, kAt) << what;
  };
  const double cornerAt[4][2] = {{10, 10}, {10, 140}, {290, 10}, {290, 140}};
  for (int i = 0; i < 4; ++i) {
    expectAt(corners[static_cast<std::size_t>(i)], cornerAt[i][0], cornerAt[i][1], "corner");
    EXPECT_NEAR(corners[static_cast<std::size_t>(i)].sweep, 90, 0.5) << "corner";
    for (const CutArc& arc : corners[static_cast<std::size_t>(i)].arcs) {
      EXPECT_TRUE(KerfAwayFromCentre(arc)) << "the kerf of the outline lies outside the part: " << arc.kerf;
    }
  }
  ASSERT_EQ(slotEnds.size(), 2u) << "the slot's two round ends\n" << tape;
  expectAt(slotEnds[0], 60, 75, "slot");
  expectAt(slotEnds[1], 80, 75, "slot");
  const std::vector<Circle> holes = Circles(arcs, 6);
  ASSERT_EQ(holes.size(), 2u) << "the two holes\n" << tape;
  expectAt(holes[0], 200, 75, "hole");
  expectAt(holes[1], 250, 75, "hole");
  for (const std::vector<Circle>* inner : std::vector<const std::vector<Circle>*>{&slotEnds, &holes}) {
    for (const Circle& c : *inner) {
      EXPECT_GE(c.sweep, inner == &holes ? 359.9 : 179.9) << "cut whole";
      for (const CutArc& arc : c.arcs) {
        EXPECT_TRUE(KerfTowardsCentre(arc)) << "the kerf of a hole or slot lies inside it: " << arc.kerf;
      }
    }
  }
}

// A Farley message's check character, as the control works it out: the
// negated sum of the message's character codes in seven bits, 64 added when
// 32 or less, less 1.
char FarleyCheck(const std::string& message) {
  unsigned sum = 0;
  for (char c : message) sum += static_cast<unsigned char>(c);
  unsigned value = (0u - sum) & 127u;
  if (value <= 32) value += 64;
  return static_cast<char>(value - 1);
}

std::string FarleyMessage(const std::string& message) { return message + FarleyCheck(message) + "\r"; }

class FirstPartTest : public PageRoadTest, public ::testing::WithParamInterface<CuttingMachines> {};

TEST_P(FirstPartTest, ANewShopsPartWithHolesGoesToASerialBurnyAndANetworkFarleyMachineByThePage) {
  const bool twoMachines = GetParam() == CuttingMachines::kTwo;
  const std::vector<PageBlock> page = ReadPage("first-part.md");
  ASSERT_NO_FATAL_FAILURE(RunScriptLines(page));

  // The machines: the page's settings, the serial line and the network
  // control's address and port made the test's own.
  e2e::SimulatedBurnyControl serial;
  ASSERT_TRUE(serial.ok());
  soak::BurnyTcpControl network;
  ASSERT_TRUE(network.Listen());
  const int settings = PutSettings(page, GetParam(),
                                   {{"/dev/ttyS0", serial.device()},
                                    {"192.168.1.50,5001", "127.0.0.1," + std::to_string(network.port())}});
  ASSERT_GE(settings, twoMachines ? 5 : 4) << "the page's settings blocks";

  ASSERT_NO_FATAL_FAILURE(DoKeyLists(page));
  // The post processor is chosen by name where there is more than one to
  // choose from, and the list is skipped where there is one.
  EXPECT_EQ(CameUp().count("Select Post Processor"), twoMachines ? 2u : 0u);
  EXPECT_EQ(LeftOut().count("Select Post Processor"), twoMachines ? 0u : 2u);

  // The component holds its holes; the nests' tapes are queued, the serial
  // machine's in Burny, the network machine's in Cell2 (in Burny too where
  // the Burny is the shop's one machine).
  const fs::path folder = Folder("order1");
  ASSERT_TRUE(FileNamed(Sub(folder, "comp"), "PLATE1.cmp").has_value()) << "no PLATE1.cmp in order1";
  std::string serialJob;
  std::string networkJob;
  ASSERT_TRUE(WaitFor([&] {
    const std::string queue = testing::ReadFileBytes(Queue());
    serialJob = LineHolding(queue, "FIRST.TAP,");
    networkJob = LineHolding(queue, "SECOND.TAP,");
    return !serialJob.empty() && !networkJob.empty();
  })) << testing::ReadFileBytes(Queue());
  const std::string queue = testing::ReadFileBytes(Queue());
  EXPECT_LT(queue.find("[Burny]"), queue.find(serialJob)) << queue;
  const std::string serialId = serialJob.substr(0, serialJob.find('='));
  const std::string networkId = networkJob.substr(0, networkJob.find('='));
  EXPECT_EQ(serialId.size(), 8u) << "a Burny program number has 8 digits: " << serialId;
  if (twoMachines) {
    EXPECT_LT(queue.find("[Cell2]"), queue.find(networkJob)) << queue;
    EXPECT_EQ(networkId.find_first_not_of("0123456789"), std::string::npos) << networkId;
    EXPECT_NE(networkId.front(), '0') << "a Farley program number is not padded: " << networkId;
  } else {
    EXPECT_EQ(queue.find("[Cell2]"), std::string::npos) << queue;
    EXPECT_LT(queue.find("[Burny]"), queue.find(networkJob)) << queue;
    EXPECT_EQ(networkId.size(), 8u) << "a Burny program number has 8 digits: " << networkId;
  }

  // The tapes cut the part.
  const std::string serialTape = SentOfTape(folder, serialJob);
  const std::string networkTape = SentOfTape(folder, networkJob);
  ASSERT_FALSE(serialTape.empty());
  ASSERT_FALSE(networkTape.empty());
  {
    SCOPED_TRACE("the Burny tape");
    ExpectTapeCutsThePart(serialTape, kDialectEssi);
  }
  {
    SCOPED_TRACE("the second nest's tape");
    ExpectTapeCutsThePart(networkTape, twoMachines ? kDialectFarley : kDialectEssi);
  }

  // The serial machine: the control asks for the program by its number.
  EXPECT_EQ(BurnyDownload(serial, serialId, serialTape.size()), serialTape);
  std::vector<std::string> sent = {serialId};

  // The network machine: the DNC server of cell2 connects to it; the
  // control asks for the program, takes each line with its check character
  // and acknowledges it.
  const auto deadline = soak::SteadyClock::now() + std::chrono::milliseconds(3 * kWindowWaitMs);
  ASSERT_TRUE(network.Accept(deadline)) << "the DNC server did not connect\n" << Diagnose();
  if (twoMachines) {
    ASSERT_TRUE(network.Send(FarleyMessage("ABSE" + networkId), deadline));
    std::string arrived;
    std::string lines;
    int frames = 0;
    bool ended = false;
    while (!ended) {
      std::size_t cr = arrived.find('\r');
      if (cr == std::string::npos) {
        ASSERT_EQ(network.Receive(arrived, deadline), soak::BurnyTcpControl::Arrival::kBytes)
            << "the Farley transfer stopped after " << frames << " frames\n" << lines;
        continue;
      }
      const std::string message = arrived.substr(0, cr);
      arrived.erase(0, cr + 1);
      ASSERT_GE(message.size(), 5u) << message;
      const std::string body = message.substr(0, message.size() - 1);
      ASSERT_EQ(message.back(), FarleyCheck(body)) << "bad check character: " << message;
      ++frames;
      if (body == "AAAK") continue;
      if (body.rfind("AADA", 0) == 0) {
        lines += body.substr(4) + "\r\n";
      } else {
        ASSERT_EQ(body, "AAEF") << "the server's message";
        ended = true;
      }
      ASSERT_TRUE(network.Send("ABAKp\r", deadline));
    }
    EXPECT_EQ(lines, networkTape);
    {
      SCOPED_TRACE("the Farley lines as the control took them");
      ExpectTapeCutsThePart(lines, kDialectFarley);
    }
    sent.push_back(networkId);
  }

  // Each job marked sent once, and the transfer logged on the drive.
  for (const std::string& id : sent) ExpectSent(id);
}

INSTANTIATE_TEST_SUITE_P(Sites, FirstPartTest, ::testing::Values(CuttingMachines::kOne, CuttingMachines::kTwo),
                         [](const ::testing::TestParamInfo<CuttingMachines>& site) { return SiteName(site.param); });

}  // namespace
}  // namespace korv::desktop
