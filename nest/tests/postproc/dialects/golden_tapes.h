// The machine classes' byte-exact tapes: each one's class, cut mode,
// settings and options, its file under testdata/nest/postproc/dialects/,
// and a fixture that runs the golden nest through the class again. The
// byte comparison and every read-back of the tapes go through this table;
// the reader of each dialect is in dialect_readings.h.
#pragma once

#include <string>
#include <vector>

#include "nest/tests/postproc/dialects/dialect_fixture.h"
#include "nest/tests/postproc/dialects/golden_run.h"
#include "nest/tests/postproc/dialects/tape_oracle.h"
#include "nest/tests/postproc/dialects/dialect_readings.h"
#include "tapetools/tape/tape_loader.h"

namespace korv::testing {

struct Golden {
  const char* name;
  int kind;
  int cutMode;
  std::string section;
  GoldenOptions options;
  double plateLength = 3000;
  int plasmaProcess = 0;
};

inline const Golden kGoldens[] = {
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
    const double clamp = pp->settings.plateClampIncX;
    NestCuts nest = GoldenRun::Nest(g.options, g.plateLength, clamp);
    nest.chordHeight = pp->settings.chordHeight;
    pp->Cleanup();
    const std::string tape = Tape();
    // Every tape read back onto the nest it cuts.
    if (OracleReads(tape, g.kind, g.cutMode, clamp)) ExpectTapeCutsNest(tape, g.kind, g.cutMode, nest);
    return tape;
  }
};

}  // namespace korv::testing
