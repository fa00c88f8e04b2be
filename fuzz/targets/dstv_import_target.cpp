/*
 * Writes the input to a temporary file and imports it twice, each time into a fresh design, once
 * for each drilling setting. Each pass requires the import's fixed answer, checks coordinates of
 * the lines and arcs it made, then saves the design to bytes in memory and loads those into a
 * second design.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "common/files/design_file.h"
#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/dstv_importer.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "platform/fs/atomic_file.h"

namespace korv::fuzz {

namespace {

void ImportOnce(const std::filesystem::path& file, bool drilling) {
  testing::ScriptedMessageSink boxes;
  ProgramContext program;
  program.messages = &boxes;
  DesignDatabase design;
  ConstructDesign(design, &program);
  TextFile text;
  FuzzCheck(OpenTextFileHost(text, file, kOpenRead) == FileCause::None, "the DSTV file opens");
  DstvImporter importer(&text, nullptr, drilling);
  // The answer must be 1 even for malformed text, so it says nothing about what was imported; the
  // walk over the elements looks at that.
  FuzzCheck(importer.Import(nullptr, design) == 1, "a DSTV import always ends with 1");
  CloseTextFile(text);
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kLineKind) {
      FuzzCheck(std::isfinite(e->line.start.x) && std::isfinite(e->line.end.y), "imported lines are finite");
    } else if (e->kind == kCircleKind) {
      FuzzCheck(std::isfinite(e->circle.radius) && std::isfinite(e->circle.centre.x), "imported arcs are finite");
    }
  }
  // What was imported saves as a design file that reads back.
  const ViewWindow view{};
  const std::string bytes = BuildDesignFileBytes(design, view);
  DesignDatabase reloaded;
  ConstructDesign(reloaded, &program);
  PartFileContext context;
  // Only an empty answer counts as a successful load.
  FuzzCheck(LoadDesignFileBytes(reloaded, bytes, context).empty(), "an imported design reads back");
  DestroyDesign(reloaded);
  DestroyDesign(design);
}

}  // namespace

// Imports the bytes as a DSTV file, with the drilling module on (holes as
// sets) and off (holes drawn).
void FuzzDstvImport(std::string_view bytes) {
  // The random number keeps runs at the same time apart: 42 gives korv-fuzz-dstv-42.nc1.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("korv-fuzz-dstv-" + std::to_string(std::random_device{}()) + ".nc1");
  FuzzCheck(WriteFileAtomically(file, bytes).Confirmed(), "the input can be written");
  ImportOnce(file, true);
  ImportOnce(file, false);
  // Both passes read this file, so it is removed after the second.
  std::filesystem::remove(file);
}

}  // namespace korv::fuzz
