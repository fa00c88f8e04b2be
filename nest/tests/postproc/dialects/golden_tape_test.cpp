// Whole tapes of one small fixed nest, per machine class and output mode,
// against tapes written out by hand from the classes' block and code
// tables; and each tape read back by the viewer's reader of its dialect,
// which must give the nest's cutting path again.
#include <gtest/gtest.h>

#include <cmath>

#include "nest/tests/postproc/dialects/dialect_fixture.h"
#include "nest/tests/postproc/dialects/golden_run.h"
#include "platform/testing/test_files.h"
#include "tapetools/tape/tape_loader.h"

namespace korv {
namespace {

using testing::DialectTest;
using testing::GoldenOptions;
using testing::GoldenRun;
using testing::PathMove;

struct Golden {
  const char* name;
  int kind;
  int cutMode;
  std::string section;
  GoldenOptions options;
  double plateLength = 3000;
  int plasmaProcess = 0;
};

const Golden kGoldens[] = {
    {"burny_default", kBurnyKind, 0, "", {}},
    {"burny_plasma_override", kBurnyKind, 0, "PlasmaOverride=1\r\n", {}},
    {"nce500_height_freeze", kNce500Kind, 0, "HeightControlFreeze=1\r\n", {}, 3000, 1},
    {"nce_burny_default", kNceBurnyKind, 0, "", {}},
    {"burny_looping", kBurnyKind, 0, "", {.looping = true}},
    {"burny_reclamp", kBurnyKind, 0, "PlateClampIncX=500\r\n", {.text = false}, 1000},
    {"num1060_mode1", kNum1060Kind, 1, "", {}},
    {"num1060_mode2", kNum1060Kind, 2, "", {}},
    {"num1060_arc_splitting", kNum1060Kind, 1, "ArcSplitting=1\r\n", {}},
    {"digisaf_mode1", kDigiSafKind, 1, "", {}},
    {"digisaf_mode2", kDigiSafKind, 2, "", {}},
    {"laser_mode1", kLaserKind, 1, "", {}},
    {"laser_mode2", kLaserKind, 2, "", {}},
    {"farley_mode1", kFarleyKind, 1, "", {}},
    {"farley_mode2", kFarleyKind, 2, "", {}},
};

class GoldenTapeTest : public DialectTest {
 protected:
  // Runs the nest through a class; the tape written and the path driven.
  std::string Produce(const Golden& g, std::vector<PathMove>* path = nullptr) {
    header->nest.size[0] = g.plateLength;
    auto pp = Make(g.kind, g.cutMode, g.section);
    pp->plasmaProcess = g.plasmaProcess;
    GoldenRun run(*pp);
    run.Run(g.options);
    if (path != nullptr) *path = run.Path();
    EXPECT_TRUE(pp->TapeWritten());
    pp->Cleanup();
    return Tape();
  }
};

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

// The reader chosen by the class, not by looking at the tape.
using Reader = void (*)(TapeLoad&);
Reader ReaderOf(int kind) {
  switch (kind) {
    case kNum1060Kind:
    case kDigiSafKind:
      return ParseNumWordAddress;
    case kLaserKind:
      return ParseBystronicWordAddress;
    case kFarleyKind:
      return ParseFarleyWordAddress;
    default:
      return ParseEssiTape;
  }
}

// The moves of a tape as the reader draws them, in plate coordinates:
// `shift` is where the reader's (0, 0) lies on the plate. Lines that go
// nowhere (blocks without a move) are left out; pierce symbols too.
std::vector<ReadMove> ReadBack(const std::string& tape, Reader reader, const Point& shift) {
  TapeEntityList entities;
  TapeLoad load;
  load.tape = TextLineReader(tape);
  load.entities = &entities;
  std::string first;
  // The first header line is no block of any dialect.
  if (!ReadTapeLine(load, first) || first.empty() || first[0] != '-') load.tape.Seek(0);
  reader(load);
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

bool IsBurnyFamily(int kind) { return kind == kBurnyKind || kind == kNce500Kind || kind == kNceBurnyKind; }

// Incremental tapes and readers that know no origin block start the
// reader at the tape's origin.
Point ReaderShift(int kind, int cutMode) {
  const bool absolute = !IsBurnyFamily(kind) && cutMode == 1;
  return absolute ? Point{0, 0} : GoldenRun::kOrigin;
}

TEST_F(GoldenTapeTest, EachTapeReadBackGivesTheCuttingPath) {
  for (const Golden& g : kGoldens) {
    // A reclamped tape is in the coordinates of each clamp position; the
    // laser reader knows no incremental blocks.
    if (g.options.gridParts != 0 || g.plateLength != 3000 || (g.kind == kLaserKind && g.cutMode == 2)) continue;
    SCOPED_TRACE(g.name);
    std::vector<PathMove> path;
    const std::string tape = Produce(g, &path);
    const double tolerance = IsBurnyFamily(g.kind) ? 0.1 : 0.01;
    ExpectSamePath(ReadBack(tape, ReaderOf(g.kind), ReaderShift(g.kind, g.cutMode)), path, tolerance);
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
