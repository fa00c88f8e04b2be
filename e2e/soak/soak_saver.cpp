/*
 * Waits a random gap, changes the nest options, saves them, reads them back and records the
 * outcome, round after round until the wall clock reaches the given end. The options meant to be
 * saved and the options read back are turned into text by the same function, and comparing the two
 * texts decides whether a completed save counts as good. One seeded generator supplies the gaps
 * and the values.
 */
#include "e2e/soak/soak_saver.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "e2e/soak/soak_records.h"
#include "e2e/soak/soak_site.h"
#include "sysman/core/nest_options.h"

namespace korv::soak {

namespace {

std::string Told(const NestOptions& o) {
  char text[160];
  std::snprintf(text, sizeof text,
                "AllowKerfProg=%d NestCheck=%d TracePlateOutline=%d PrePiercingEnabled=%d PrePiercingThickness=%g",
                o.AllowKerfProg, o.NestCheck, o.TracePlateOutline, o.PrePiercingEnabled,
                static_cast<double>(o.PrePiercingThickness));
  return text;
}

}  // namespace

int RunSaver(const std::filesystem::path& records, std::int64_t endWallMs, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> gap(kSaveGapMin, kSaveGapMax);
  std::uniform_int_distribution<int> flag(0, 1);
  constexpr float kThicknesses[] = {10, 20, 25, 50};
  // Both bounds are inclusive, so the four thicknesses give an index from 0 to 3.
  std::uniform_int_distribution<int> thickness(0, static_cast<int>(std::size(kThicknesses)) - 1);
  for (;;) {
    const auto next = std::chrono::milliseconds(static_cast<long long>(gap(random) * 1000));
    const std::int64_t wake = WallNowMs() + next.count();
    // Sleeps in short steps, so the end is kept.
    while (WallNowMs() < wake && WallNowMs() < endWallMs) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The wait also stops at the end time, so this check keeps a new save from starting then. A
    // save already begun is still finished and recorded.
    if (WallNowMs() >= endWallMs) break;
    SaveRecord save;
    save.wallMs = WallNowMs();
    // Read afresh each round: the untouched copy goes to the save along with the changed one, and
    // fields not drawn below keep the value just read.
    const NestOptions base = ReadNestOptions(kNestOptionsFolder);
    NestOptions mine = base;
    mine.AllowKerfProg = flag(random);
    mine.NestCheck = flag(random);
    mine.TracePlateOutline = flag(random);
    mine.PrePiercingEnabled = flag(random);
    mine.PrePiercingThickness = kThicknesses[thickness(random)];
    save.saved = Told(mine);
    std::string error;
    const NestOptionsSave result = SaveNestOptions(kNestOptionsFolder, base, mine, false, &error);
    save.readBack = Told(ReadNestOptions(kNestOptionsFolder));
    if (result == NestOptionsSave::ChangedMeanwhile) {
      save.status = "changed meanwhile by another program";
    } else if (result == NestOptionsSave::Failed) {
      save.status = "not saved: " + error;
    } else {
      // Only the five fields that Told prints take part in this comparison.
      save.status = save.readBack == save.saved ? "ok" : "read back otherwise than saved";
    }
    AppendRecordLine(records, Fields(save));
  }
  return 0;
}

}  // namespace korv::soak
