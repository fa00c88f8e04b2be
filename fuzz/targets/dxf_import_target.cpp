#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "common/files/design_file.h"
#include "common/model/design_database.h"
#include "common/profile/profile_options.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/dxf_importer.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "platform/fs/atomic_file.h"

namespace korv::fuzz {

namespace {

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void ImportOnce(const std::filesystem::path& file, bool layers, bool automatic) {
  testing::ScriptedMessageSink boxes(IDYES);
  ProgramContext program;
  program.messages = &boxes;
  DesignDatabase design;
  ConstructDesign(design, &program);
  ImportOptions& options = GetImportOptions();
  options.selectedLayers = layers ? 1 : 0;
  options.automatic = automatic ? 1 : 0;
  TextFile text;
  FuzzCheck(OpenTextFileHost(text, file, kOpenRead) == FileCause::None, "the DXF file opens");
  DxfImporter importer(&text, nullptr);
  // The file's own budget keeps block bombs bounded; a smaller one keeps
  // each run short, smaller still where the elements are profiled
  // afterwards (automatic profiling of thousands of overlapping arcs takes
  // its time).
  importer.SetElementBudget(automatic ? 2000 : 20000);
  const int result = importer.Import(nullptr, design);
  FuzzCheck(result == 0 || result == 1, "an import answers 0 or 1");
  CloseTextFile(text);
  options = ImportOptions{};
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kLineKind) {
      FuzzCheck(Finite(e->line.start) && Finite(e->line.end), "imported lines are finite");
    } else if (e->kind == kCircleKind) {
      FuzzCheck(std::isfinite(e->circle.radius) && e->circle.radius > 0 && Finite(e->circle.centre) &&
                    Finite(e->circle.start) && Finite(e->circle.end),
                "imported arcs are finite");
    } else if (e->kind == kTextKind) {
      FuzzCheck(Finite(e->textData.position) && std::isfinite(e->textData.height), "imported texts are finite");
    } else if (e->kind == kPointKind) {
      FuzzCheck(Finite(e->point.position), "imported points are finite");
    }
  }
  // What was imported saves as a design file that reads back.
  const ViewWindow view{};
  const std::string bytes = BuildDesignFileBytes(design, view);
  DesignDatabase reloaded;
  ConstructDesign(reloaded, &program);
  PartFileContext context;
  FuzzCheck(LoadDesignFileBytes(reloaded, bytes, context).empty(), "an imported design reads back");
  DestroyDesign(reloaded);
  DestroyDesign(design);
}

}  // namespace

// Imports the bytes as a DXF file: all layers, the layer choice (every
// layer chosen, as nobody is asked), and with automatic profiling.
void FuzzDxfImport(std::string_view bytes) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("korv-fuzz-dxf-" + std::to_string(std::random_device{}()) + ".dxf");
  FuzzCheck(WriteFileAtomically(file, bytes).Confirmed(), "the input can be written");
  ImportOnce(file, false, false);
  ImportOnce(file, true, true);
  std::filesystem::remove(file);
}

}  // namespace korv::fuzz
