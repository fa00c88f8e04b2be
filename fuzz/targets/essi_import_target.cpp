/*
 * Takes one input from file to design and back: the bytes go to a temporary file, the importer
 * fills a design from it, the elements are checked, and the design is saved to bytes in memory and
 * loaded into a second one. Both designs are constructed with the same program context.
 */
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "common/files/design_file.h"
#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/essi_importer.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "platform/fs/atomic_file.h"

namespace korv::fuzz {

namespace {

// False when either coordinate is infinite or NaN.
bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// Imports the bytes as ESSI code: the import ends, everything it made is
// finite, and the design saves and reads back.
void FuzzEssiImport(std::string_view bytes) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("korv-fuzz-essi-" + std::to_string(std::random_device{}()) + ".esi");
  FuzzCheck(WriteFileAtomically(file, bytes).Confirmed(), "the input can be written");
  // Declared before the context that points at it, so it is destroyed later than the context.
  testing::ScriptedMessageSink boxes;
  ProgramContext program;
  program.messages = &boxes;
  DesignDatabase design;
  ConstructDesign(design, &program);
  TextFile text;
  FuzzCheck(OpenTextFileHost(text, file, kOpenRead) == FileCause::None, "the ESSI file opens");
  EssiImporter importer(&text, nullptr);
  FuzzCheck(importer.Import(nullptr, design) == 1, "an ESSI import always ends with 1");
  CloseTextFile(text);
  // The text is closed and the checks below work on the design in memory, so the file is no longer
  // needed.
  std::filesystem::remove(file);
  // Input that yields no elements skips this loop, but the empty design must still save and load.
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kLineKind) {
      FuzzCheck(Finite(e->line.start) && Finite(e->line.end), "imported lines are finite");
    } else if (e->kind == kCircleKind) {
      FuzzCheck(std::isfinite(e->circle.radius) && Finite(e->circle.centre) && Finite(e->circle.start) &&
                    Finite(e->circle.end),
                "imported arcs are finite");
    } else if (e->kind == kPointKind) {
      FuzzCheck(Finite(e->point.position), "imported points are finite");
    }
  }
  const ViewWindow view{};
  const std::string saved = BuildDesignFileBytes(design, view);
  DesignDatabase reloaded;
  ConstructDesign(reloaded, &program);
  PartFileContext context;
  FuzzCheck(LoadDesignFileBytes(reloaded, saved, context).empty(), "an imported design reads back");
  DestroyDesign(reloaded);
  DestroyDesign(design);
}

}  // namespace korv::fuzz
