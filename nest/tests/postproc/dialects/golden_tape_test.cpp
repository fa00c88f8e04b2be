// Whole tapes of one small fixed nest, per machine class and output mode,
// against tapes written out by hand from the classes' block and code
// tables; and each tape read back by the viewer's reader of its dialect,
// which must give the nest's cutting path again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "nest/tests/postproc/dialects/golden_run.h"
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/tests/postproc/dialects/golden_tapes.h"
#include "nest/tests/postproc/dialects/tape_oracle.h"
#include "platform/testing/test_files.h"
#include "tapetools/tape/tape_loader.h"

namespace korv {
namespace {

using testing::Golden;
using testing::GoldenOptions;
using testing::GoldenTapeTest;
using testing::kGoldens;
using testing::GoldenRun;
using testing::PathMove;

TEST_F(GoldenTapeTest, TapesAreWrittenByteForByte) {
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.name);
    const std::string expected =
        testing::ReadFileBytes(testing::TestDataPath(std::string("nest/postproc/dialects/") + g.name + ".tap"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Produce(g), expected);
  }
}

// ---- Reading the tapes back.

struct ReadMove {
  bool arc = false;
  Point end;
  Point centre;
  int direction = 0;
  bool cut = false;
  int kerf = 0;  // the reader's: 0 none, 1 left, 2 off, 3 right
};

using Reader = void (*)(TapeLoad&);

// Every dialect has a reader and tapes of its own: a new one is read back
// like the others, never by a reader of another family.
TEST_F(GoldenTapeTest, EveryDialectHasItsReaderAndGoldenTapes) {
  for (const DialectRow& row : Dialects()) {
    SCOPED_TRACE(row.kind);
    EXPECT_NE(testing::ReadingOf(row.kind), nullptr) << "no row in kDialectReadings";
    EXPECT_TRUE(std::any_of(std::begin(kGoldens), std::end(kGoldens),
                            [&](const Golden& g) { return g.kind == row.kind; }))
        << "no golden tape";
  }
}

Reader ReaderOf(int kind) {
  const testing::DialectReading* r = testing::ReadingOf(kind);
  return r != nullptr ? r->reader : nullptr;
}

// The moves of a tape as the reader draws them, in plate coordinates:
// `shift` is where the reader's (0, 0) lies on the plate. Lines that go
// nowhere (blocks without a move) are left out; pierce symbols too.
std::vector<ReadMove> ReadBack(const std::string& tape, Reader reader, const Point& shift) {
  if (reader == nullptr) {
    ADD_FAILURE() << "the dialect has no reader in kDialectReadings";
    return {};
  }
  const TapeEntityList entities = testing::ReadTapeEntities(tape, reader);
  auto cutOf = [](const CAttribute& a) { return a.AStyle == kStyleSolid && a.AWidth == 2; };
  std::vector<ReadMove> moves;
  for (const auto& entity : entities) {
    if (const auto* line = dynamic_cast<const CLine*>(entity.get())) {
      if (line->Length() < 1e-6) continue;
      moves.push_back({false, {line->LEnd.X + shift.x, line->LEnd.Y + shift.y}, {}, 0, cutOf(line->LAttribute),
                       line->LAttribute.AKerf});
    } else if (const auto* arc = dynamic_cast<const CArc*>(entity.get())) {
      moves.push_back({true, {arc->AEnd.X + shift.x, arc->AEnd.Y + shift.y},
                       {arc->ACentre.X + shift.x, arc->ACentre.Y + shift.y}, arc->ADirection == 1 ? -1 : 1,
                       cutOf(arc->AAttribute), arc->AAttribute.AKerf});
    }
  }
  return moves;
}

// The reader's moves are the path's: kind of move, end, centre and sense,
// cut or rapid, kerf side of every cut; a rapid carries no kerf.
void ExpectSamePath(const std::vector<ReadMove>& read, const std::vector<PathMove>& path, double tolerance) {
  ASSERT_EQ(read.size(), path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    SCOPED_TRACE(i);
    const PathMove& m = path[i];
    const ReadMove& r = read[i];
    EXPECT_EQ(r.arc, m.arc);
    EXPECT_NEAR(r.end.x, m.end.x, tolerance);
    EXPECT_NEAR(r.end.y, m.end.y, tolerance);
    if (m.arc) {
      EXPECT_NEAR(r.centre.x, m.centre.x, tolerance);
      EXPECT_NEAR(r.centre.y, m.centre.y, tolerance);
      EXPECT_EQ(r.direction, m.direction);
    }
    EXPECT_EQ(r.cut, m.cut);
    if (m.cut) {
      EXPECT_EQ(r.kerf, m.kerf == 1 ? 1 : m.kerf == -1 ? 3 : 2);
    } else {
      EXPECT_TRUE(r.kerf == 0 || r.kerf == 2) << r.kerf;
    }
  }
}

bool IsBurnyFamily(int kind) { return !testing::IsWordAddressKind(kind); }

// Incremental tapes and readers that know no origin block start the
// reader at the tape's origin.
Point ReaderShift(int kind, int cutMode) {
  const bool absolute = !IsBurnyFamily(kind) && cutMode == 1;
  return absolute ? Point{0, 0} : GoldenRun::kOrigin;
}

TEST_F(GoldenTapeTest, EachTapeReadBackGivesTheCuttingPath) {
  for (const Golden& g : kGoldens) {
    // A reclamped tape is in the coordinates of each clamp position; the
    // laser's incremental tape never says G91, so no reader can tell its
    // blocks are increments.
    if (g.options.gridParts != 0 || g.plateLength != 3000 || (g.kind == kLaserKind && g.cutMode == 2)) continue;
    SCOPED_TRACE(g.name);
    std::vector<PathMove> path;
    const std::string tape = Produce(g, &path);
    const double tolerance = IsBurnyFamily(g.kind) ? 0.1 : 0.01;
    ExpectSamePath(ReadBack(tape, ReaderOf(g.kind), ReaderShift(g.kind, g.cutMode)), path, tolerance);
  }
}

// How far p lies from the path's move that ends at path[i].
double OffMove(const Point& p, const std::vector<PathMove>& path, std::size_t i) {
  const Point a = i == 0 ? GoldenRun::kOrigin : path[i - 1].end;
  const PathMove& m = path[i];
  if (m.arc) {
    return std::fabs(std::hypot(p.x - m.centre.x, p.y - m.centre.y) - std::hypot(a.x - m.centre.x, a.y - m.centre.y));
  }
  const double dx = m.end.x - a.x, dy = m.end.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A reclamped laser plate is cut once per clamp position, each pass in the
// coordinates of its position; the reader moves the later passes by the
// G29 distance at each G4 M19. With the clamp travel in G29 (the start
// code's @PlateClampIncX@, the plate length when nothing is reclamped)
// every cut the reader draws lies on the nest's cutting path, in the first
// clamp window and beyond it.
TEST_F(GoldenTapeTest, ReclampedLaserTapeIsDrawnOnTheNest) {
  const Golden g{"laser reclamped", kLaserKind, 1,
                 "PlateClampIncX=500\r\nStartCode=%,N@BlockNo@,G29X@PlateClampIncX@Y@PlateY@P@ProgID@H1\r\n",
                 {.text = false}, 1000};
  std::vector<PathMove> path;
  const std::string tape = Produce(g, &path);
  ASSERT_NE(tape.find("G29X500Y"), std::string::npos);
  ASSERT_NE(tape.find("G4M19"), std::string::npos);
  int beyondFirstWindow = 0;
  for (const ReadMove& r : ReadBack(tape, ReaderOf(g.kind), {0, 0})) {
    if (!r.cut) continue;
    double off = 1e300;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i].cut) off = std::fmin(off, OffMove(r.end, path, i));
    }
    EXPECT_LT(off, 0.01) << "cut drawn to (" << r.end.x << ", " << r.end.y << ")";
    beyondFirstWindow += r.end.x > 500.01 ? 1 : 0;
  }
  EXPECT_GT(beyondFirstWindow, 0) << "the second clamp position is drawn";
}

// The tape oracle finds a tape that cuts amiss: a side of the square left
// out, a cut the nest has no part of, a pierce that cuts nothing, a
// reclamp block lost, and reclamped tapes that move beyond their clamp
// window.
TEST_F(GoldenTapeTest, TheOracleFindsATapeThatCutsAmiss) {
  struct Case {
    const char* name;
    const char* golden;
    int kind;
    std::string from;
    std::string to;
    const char* fault;
  };
  const Case cases[] = {
      {"a side left out", "num1060_mode1", kNum1060Kind, "X200.00\r\nY200.00\r\n", "Y200.00\r\n",
       "is not cut from (100.000, 100.000) to (200.000, 100.000)"},
      {"a stray cut", "num1060_mode1", kNum1060Kind, "G1X100.00\r\n", "G1X100.00\r\nX130.00\r\nX100.00\r\n",
       "is no part of the nest"},
      {"a pierce that cuts nothing", "num1060_mode1", kNum1060Kind, "M0\r\n", "M0\r\nM70G4F2.50\r\nM71\r\n",
       "a pierce at (400.000, 100.000) in clamp position 1 cuts nothing"},
      {"a reclamp lost", "burny_reclamp", kBurnyKind, "+3000-1600\r\n0\r\n0\r\n", "+3000-1600\r\n0\r\n",
       "positions, the nest needs 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Golden* g = nullptr;
    for (const Golden& row : kGoldens) {
      if (std::string(row.name) == c.golden) g = &row;
    }
    ASSERT_NE(g, nullptr);
    std::string tape = Produce(*g);
    const std::size_t at = tape.find(c.from);
    ASSERT_NE(at, std::string::npos);
    tape.replace(at, c.from.size(), c.to);
    const double clamp = g->plateLength == 3000 ? 0 : 500;
    const std::vector<std::string> faults =
        testing::TapeFaults(tape, c.kind, g->cutMode, GoldenRun::Nest(g->options, g->plateLength, clamp));
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                            [&](const std::string& f) { return f.find(c.fault) != std::string::npos; }))
        << ::testing::PrintToString(faults);
  }
  // Reclamped tapes with a corner of the square moved past the first clamp
  // window: the laser's, which marks its reclamps, and Farley's absolute
  // one, which marks none and whose clamp positions the windows tell.
  struct Reclamped {
    Golden golden;
    const char* fault;
  };
  const Reclamped reclamped[] = {
      {{"laser reclamped", kLaserKind, 1, "PlateClampIncX=500\r\n", {.text = false}, 1000}, "leaves the window"},
      {{"farley reclamped", kFarleyKind, 1, "PlateClampIncX=500\r\n", {.text = false}, 1000},
       "lies in no clamp window"},
  };
  for (const Reclamped& r : reclamped) {
    SCOPED_TRACE(r.golden.name);
    std::string tape = Produce(r.golden);
    const std::size_t at = tape.find("X200.00");
    ASSERT_NE(at, std::string::npos);
    tape.replace(at, 7, "X600.00");
    const std::vector<std::string> faults =
        testing::TapeFaults(tape, r.golden.kind, 1, GoldenRun::Nest(r.golden.options, 1000, 500));
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                            [&](const std::string& f) { return f.find(r.fault) != std::string::npos; }))
        << ::testing::PrintToString(faults);
  }
}

TEST_F(GoldenTapeTest, TwoHundredPartsDoNotDrift) {
  const Golden grids[] = {
      {"burny", kBurnyKind, 0, "", {.gridParts = 200}},
      {"num1060 incremental", kNum1060Kind, 2, "", {.gridParts = 200}},
      {"digisaf absolute", kDigiSafKind, 1, "", {.gridParts = 200}},
      {"laser absolute", kLaserKind, 1, "", {.gridParts = 200}},
      {"farley incremental", kFarleyKind, 2, "", {.gridParts = 200}},
  };
  for (const Golden& g : grids) {
    SCOPED_TRACE(g.name);
    std::vector<PathMove> path;
    const std::string tape = Produce(g, &path);
    ASSERT_GT(path.size(), 200u * 9);
    const double tolerance = IsBurnyFamily(g.kind) ? 0.1 : 0.01;
    ExpectSamePath(ReadBack(tape, ReaderOf(g.kind), ReaderShift(g.kind, g.cutMode)), path, tolerance);
  }
}

}  // namespace
}  // namespace korv
