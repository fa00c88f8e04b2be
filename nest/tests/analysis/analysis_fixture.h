// Shared pieces of the analysis tests: a data tree whose one material cuts
// at 300 mm/min with a 3 s pierce, rapids at 6000 and marks at 3000
// mm/min; a nest on a 3000 x 1500 plate; square parts whose figures can be
// worked by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/component/component.h"
#include "common/geom/line_construct.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/settings/settings.h"
#include "common/tests/settings/test_install.h"
#include "nest/model/nest_model.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

inline constexpr double kFeed = 300;
inline constexpr double kRapid = 6000;
inline constexpr double kMarkRate = 3000;
inline constexpr double kPierceSeconds = 3;

class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramConfiguration() = Configuration{};
    Configuration& c = ProgramConfiguration();
    c.configurationFile = install.windowsDir() / "dedever32.ini";
    c.system.NestRootDir = "\\nest";
    c.user.CurrentProdDrive = "c:";
    c.user.CurrentProdDir = "job1";
    const auto nest = install.driveC() / "nest";
    std::filesystem::create_directories(nest / "user" / "prod" / "job1");
    std::filesystem::create_directories(nest / "Fonts");
    WriteFileBytes(nest / "user" / "prod" / "job1" / "material.dat",
                   "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=OXY\r\n");
    WriteFileBytes(nest / "system" / "mattypes.dat",
                   "[Materials]\r\nMat1=MS\r\n[MS]\r\nDescription=Mild steel\r\nDensity=8\r\n");
    WriteFileBytes(nest / "system" / "process.dat",
                   "[Processes]\r\nProcess1=OXY\r\n[OXY]\r\nRapid=6000\r\nLineMarkRate=3000\r\n"
                   "Thickness1=10mm, 3, 300, 8, 2\r\n");
    ConstructDesign(design);
    header = CreateNestHeader(design);
    header->drive = "c:";
    header->directory = "job1";
    header->name = "plate7.nst";
    header->nest.size[0] = 3000;
    header->nest.size[1] = 1500;
    header->nest.materialNumber = 0;
    SetNestMaterialValues(header);
    BuildPlateOutline(design);
    SetNestProgramId(header, "1234");
  }
  void TearDown() override { DestroyDesign(design); }

  // A square component of the given side, its lower-left corner at its
  // origin, with a line lead-in of `lead` mm from (-lead, side/2) and its
  // lead-out ending at `leadOutEnd`.
  Element* Square(const char* name, double side, double lead, Point leadOutEnd, const char* description = "") {
    Element* profile = SquareProfile(0, 0, side);
    Element* component = CreateComponent(design, "c:", "job1", name, description, 0);
    LeadInRecord in{};
    in.type = 123;
    in.length = lead;
    in.entry = {0, side / 2};
    in.pierce = {-lead, side / 2};
    LeadOutRecord out{};
    out.type = kLeadOutNone;
    out.end = leadOutEnd;
    out.exit = {0, side / 2};
    CreateComponentElement(design, component, profile, kRoleClosedMajor, &in, &out);
    component->cmp.area = side * side;
    return component;
  }
  Element* Square(const char* name, double side, double lead) { return Square(name, side, lead, {0, side / 2}); }

  Element* SquareProfile(double x, double y, double side) {
    Element* profile = CreateProfile(design);
    const Point corners[] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    for (int i = 0; i < 4; ++i) {
      Point b = corners[(i + 1) % 4];
      JoinElementToProfile(nullptr, design, profile, CreateLineTwoPoints(design, corners[i], b, 1), b, true);
    }
    CloseProfile(nullptr, design, profile, &corners[0], kPlateCloseTolerance);
    return profile;
  }

  Element* Place(Element* definition, Point at, std::uint8_t enslaved = 0, std::uint8_t archived = 0) {
    return CreatePlacedInstance(design, definition, at, 0, 1, enslaved, archived, 0);
  }

  Element* Move(Point from, Point to, bool feed) {
    Element* m = AllocateElement(design, kIcmKind);
    m->icm.start = from;
    m->icm.end = to;
    m->icm.feed = feed ? 1 : 0;
    AppendToContainer(design, m);
    return m;
  }

  // Minutes of the lengths at the test's rates.
  static double Minutes(double cut, double rapid, double mark, int pierces) {
    return cut / kFeed + rapid / kRapid + mark / kMarkRate + kPierceSeconds / 60.0 * pierces;
  }

  TestInstall install;
  DesignDatabase design;
  Element* header = nullptr;
};

// One 24-byte record of the line-mark font file.
inline std::string FontRecord(int type, int a, int b, float x1, float y1, float x2, float y2) {
  std::string r(24, '\0');
  auto put16 = [&](int at, int v) {
    r[at] = static_cast<char>(v & 0xFF);
    r[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto putf = [&](int at, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; ++k) r[at + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
  };
  put16(0, type);
  put16(2, a);
  put16(4, b);
  putf(8, x1);
  putf(12, y1);
  putf(16, x2);
  putf(20, y2);
  return r;
}

}  // namespace korv::testing
