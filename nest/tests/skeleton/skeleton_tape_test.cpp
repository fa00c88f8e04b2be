// Skeleton pieces on a Burny tape: the cut source the post-processing run
// walks, emitted by the Burny class, moves to each piece's start, switches
// the process on and cuts the piece.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/geom/line_construct.h"
#include "common/profile/profile.h"
#include "nest/skeleton/skeleton_parameters.h"
#include "nest/skeleton/skeleton_source.h"
#include "nest/tests/postproc/dialects/dialect_fixture.h"
#include "nest/tests/postproc/dialects/tape_oracle.h"

namespace korv::testing {
namespace {

// The x and y increments (tenths of a millimetre) of a Burny move block.
bool Increments(const std::string& block, long& dx, long& dy) {
  if (block.empty() || (block[0] != '+' && block[0] != '-')) return false;
  const auto second = block.find_first_of("+-", 1);
  if (second == std::string::npos) return false;
  char* end = nullptr;
  dx = std::strtol(block.c_str(), &end, 10);
  if (end != block.c_str() + second) return false;
  dy = std::strtol(block.c_str() + second, &end, 10);
  return *end == '\0';
}

using SkeletonTapeTest = DialectTest;

TEST_F(SkeletonTapeTest, PiecesAreCutOnABurnyTape) {
  SkeletonParameters p{};
  SetSkeletonDefaults(p);
  p.horizontalFlags = kSkeletonSetOn;  // one line at x = 1500, upwards
  StoreSkeletonParameters(design, p);
  // A 100 mm square across the line splits it in two pieces.
  Element* profile = CreateProfile(design);
  const Point corners[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  for (int i = 0; i < 4; ++i) {
    Point b = corners[(i + 1) % 4];
    JoinElementToProfile(nullptr, design, profile, CreateLineTwoPoints(design, corners[i], b, 1), b, true);
  }
  CloseProfile(nullptr, design, profile, &corners[0], kPlateCloseTolerance);
  Element* component = CreateComponent(design, "c:", "job1", "sq.cmp", "", 0);
  CreateComponentElement(design, component, profile, kRoleClosedMajor, nullptr, nullptr);
  CreatePlacedInstance(design, component, {1450, 700}, 0, 1, 0, 0, 0);

  auto pp = Make(kBurnyKind, 0);
  pp->current = pp->lastLineTo = {0, 0};
  auto source = MakeSkeletonCutSource(header);
  ASSERT_NE(source, nullptr);
  pp->EmitSkeletonCuts(*source, 0);
  // Where the tool went with the process off and on.
  long x = 0, y = 0;
  bool cutting = false;
  std::vector<std::string> path;
  for (const std::string& block : Written(*pp)) {
    long dx = 0, dy = 0;
    if (block == "7") cutting = true;
    if (block == "8") cutting = false;
    if (!Increments(block, dx, dy)) continue;
    x += dx;
    y += dy;
    path.push_back(std::string(cutting ? "cut " : "to ") + std::to_string(x) + "," + std::to_string(y));
  }
  // Tenths: from the origin to (1500, 15), cut to 690; to 810, cut to 1485.
  EXPECT_EQ(path, (std::vector<std::string>{"to 15000,150", "cut 15000,6900", "to 15000,8100", "cut 15000,14850"}));
  // The tape read back onto the nest: the pieces, and nothing of the part,
  // which has no lead-in to be cut by.
  std::string tape;
  for (const std::string& block : Written(*pp)) tape += block + "\r\n";
  ExpectTapeCutsNest(tape, kBurnyKind, 0, NestCutsOf(header, 0, {0, 0}));
}

}  // namespace
}  // namespace korv::testing
