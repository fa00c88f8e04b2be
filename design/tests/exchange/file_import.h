// A file imported into a design as File/Import does it: its kind detected
// from its first lines, the importer of that kind made with every module
// on, no progress shown. The import command's own road, for the tests and
// benchmarks that read whole files.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/detect_file_type.h"
#include "design/import/make_importer.h"

namespace korv::testing {

// A design with a program of its own, whose message boxes are recorded and
// answered OK; destroyed with it.
struct DesignAnsweringOk {
  DesignAnsweringOk() {
    program.messages = &boxes;
    ConstructDesign(design, &program);
  }
  ~DesignAnsweringOk() { DestroyDesign(design); }
  DesignAnsweringOk(const DesignAnsweringOk&) = delete;
  DesignAnsweringOk& operator=(const DesignAnsweringOk&) = delete;

  ScriptedMessageSink boxes{IDOK};
  ProgramContext program;
  DesignDatabase design;
};

// What the importer returned, or nothing when the file cannot be opened or
// no importer reads such a file.
inline std::optional<int> ImportAsFileImportDoes(const std::filesystem::path& path, DesignDatabase& design) {
  TextFile file;
  if (OpenTextFileHost(file, path, kOpenRead) != FileCause::None) return std::nullopt;
  NoImportProgress progress;
  std::unique_ptr<Importer> importer = MakeImporter(DetectFileType(file), &file, &progress, ImportModules{});
  const std::optional<int> imported =
      importer != nullptr ? std::optional<int>(importer->Import(nullptr, design)) : std::nullopt;
  CloseTextFile(file);
  return imported;
}

}  // namespace korv::testing
