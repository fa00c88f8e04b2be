// The clearance check of a full 3000 x 1500 plate: 1,000 rectangles of
// 60 x 45 with a round hole and a straight lead-in on a 75 x 60 grid (15 mm
// apart, clearance 10), every seventh part pushed to 4 mm from its
// neighbour; the full check, and the incremental check after one part was
// moved. A plain program, not a test.
#include <benchmark/benchmark.h>

#include "common/component/component.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/profile/profile.h"
#include "common/settings/settings.h"
#include "nest/edit/clearance_check.h"
#include "nest/model/nest_model.h"

namespace korv {
namespace {

Element* Rectangle(DesignDatabase& d, double w, double h) {
  Element* profile = CreateProfile(d);
  const Point corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % 4];
    AddProfileElement(d, profile, CreateLineTwoPoints(d, a, b, 1), a, b, kProfileElemKind, 0);
  }
  profile->profile.startPoint = {0, 0};
  profile->profile.flags = kProfileComplete;
  RecomputeProfileMeasures(profile);
  return profile;
}

Element* Hole(DesignDatabase& d, Point c, double r) {
  Element* profile = CreateProfile(d);
  const Point at{c.x + r, c.y};
  AddProfileElement(d, profile, CreateCircle(d, c, r), at, at, kProfileElemKind, 0);
  profile->profile.startPoint = at;
  profile->profile.flags = kProfileComplete;
  RecomputeProfileMeasures(profile);
  return profile;
}

struct Plate {
  ProgramContext program;
  DesignDatabase design;
  std::vector<Element*> parts;
  Plate() {
    ProgramConfiguration() = Configuration{};
    ProgramConfiguration().user.Nest.Clearance = 10;
    ConstructDesign(design, &program);
    Element* header = CreateNestHeader(design);
    header->nest.size[0] = 3000;
    header->nest.size[1] = 1500;
    header->nest.autoClearanceCheck = 1;
    BuildPlateOutline(design);
    Element* component = CreateComponent(design, "c:", "job1", "plate.cmp", "", 0);
    LeadInRecord in{};
    in.type = 123;
    in.entry = {0, 22.5};
    in.pierce = {-5, 22.5};
    LeadOutRecord out{};
    out.type = kLeadOutNone;
    CreateComponentElement(design, component, Rectangle(design, 60, 45), kRoleClosedMajor, &in, &out);
    LeadInRecord none{};
    CreateComponentElement(design, component, Hole(design, {30, 22.5}, 10), kRoleMinor, &none, &out);
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 40; ++col) {
        double x = 10 + 75.0 * col;
        if ((row * 40 + col) % 7 == 3) x -= 11;
        parts.push_back(CreatePlacedInstance(design, component, {x, 10 + 60.0 * row}, 0, 1, 0, 0, 0));
      }
    }
  }
  ~Plate() { DestroyDesign(design); }
};

void BM_FullCheck(benchmark::State& state) {
  Plate plate;
  long failed = 0;
  for (auto _ : state) failed = CheckNestClearance(nullptr, plate.design, false, false);
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_FullCheck)->Unit(benchmark::kMillisecond);

void BM_IncrementalAfterMove(benchmark::State& state) {
  Plate plate;
  CheckNestClearance(nullptr, plate.design, false, false);
  Element* moved = plate.parts[500];
  AddToActiveSet(nullptr, plate.design, moved, false);
  double dx = 3;
  for (auto _ : state) {
    moved->nestElem.position.x += dx;
    dx = -dx;
    CheckNestClearance(nullptr, plate.design, false, true);
  }
}
BENCHMARK(BM_IncrementalAfterMove)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
