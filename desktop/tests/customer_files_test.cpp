// A customer's DSTV and DXF files taken to a drill and a plasma by the road
// docs/customer-files.md writes down, on the site docs/first-part.md made:
// both pages are read and done as a person does them, their script lines
// run, their settings put and every key list done in page order on a
// private desktop, on a site with one cutting machine and on one with two.
// A DSTV plate is imported and made a component with its hole sets (one
// picked twice, so left out) and drilled on a TNC drill of its own
// shop-floor PC; three DXF parts, one drawn in inches, are imported with
// automatic profiling, made components, nested with a marking text and cut
// on the Burny plasma. Each tape is read back and held against the files:
// the drilling tape by the conversational reader of the drilling tests,
// each hole once at its place with its tool, cycle and depth, the thread
// bored at its tap drill; the cutting tape by the tape viewer's reader,
// each part's loops closed with their areas, the holes cut before the
// outline and the kerf on the scrap side, the text marked on the
// nameplate. Then each control asks for its program by its number, the TNC
// on the drill's serial line and the Burny on the shop floor's, and takes
// the tape whole.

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
#include <string>
#include <vector>

#include "desktop/cut_tape.h"
#include "desktop/page_road.h"
#include "desktop/wait_for.h"
#include "design/tests/drill/conversational_tape.h"
#include "e2e/burny_control.h"
#include "e2e/soak/burny_tcp_control.h"
#include "platform/testing/test_files.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The drilled plate: P101.nc1, 10 mm thick, drilled from its bottom left
// corner by the page's TNC drill (feeds of 10 per millimetre of diameter,
// the M16 tapping row 16,14,250, the 118 degree drill point).

constexpr double kPlateThickness = 10;

// One hole of the tape: where it is drilled and with what.
struct Drilled {
  double x, y;
  std::string cycle;
  double diameter;
  double depth;  // into the plate, positive
  double feed;
};

std::vector<Drilled> DrilledHoles(const std::string& tape) {
  std::vector<Drilled> holes;
  for (const testing::CalledTool& call : testing::ReadCallsKeepingLastDefinition(tape)) {
    for (const testing::DrilledPlace& at : call.drilled) {
      holes.push_back({at.x, at.y, call.cycle, 2 * call.radius, -call.depth, call.feed});
    }
  }
  return holes;
}

// How deep a hole through the plate is drilled: past it by the drill's
// point.
double ThroughDepth(double diameter) {
  return kPlateThickness + diameter / 2 / std::tan(118.0 / 2 * M_PI / 180);
}

void ExpectTapeDrillsThePlate(const std::string& tape) {
  struct Expected {
    const char* what;
    double x, y;
    const char* cycle;
    double diameter;
    double depth;
    double feed;
  };
  const Expected expected[] = {
      {"punch mark, with the marking drill", 100, 125, "PECKING", 22, 1, 220},
      {"punch mark, with the marking drill", 300, 125, "PECKING", 22, 1, 220},
      {"blind hole, to its depth", 50, 200, "PECKING", 14, 6, 140},
      {"countersunk hole, its bore", 350, 200, "PECKING", 14, ThroughDepth(14), 140},
      {"countersunk hole, its countersink", 350, 200, "PECKING", 20, 3, 200},
      {"thread, bored at its tap drill", 200, 200, "PECKING", 14, ThroughDepth(14), 140},
      {"thread, tapped at its size", 200, 200, "TAPPING", 16, kPlateThickness, 250},
      {"through hole", 50, 50, "PECKING", 18, ThroughDepth(18), 180},
      {"through hole", 350, 50, "PECKING", 18, ThroughDepth(18), 180},
  };
  const std::vector<Drilled> holes = DrilledHoles(tape);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.what);
    const auto same = [&](const Drilled& h) {
      return std::hypot(h.x - e.x, h.y - e.y) <= 0.05 && h.cycle == e.cycle && std::fabs(h.diameter - e.diameter) <= 0.05;
    };
    const auto found = std::count_if(holes.begin(), holes.end(), same);
    EXPECT_EQ(found, 1) << e.x << "," << e.y << "\n" << tape;
    if (found != 1) continue;
    const Drilled& h = *std::find_if(holes.begin(), holes.end(), same);
    EXPECT_NEAR(h.depth, e.depth, 0.05);
    EXPECT_NEAR(h.feed, e.feed, 0.5);
  }
  // Nothing else: the slot, left out of the component, is not drilled.
  EXPECT_EQ(holes.size(), std::size(expected)) << tape;
}

// ---------------------------------------------------------------------------
// The cut parts: each an outline with its holes, by their areas (mm2).

struct Part {
  const char* name;
  double outline;
  std::vector<double> holes;
};

std::vector<Part> TheCutParts() {
  const double r20 = 20 * 20 - M_PI * 20 * 20 / 4;  // what a 20 mm corner radius takes off a square corner
  return {
      {"flange", M_PI * 152.4 * 152.4, {M_PI * 50.8 * 50.8, M_PI * 12.7 * 12.7, M_PI * 12.7 * 12.7,
                                          M_PI * 12.7 * 12.7, M_PI * 12.7 * 12.7}},
      {"gusset", 300 * 300 - 200 * 200 / 2 - 3 * r20, {60 * 22 + M_PI * 11 * 11}},
      {"nameplate", 200 * 100, {}},
  };
}

bool SameArea(double a, double b) { return std::fabs(std::fabs(a) - b) <= 0.002 * b + 1; }

// The kerf of a loop lies on the scrap side: outside an outline, inside a
// hole. Left of a move is 1, right 3; a counter-clockwise loop has its
// inside on the left.
void ExpectKerfOnTheScrapSide(const CutLoop& loop, bool outline) {
  const bool anticlockwise = loop.area > 0;
  const int scrap = (anticlockwise != outline) ? 1 : 3;
  for (int kerf : loop.kerfs) EXPECT_EQ(kerf, scrap) << (outline ? "an outline" : "a hole") << " of area " << loop.area;
}

// Where the marker starts a text the tape marks: the end of the last move
// before the text's line.
std::optional<CPoint> MarkedAt(const std::string& tape, const std::string& text) {
  const std::size_t line = tape.find("\r\n" + text + "\r\n");
  if (line == std::string::npos) return std::nullopt;
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  LoadTapeText(tape.substr(0, line + 2), entities, switches);
  for (auto entity = entities.rbegin(); entity != entities.rend(); ++entity) {
    if (const auto* move = dynamic_cast<const CLine*>(entity->get())) return move->LEnd;
  }
  return std::nullopt;
}

void ExpectTapeCutsTheParts(const std::string& tape) {
  std::string dialect;
  const std::vector<CutLoop> loops = CutLoops(tape, &dialect);
  ASSERT_EQ(dialect, kDialectEssi) << tape;
  std::vector<Part> parts = TheCutParts();
  std::size_t holes = 0;
  for (const Part& p : parts) holes += p.holes.size();
  ASSERT_EQ(loops.size(), parts.size() + holes) << "every outline and hole cut once, closed\n" << tape;
  const CutLoop* nameplate = nullptr;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const CutLoop& outline = loops[i];
    const bool isOutline = std::none_of(loops.begin(), loops.end(), [&](const CutLoop& other) {
      return &other != &outline && outline.Inside(other);
    });
    if (!isOutline) continue;
    const auto part = std::find_if(parts.begin(), parts.end(), [&](const Part& p) { return SameArea(outline.area, p.outline); });
    ASSERT_NE(part, parts.end()) << "an outline of area " << outline.area << " is none of the parts'";
    SCOPED_TRACE(part->name);
    ExpectKerfOnTheScrapSide(outline, true);
    std::vector<double> inside;
    for (std::size_t j = 0; j < loops.size(); ++j) {
      if (j == i || !loops[j].Inside(outline)) continue;
      EXPECT_LT(j, i) << "a hole is cut before its outline";
      ExpectKerfOnTheScrapSide(loops[j], false);
      inside.push_back(std::fabs(loops[j].area));
    }
    std::vector<double> wanted = part->holes;
    std::sort(inside.begin(), inside.end());
    std::sort(wanted.begin(), wanted.end());
    ASSERT_EQ(inside.size(), wanted.size());
    for (std::size_t k = 0; k < wanted.size(); ++k) EXPECT_TRUE(SameArea(inside[k], wanted[k])) << inside[k];
    if (std::string(part->name) == "nameplate") nameplate = &outline;
    parts.erase(part);
  }
  EXPECT_TRUE(parts.empty()) << parts.size() << " parts are not cut";

  // The flange's bore and bolt holes about its centre, four at 90 degrees
  // on a 9 inch circle.
  const std::vector<CutArc> arcs = CutArcs(tape, &dialect);
  const std::vector<Circle> outer = Circles(arcs, 152.4);
  const std::vector<Circle> bore = Circles(arcs, 50.8);
  const std::vector<Circle> bolts = Circles(arcs, 12.7);
  ASSERT_EQ(outer.size(), 1u);
  ASSERT_EQ(bore.size(), 1u);
  ASSERT_EQ(bolts.size(), 4u);
  EXPECT_NEAR(std::hypot(bore[0].centre.X - outer[0].centre.X, bore[0].centre.Y - outer[0].centre.Y), 0, 0.15);
  for (const Circle& bolt : bolts) {
    const double dx = bolt.centre.X - outer[0].centre.X;
    const double dy = bolt.centre.Y - outer[0].centre.Y;
    EXPECT_NEAR(std::hypot(dx, dy), 114.3, 0.15);
    EXPECT_NEAR(std::min(std::fabs(dx), std::fabs(dy)), 0, 0.15) << "a bolt hole off the flange's axes";
  }

  // The nest's text is marked, without its "!", where it lies: on the
  // nameplate.
  ASSERT_NE(nameplate, nullptr);
  const std::optional<CPoint> marked = MarkedAt(tape, " ORDER 4711");
  ASSERT_TRUE(marked.has_value()) << "the text is not marked\n" << tape;
  EXPECT_GT(marked->X, nameplate->low.X);
  EXPECT_LT(marked->X, nameplate->high.X);
  EXPECT_GT(marked->Y, nameplate->low.Y);
  EXPECT_LT(marked->Y, nameplate->high.Y);
}

// ---------------------------------------------------------------------------
// The TNC control on the drill's serial line: each of its messages a block
// (the text, ETB and the check character of both), each line it is sent
// framed by STX and ETB, its check character and DC1.

constexpr char kSoh = '\x01', kStx = '\x02', kEtx = '\x03', kEot = '\x04', kAck = '\x06', kDc1 = '\x11',
               kEtb = '\x17';

char TncCheck(const std::string& text) {
  unsigned check = 0;
  for (char c : text) check ^= static_cast<unsigned char>(c) & 0x7F;
  return static_cast<char>(check);
}

std::string TncBlock(const std::string& text) { return text + kEtb + TncCheck(text + kEtb); }

// The lines of program `id` as the control takes them, or what went wrong.
std::string TncDownload(e2e::SimulatedBurnyControl& control, const std::string& id, std::string* failure) {
  std::string arrived;
  // The control asks again while the server is still starting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kWindowWaitMs);
  while (arrived.empty() && std::chrono::steady_clock::now() < deadline) {
    control.Send(TncBlock(std::string(1, kSoh) + "H" + id + "E"));
    arrived = control.Receive(3000);
  }
  if (arrived.empty() || arrived[0] != kAck) {
    *failure = "the server did not take the request: " + arrived;
    return {};
  }
  arrived.erase(0, 1);
  std::string lines;
  for (;;) {
    if (!arrived.empty() && arrived[0] == kEtx) break;
    const std::size_t dc1 = arrived.find(kDc1);
    if (dc1 == std::string::npos) {
      const std::string more = control.Receive(kWindowWaitMs);
      if (more.empty()) {
        *failure = "the transfer stopped after:\n" + lines;
        return {};
      }
      arrived += more;
      continue;
    }
    const std::string frame = arrived.substr(0, dc1);
    arrived.erase(0, dc1 + 1);
    const std::size_t etb = frame.find(kEtb);
    if (frame.empty() || frame[0] != kStx || etb == std::string::npos || etb + 2 != frame.size() ||
        frame[etb + 1] != TncCheck(frame.substr(0, etb + 1))) {
      *failure = "a bad block: " + frame;
      return {};
    }
    std::string line = frame.substr(1, etb - 1);
    // A blank the server pads a line with to keep its check above 31.
    if (!line.empty() && line.back() == ' ' && TncCheck(line.substr(0, line.size() - 1) + kEtb) < 32) line.pop_back();
    lines += line + "\r\n";
    control.Send(std::string(1, kAck));
  }
  control.Send(std::string(1, kEot));
  return lines;
}

// ---------------------------------------------------------------------------

class CustomerFilesTest : public PageRoadTest, public ::testing::WithParamInterface<CuttingMachines> {
 protected:
  // The job of the tape `name` in queue `queue`, once it is there.
  std::string JobOf(const std::string& name, const std::string& queue) {
    std::string job;
    WaitFor([&] {
      const std::string jobs = testing::ReadFileBytes(Queue());
      job = LineHolding(jobs, "\\" + name + ",");
      return !job.empty() && jobs.find("[" + queue + "]") < jobs.find(job);
    });
    return job;
  }
};

TEST_P(CustomerFilesTest, ADrilledPlateAndCutPartsReachTheirMachinesByThePages) {
  const bool twoMachines = GetParam() == CuttingMachines::kTwo;
  e2e::SimulatedBurnyControl burny;
  ASSERT_TRUE(burny.ok());
  soak::BurnyTcpControl farley;
  ASSERT_TRUE(farley.Listen());
  const std::vector<PageBlock> firstPart = ReadPage("first-part.md");
  ASSERT_NO_FATAL_FAILURE(RunScriptLines(firstPart));
  PutSettings(firstPart, GetParam(),
              {{"/dev/ttyS0", burny.device()}, {"192.168.1.50,5001", "127.0.0.1," + std::to_string(farley.port())}});
  ASSERT_NO_FATAL_FAILURE(DoKeyLists(firstPart));

  // The drill's shop-floor PC has a serial line of its own.
  e2e::SimulatedBurnyControl tnc;
  ASSERT_TRUE(tnc.ok());
  const std::vector<PageBlock> page = ReadPage("customer-files.md");
  ASSERT_NO_FATAL_FAILURE(RunScriptLines(page));
  ASSERT_EQ(PutSettings(page, GetParam(), {{"/dev/ttyS0", tnc.device()}}), 4) << "the page's settings blocks";
  ASSERT_NO_FATAL_FAILURE(DoKeyLists(page));
  // Three nests chose their post processor by name where there were two,
  // and went to the one there was without the list.
  EXPECT_EQ(CameUp().count("Select Post Processor"), twoMachines ? 3u : 0u);
  EXPECT_EQ(LeftOut().count("Select Post Processor"), twoMachines ? 0u : 3u);

  const fs::path folder = Folder("c4711");
  for (const char* component : {"P101.cmp", "FLANGE.cmp", "GUSSET.cmp", "NAMEPLATE.cmp"}) {
    EXPECT_TRUE(FileNamed(Sub(folder, "comp"), component).has_value()) << "no " << component << " in c4711";
  }

  // The cut parts, queued for the Burny.
  const std::string cutJob = JobOf("PARTS.TAP", "Burny");
  ASSERT_FALSE(cutJob.empty()) << testing::ReadFileBytes(Queue());
  const std::string cutId = cutJob.substr(0, cutJob.find('='));
  EXPECT_EQ(cutId.size(), 8u) << "a Burny program number has 8 digits: " << cutId;
  const std::string cutTape = SentOfTape(folder, cutJob);
  {
    SCOPED_TRACE("the Burny tape");
    ExpectTapeCutsTheParts(cutTape);
  }
  EXPECT_EQ(BurnyDownload(burny, cutId, cutTape.size()), cutTape);
  ExpectSent(cutId);

  // The drilled plate, queued for the TNC drill.
  const std::string drillJob = JobOf("P101.TAP", "TNC");
  ASSERT_FALSE(drillJob.empty()) << "the drilling tape is not queued for the TNC\n"
                                 << testing::ReadFileBytes(Queue());
  const std::string drillId = drillJob.substr(0, drillJob.find('='));
  const std::string drillTape = SentOfTape(folder, drillJob);
  {
    SCOPED_TRACE("the TNC tape");
    ExpectTapeDrillsThePlate(drillTape);
  }
  std::string failure;
  EXPECT_EQ(TncDownload(tnc, drillId, &failure), drillTape) << failure;
  ExpectSent(drillId);
}

INSTANTIATE_TEST_SUITE_P(Sites, CustomerFilesTest, ::testing::Values(CuttingMachines::kOne, CuttingMachines::kTwo),
                         [](const ::testing::TestParamInfo<CuttingMachines>& site) { return SiteName(site.param); });

}  // namespace
}  // namespace korv::desktop
