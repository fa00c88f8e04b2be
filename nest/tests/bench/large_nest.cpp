#include "nest/tests/bench/large_nest.h"

#include <cstdio>

#include "common/component/component.h"
#include "common/composition/composition_root.h"
#include "common/files/component_file.h"
#include "common/files/part_files.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/settings/settings.h"
#include "common/view/display_switches.h"
#include "nest/files/nest_file.h"
#include "nest/model/nest_model.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProdFolder = "job1";
constexpr const char* kPartName = "PART.CMP";
constexpr const char* kNestName = "LARGE.NST";
constexpr double kPartWidth = 40;
constexpr double kPartHeight = 25;
constexpr double kHoleRadius = 6;
constexpr int kPartsInARow = 50;
constexpr double kColumnPitch = kPartWidth + 15;
constexpr double kRowPitch = kPartHeight + 12;

fs::path ProdFolder(const fs::path& folder) { return folder / "c" / "nest" / "user" / "prod" / kProdFolder; }

Element* Outline(DesignDatabase& design) {
  Element* profile = CreateProfile(design);
  const Point corners[] = {{0, 0}, {kPartWidth, 0}, {kPartWidth, kPartHeight}, {0, kPartHeight}};
  for (int i = 0; i < 4; ++i) {
    Point to = corners[(i + 1) % 4];
    JoinElementToProfile(nullptr, design, profile, CreateLineTwoPoints(design, corners[i], to, 1), to, true);
  }
  CloseProfile(nullptr, design, profile, &corners[0], kPlateCloseTolerance);
  return profile;
}

Element* Hole(DesignDatabase& design) {
  const Point centre{kPartWidth / 2, kPartHeight / 2};
  const Point at{centre.x + kHoleRadius, centre.y};
  Element* profile = CreateProfile(design);
  AddProfileElement(design, profile, CreateCircle(design, centre, kHoleRadius), at, at, kProfileElemKind, 0);
  profile->profile.startPoint = at;
  profile->profile.flags = kProfileComplete;
  RecomputeProfileMeasures(profile);
  return profile;
}

// A line lead-in from `pierce` to `entry`, and no lead-out.
void LineLead(const Point& pierce, const Point& entry, LeadInRecord& in, LeadOutRecord& out) {
  in = LeadInRecord{};
  in.type = 123;
  in.entry = entry;
  in.pierce = pierce;
  in.length = PointDistance(pierce, entry);
  in.side = 1;
  out = LeadOutRecord{};
  out.type = kLeadOutNone;
  out.end = entry;
  out.exit = entry;
}

Element* Part(DesignDatabase& design) {
  Element* component = CreateComponent(design, "c:", kProdFolder, kPartName, "", 1);
  LeadInRecord in;
  LeadOutRecord out;
  LineLead({-5, kPartHeight / 2}, {0, kPartHeight / 2}, in, out);
  CreateComponentElement(design, component, Outline(design), kRoleClosedMajor, &in, &out);
  LineLead({kPartWidth / 2, kPartHeight / 2}, {kPartWidth / 2 + kHoleRadius, kPartHeight / 2}, in, out);
  CreateComponentElement(design, component, Hole(design), kRoleMinor, &in, &out);
  return component;
}

}  // namespace

bool WriteLargeNestInstallation(const fs::path& folder, long parts) {
  if (!CopyDemoInstallation(folder)) return false;
  UseInstallation(folder);
  CuttingSequenceServices sequence;
  ProgramServices services;
  services.sequence = &sequence;
  CompositionRoot root(services);

  DesignDatabase nest;
  ConstructDesign(nest);
  Element* header = CreateNestHeader(nest);
  header->drive = "c:";
  header->directory = kProdFolder;
  header->name = kNestName;
  header->nest.size[0] = 3000;
  header->nest.size[1] = 1500;
  header->nest.materialNumber = 1;
  SetNestMaterialValues(header);
  BuildPlateOutline(nest);
  Element* part = Part(nest);
  WriteFileBytes(ProdFolder(folder) / "comp" / kPartName, BuildComponentFileBytes(nest, part));
  for (long i = 0; i < parts; ++i) {
    const long row = i / kPartsInARow;
    const long column = i % kPartsInARow;
    Point at{10 + column * kColumnPitch, 10 + row * kRowPitch};
    if (column > 0 && i % 7 == 3) at.x -= 11;
    Element* placed = CreatePlacedInstance(nest, part, at, 0, 1, 0, 0, 0);
    placed->order = static_cast<std::uint32_t>(i + 1);
  }
  DisplaySwitches& show = Switches();
  show.showCuttingOrder = true;
  show.showCuttingDirection = true;
  show.arrowPlacement = ArrowPlacement::kAllElements;
  PartFileContext files;
  files.rootDir = "\\nest";
  files.programTitle = "Nest";
  files.nestingProgram = true;
  const ViewWindow view{-50, -50, 3050, 1550};
  WriteFileBytes(ProdFolder(folder) / "nest" / kNestName, BuildNestFileBytes(nest, header, files, view));
  DestroyDesign(nest);
  return true;
}

LargeNestProgram::LargeNestProgram(const fs::path& folder) : folder_(folder) { UseInstallation(folder); }

bool LargeNestProgram::Start() {
  const std::string nest = std::string("c:\\nest\\user\\prod\\") + kProdFolder + "\\nest\\" + kNestName;
  return run_.Start(nest) && shell_.document != nullptr && CurrentNestHeader(*shell_.document) != nullptr;
}

long PlacedParts(const DesignDatabase& nest) {
  const Element* header = CurrentNestHeader(nest);
  long parts = 0;
  for (const Element* e = header != nullptr ? header->nest.first : nullptr; e != nullptr; e = e->next) {
    if (IsPlacedInstance(e)) ++parts;
  }
  return parts;
}

BenchmarkProgram LargeNestBenchmark(std::function<int(LargeNestProgram&)> work) {
  return {.inputName = "installation",
          .counted = "parts",
          .shopCount = kShopNestParts,
          .smokeCount = 60,
          .make = WriteLargeNestInstallation,
          .work = [work = std::move(work)](const fs::path& folder) {
            LargeNestProgram program(folder);
            if (!program.Start()) {
              std::fprintf(stderr, "the nest did not open\n");
              program.Finish();
              return 1;
            }
            const int status = work(program);
            const int finished = program.Finish();
            return status != 0 ? status : finished;
          }};
}

}  // namespace korv::testing
