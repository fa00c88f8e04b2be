// The demo installation's production directory job1 holds one component,
// flange.cmp: a 200 x 100 plate part with a line lead-in, written by the
// component writer. The checked-in file is the writer's output byte for
// byte; KORV_WRITE_DEMO_COMPONENT=1 writes it anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/component/component.h"
#include "common/files/component_file.h"
#include "common/geom/line_construct.h"
#include "common/profile/profile.h"
#include "nest/model/nest_model.h"
#include "platform/testing/test_files.h"

namespace korv::testing {
namespace {

std::string DemoComponentBytes() {
  DesignDatabase design;
  ConstructDesign(design);
  design.drive = "c:";
  design.directory = "parts";
  design.name = "flange.des";
  Element* profile = CreateProfile(design);
  const Point corners[] = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
  for (int i = 0; i < 4; ++i) {
    Point b = corners[(i + 1) % 4];
    JoinElementToProfile(nullptr, design, profile, CreateLineTwoPoints(design, corners[i], b, 1), b, true);
  }
  CloseProfile(nullptr, design, profile, &corners[0], kPlateCloseTolerance);
  Element* component = CreateComponent(design, "c:", "job1", "flange.cmp", "Demo flange", 0);
  LeadInRecord in{};
  in.type = 123;
  in.entry = {100, 0};
  in.pierce = {100, -8};
  in.length = 8;
  in.side = 1;
  LeadOutRecord out{};
  out.type = kLeadOutNone;
  CreateComponentElement(design, component, profile, kRoleClosedMajor, &in, &out);
  const std::string bytes = BuildComponentFileBytes(design, component);
  DestroyDesign(design);
  return bytes;
}

TEST(DemoInstallationTest, TheDemoComponentIsTheWritersOutput) {
  const auto file = TestDataPath("demo") / "c" / "nest" / "user" / "prod" / "job1" / "comp" / "flange.cmp";
  const std::string bytes = DemoComponentBytes();
  if (const char* write = std::getenv("KORV_WRITE_DEMO_COMPONENT"); write != nullptr && std::string(write) == "1") {
    WriteFileBytes(file, bytes);
  }
  EXPECT_EQ(ReadFileBytes(file), bytes);
}

}  // namespace
}  // namespace korv::testing
