// Drilling a long beam in the design program, once, in a fresh process: the
// program opens the design holding the component BEAM (a row of 1,000
// holes 12 mm apart and 200 more scattered along it), the component is
// selected and Component/Post Process writes its tape for a machine of
// three spindles, with the "Ultimate" path optimisation. The design and
// the machine lie in a copy of the demo installation. The command line is
// benchmark_program.h's; the input is the installation.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/component/component.h"
#include "common/files/design_file.h"
#include "common/holes/hole_set.h"
#include "common/model/active_set.h"
#include "common/model/design_database.h"
#include "common/model/hole_sets.h"
#include "common/resource_ids/command_ids.h"
#include "common/tests/support/cad_program_run.h"
#include "design/drill/drill_options_dialog.h"
#include "design/shell/design_shell.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

// Must name the file that WriteInstallation writes under the folder's "c" directory.
constexpr const char* kDesignPath = "c:\\nest\\user\\design\\parts\\geometry\\beam.des";
constexpr double kPitch = 12;
constexpr int kScatteredHoles = 200;
constexpr int kUltimate = 5;  // the last of the optimisation levels

// A three-spindle drill line after the demo's configuration.
constexpr const char* kMachine =
    "\r\n[DrillPostProcessors]\r\nDrillPP1=Beam Line,8\r\n"
    "[DrillPP1]\r\nToolStations=1\r\nToolStation1=4,0,2,4,99,0,0,0\r\n"
    "Spindles=3\r\nMinSpindleSep=50\r\nMaxSpindleSep=100\r\n";

// Places the first hole at (20, 30) and the rest to its right, so 1000 holes end at 20 + 999 * 12
// = 12008. The quantity is stored in 16 bits, which limits the row to 32767 holes.
Element* Row(DesignDatabase& design, long holes) {
  HoleSetParams p{};
  p.setKind = kLinearSet;
  p.set.linear.quantity = static_cast<std::int16_t>(holes);
  p.set.linear.pitch = static_cast<float>(kPitch);
  p.holeKind = kRoundHole;
  p.hole.round.diameter = 10;
  Element* set = AppendElement(design, kSetKind);
  set->set.params = p;
  set->set.basePoint = {20, 30};
  GenerateSetHoles(design, set);
  return set;
}

Element* Scattered(DesignDatabase& design, double length) {
  HoleSetParameterBlock block{};
  block.params.holeKind = kRoundHole;
  block.params.hole.round.diameter = 10;
  Element* set = CreateHoleSetEntity(design, block);
  // A fixed seed gives the same holes on every run, so timings can be compared. The unsigned
  // arithmetic wraps by definition, and the shift drops the low bits, which repeat quickly in such
  // a generator.
  unsigned seed = 12345;
  for (int i = 0; i < kScatteredHoles; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double x = 20 + (seed >> 8) % static_cast<unsigned>(length);
    seed = seed * 1103515245u + 12345u;
    // Y runs from 60 to 179, above the row at 30 and inside the plate's height of 200.
    const double y = 60 + (seed >> 8) % 120;
    CreateHoleElement(design, set, x, y);
  }
  return set;
}

// Copies the demo first, because the machine's sections are appended to its ini file. A failed
// copy returns before a design is constructed, so there is nothing to destroy.
bool WriteInstallation(const fs::path& folder, long holes) {
  if (!testing::CopyDemoInstallation(folder)) return false;
  const fs::path ini = folder / "windows" / "dedever32.ini";
  testing::WriteFileBytes(ini, testing::ReadFileBytes(ini) + kMachine);
  DesignDatabase design;
  ConstructDesign(design);
  // Leaves room at both ends of the row: 1000 holes give 12040, and the last one lies at 12008.
  const double length = 40 + static_cast<double>(holes) * kPitch;
  Element* component = CreateComponent(design, "c:", "job1", "BEAM", "", 0);
  component->cmp.lowerLeft = {0, 0};
  component->cmp.upperRight = {length, 200};
  // The profile record ties a set to the component; the post-processor collects holes through the
  // component, not from the whole design.
  AddDrillProfileRecord(design, component, Row(design, holes));
  // With 40 taken off, the scattered X values start at 20 and stay below length - 20.
  AddDrillProfileRecord(design, component, Scattered(design, length - 40));
  const ViewWindow view{-10, -10, length + 10, 210};
  testing::WriteFileBytes(folder / "c" / "nest" / "user" / "design" / "parts" / "geometry" / "beam.des",
                          BuildDesignFileBytes(design, view));
  DestroyDesign(design);
  return true;
}

int CountHoles(const DesignDatabase& design) {
  int holes = 0;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kSetKind) holes += CountSetHoles(e);
  }
  return holes;
}

// Takes the first component, which is enough since the design is written with just one.
Element* FindComponent(DesignDatabase& design) {
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kComponentKind) return e;
  }
  return nullptr;
}

int PostProcess(const fs::path& folder) {
  // Chosen before the shell is made, so that the program's c: paths lead into this folder.
  testing::UseInstallation(folder);
  DesignShell shell;
  testing::CadProgramRun run(shell);
  Element* component = run.Start(kDesignPath) ? FindComponent(CurrentDesign()) : nullptr;
  if (component == nullptr) {
    std::fprintf(stderr, "the design did not open with its component\n");
    // The run is finished on this path too, so the program is closed down even when the design did
    // not open.
    run.Finish();
    return 1;
  }
  AddToActiveSet(nullptr, CurrentDesign(), component, false);
  // Registered before the command is given, because the dialog opens while the command runs and
  // the script has to answer it.
  ScriptDialog("DRILLPPOPTIONS", [](HWND d) {
    SendDlgItemMessage(d, kDrillOptimisationCombo, CB_SETCURSEL, kUltimate, 0);
    for (int id : {kDrillToPrinter, kDrillProgramOutput, kDrillToJobqueue}) {
      // A press toggles the box, so only checked ones are pressed; pressing the others would
      // switch those outputs on.
      if (IsDlgButtonChecked(d, id) == BST_CHECKED) PressDialogButton(d, id);
    }
    PressDialogButton(d, IDOK);
  });
  run.Command(kCommandComponentPostProcess);
  // Counted before Finish, while the shell still has the design open.
  const int holes = CountHoles(CurrentDesign());
  const int status = run.Finish();
  // With an error code file_size does not throw: a missing tape gives the largest uintmax_t, which
  // shows in the printed size, and the status stays that of the run.
  std::error_code ignored;
  const auto bytes =
      fs::file_size(folder / "c" / "nest" / "user" / "prod" / "job1" / "tape" / "BEAM.TAP", ignored);
  std::printf("%d holes, %ju tape bytes\n", holes, static_cast<std::uintmax_t>(bytes));
  return status;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  // The counts cover the row alone. The 200 scattered holes come on top, so the design holds 1200
  // holes at the full count and 250 at the smoke count.
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "installation",
                                             .counted = "holes in the row",
                                             .shopCount = 1000,
                                             .smokeCount = 50,
                                             .make = korv::WriteInstallation,
                                             .work = korv::PostProcess});
}
