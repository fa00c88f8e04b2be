#include "nest/tests/bench/large_nest.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "common/component/component.h"
#include "common/composition/composition_root.h"
#include "common/files/component_file.h"
#include "common/files/part_files.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/containers.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/settings/settings.h"
#include "common/view/display_switches.h"
#include "nest/files/group_file.h"
#include "nest/files/nest_file.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/skeleton/skeleton_parameters.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProdFolder = "job1";
constexpr const char* kPartName = "PART.CMP";
constexpr const char* kNestName = "LARGE.NST";
constexpr const char* kGroupName = "BIG.GRP";
constexpr const char* kHangerName = "hanger.cmp";
// The hanger nest's plate, its rows and the laser's clamp travel.
constexpr Point kLongPlate{6000, 1500};
constexpr int kHangersInARow = 24;
constexpr double kHangerColumnPitch = 240;
constexpr double kHangerRowPitch = 130;
constexpr const char* kLaserMachine =
    "\r\n[PostProcessors]\r\nPostProc1=Laser,5,1\r\n[PostProc1]\r\nPlateClampIncX=2000\r\n";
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

// A polygon of `sides` corners on the ellipse that fits the part's box,
// its lines put in the profile one after the other (joining each to the
// profile looks along the whole chain).
Element* PolygonOutline(DesignDatabase& design, long sides) {
  auto corner = [sides](long i) {
    const double a = TWO_PI * static_cast<double>(i % sides) / static_cast<double>(sides);
    return Point{kPartWidth / 2 * (1 + std::cos(a)), kPartHeight / 2 * (1 + std::sin(a))};
  };
  Element* profile = CreateProfile(design);
  for (long i = 0; i < sides; ++i) {
    const Point from = corner(i);
    const Point to = corner(i + 1);
    AddProfileElement(design, profile, CreateLineTwoPoints(design, from, to, 1), from, to, kProfileElemKind, 0);
  }
  profile->profile.startPoint = corner(0);
  profile->profile.flags = kProfileComplete;
  RecomputeProfileMeasures(profile);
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

// The part; its outline a polygon of `sides` lines when that is above 0.
Element* Part(DesignDatabase& design, long sides = 0) {
  Element* component = CreateComponent(design, "c:", kProdFolder, kPartName, "", 1);
  LeadInRecord in;
  LeadOutRecord out;
  LineLead({-5, kPartHeight / 2}, {0, kPartHeight / 2}, in, out);
  CreateComponentElement(design, component, sides > 0 ? PolygonOutline(design, sides) : Outline(design),
                         kRoleClosedMajor, &in, &out);
  LineLead({kPartWidth / 2, kPartHeight / 2}, {kPartWidth / 2 + kHoleRadius, kPartHeight / 2}, in, out);
  CreateComponentElement(design, component, Hole(design), kRoleMinor, &in, &out);
  return component;
}

// The part's file as the programs save a part they read: read back and
// written again, so that reading it writes back its very bytes.
std::string SavedPartBytes(const DesignDatabase& design, const Element* part) {
  const std::string made = BuildComponentFileBytes(design, part);
  DesignDatabase scratch;
  ConstructDesign(scratch);
  Element* read = CreateComponent(scratch, "c:", kProdFolder, kPartName, "", 1);
  const std::string saved =
      ReadComponentFileBytes(scratch, read, made).empty() ? BuildComponentFileBytes(scratch, read) : made;
  DestroyDesign(scratch);
  return saved;
}

// The nesting program's part file context.
PartFileContext NestFiles() {
  PartFileContext files;
  files.rootDir = "\\nest";
  files.programTitle = "Nest";
  files.nestingProgram = true;
  return files;
}

// The installation with an empty plate (3000 x 1500 unless given) of the
// demo's first material and PART.CMP (its outline a polygon of `sides` lines
// when that is above 0); `fill` puts the nest's entities on the plate, and
// the nest is written as LARGE.NST.
bool WriteNestInstallation(const fs::path& folder, const std::function<void(DesignDatabase&, Element*)>& fill,
                           long sides = 0, Point plate = {3000, 1500}) {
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
  header->nest.size[0] = plate.x;
  header->nest.size[1] = plate.y;
  header->nest.materialNumber = 1;
  SetNestMaterialValues(header);
  BuildPlateOutline(nest);
  Element* part = Part(nest, sides);
  WriteFileBytes(PartFile(folder), SavedPartBytes(nest, part));
  fill(nest, part);
  DisplaySwitches& show = Switches();
  show.showCuttingOrder = true;
  show.showCuttingDirection = true;
  show.arrowPlacement = ArrowPlacement::kAllElements;
  PartFileContext files = NestFiles();
  const ViewWindow view{-50, -50, plate.x + 50, plate.y + 50};
  WriteFileBytes(NestFile(folder), BuildNestFileBytes(nest, header, files, view));
  DestroyDesign(nest);
  return true;
}

// The nest's entities after `last` moved into the group BIG.GRP, which is
// written to its file and placed once at `at`.
void PlaceAsGroup(DesignDatabase& nest, const fs::path& folder, Element* last, Point at) {
  // The group's members are made on the plate, then moved into it.
  Element* header = CurrentNestHeader(nest);
  Element* group = CreateGroupDefinition(nest, "c:", kProdFolder, kGroupName, "", 1);
  for (Element* e = last->next; e != nullptr;) {
    Element* next = e->next;
    UnlinkFromContainer(nest, e);
    --header->nest.count;
    AppendGroupMember(group, e);
    e = next;
  }
  PartFileContext files = NestFiles();
  std::filesystem::create_directories(GroupFile(folder).parent_path());
  WriteFileBytes(GroupFile(folder), BuildGroupFileBytes(nest, group, files));
  CreatePlacedInstance(nest, group, at, 0, 1, 0, 0, 0)->order = 1;
}

// The demo's hanger read from its component file into the nest.
Element* DemoHanger(DesignDatabase& nest, const fs::path& folder) {
  Element* hanger = CreateComponent(nest, "c:", kProdFolder, kHangerName, "", 1);
  const std::string bytes = ReadFileBytes(ProdFolder(folder) / "comp" / kHangerName);
  return ReadComponentFileBytes(nest, hanger, bytes).empty() ? hanger : nullptr;
}

// Moves zigzagging across the plate from (100, 100), rapid and feed in turn.
void AddMoves(DesignDatabase& nest, long moves) {
  for (long i = 0; i < moves; ++i) {
    const double x = 100 + static_cast<double>(i % 2800);
    const double y = 100 + static_cast<double>((i / 2800) % 1300) + (i % 2 == 0 ? 0.5 : 0.0);
    CreateInterCutMove(nest, x, y, static_cast<std::uint8_t>(i % 2));
  }
}

}  // namespace

fs::path PartFile(const fs::path& folder) { return ProdFolder(folder) / "comp" / kPartName; }
fs::path GroupFile(const fs::path& folder) { return ProdFolder(folder) / "group" / kGroupName; }
fs::path NestFile(const fs::path& folder) { return ProdFolder(folder) / "nest" / kNestName; }

bool WriteLargeNestInstallation(const fs::path& folder, long parts) {
  return WriteNestInstallation(folder, [parts](DesignDatabase& nest, Element* part) {
    for (long i = 0; i < parts; ++i) {
      const long row = i / kPartsInARow;
      const long column = i % kPartsInARow;
      Point at{10 + column * kColumnPitch, 10 + row * kRowPitch};
      if (column > 0 && i % 7 == 3) at.x -= 11;
      Element* placed = CreatePlacedInstance(nest, part, at, 0, 1, 0, 0, 0);
      placed->order = static_cast<std::uint32_t>(i + 1);
    }
  });
}

bool WriteMovesNestInstallation(const fs::path& folder, long moves) {
  return WriteNestInstallation(folder, [moves](DesignDatabase& nest, Element* part) {
    CreatePlacedInstance(nest, part, {10, 10}, 0, 1, 0, 0, 0)->order = 1;
    AddMoves(nest, moves);
  });
}

bool WriteLargeComponentInstallation(const fs::path& folder, long sides) {
  return WriteNestInstallation(
      folder, [](DesignDatabase& nest, Element* part) { CreatePlacedInstance(nest, part, {10, 10}, 0, 1, 0, 0, 0); },
      sides);
}

bool WriteLargeGroupInstallation(const fs::path& folder, long moves) {
  return WriteNestInstallation(folder, [&folder, moves](DesignDatabase& nest, Element* part) {
    Element* last = CurrentNestHeader(nest)->nest.last;
    CreatePlacedInstance(nest, part, {10, 10}, 0, 1, 0, 0, 0);
    AddMoves(nest, moves);
    PlaceAsGroup(nest, folder, last, {10, 10});
  });
}

bool WriteHangerNestInstallation(const fs::path& folder, long parts) {
  bool made = false;
  const bool written = WriteNestInstallation(
      folder,
      [&folder, &made, parts](DesignDatabase& nest, Element*) {
        Element* hanger = DemoHanger(nest, folder);
        if (hanger == nullptr) return;
        Element* last = CurrentNestHeader(nest)->nest.last;
        for (long i = 0; i < parts; ++i) {
          const Point corner{100 + (i % kHangersInARow) * kHangerColumnPitch,
                             100 + static_cast<double>(i / kHangersInARow) * kHangerRowPitch};
          // A hanger turned half a turn about its origin fills the same box
          // from its opposite corner.
          const bool turned = i % 2 == 1;
          const Point at = turned ? Point{corner.x + 200, corner.y + 100} : corner;
          CreatePlacedInstance(nest, hanger, at, turned ? PI : 0, 1, 0, 0, 0)->order =
              static_cast<std::uint32_t>(i + 1);
        }
        PlaceAsGroup(nest, folder, last, {0, 0});
        SkeletonParameters skeleton{};
        SetSkeletonDefaults(skeleton);
        skeleton.horizontalFlags = kSkeletonSetOn;
        skeleton.horizontalQuantity = 5;
        skeleton.verticalFlags = kSkeletonSetOn;
        skeleton.verticalQuantity = 2;
        StoreSkeletonParameters(nest, skeleton);
        made = true;
      },
      0, kLongPlate);
  if (!written || !made) return false;
  const fs::path configuration = folder / "windows" / "dedever32.ini";
  WriteFileBytes(configuration, ReadFileBytes(configuration) + kLaserMachine);
  return true;
}

LargeNestProgram::LargeNestProgram(const fs::path& folder) : folder_(folder) { UseInstallation(folder); }

namespace {

std::string NestCommandLine() {
  return std::string("c:\\nest\\user\\prod\\") + kProdFolder + "\\nest\\" + kNestName;
}

}  // namespace

bool LargeNestProgram::Start() {
  return run_.Start(NestCommandLine()) && shell_.document != nullptr && CurrentNestHeader(*shell_.document) != nullptr;
}

bool LargeNestProgram::StartEmpty() { return run_.Start(""); }

bool LargeNestProgram::Open() {
  shell_.OpenCommandLine(NestCommandLine());
  run_.Pump();
  return shell_.document != nullptr && CurrentNestHeader(*shell_.document) != nullptr;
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

BenchmarkProgram NestFileKindBenchmark(NestFileKind kind) {
  return {.inputName = "installation",
          .counted = kind.counted,
          .shopCount = kind.shopCount,
          .smokeCount = kind.smokeCount,
          .make = kind.make,
          .work = [kind](const fs::path& folder) {
            LargeNestProgram program(folder);
            if (!program.StartEmpty()) {
              std::fprintf(stderr, "the program did not start\n");
              program.Finish();
              return 1;
            }
            ReadGauge gauge;
            if (!program.Open() || PlacedParts(program.Nest()) != 1) {
              std::fprintf(stderr, "the nest did not open\n");
              program.Finish();
              return 1;
            }
            const int status = ReportRead(kind.what, fs::file_size(kind.file(folder)), gauge);
            const int finished = program.Finish();
            return status != 0 ? status : finished;
          }};
}

}  // namespace korv::testing
