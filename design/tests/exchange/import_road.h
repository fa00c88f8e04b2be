// A file imported as the File/Import command imports it: its kind
// detected, a file no importer reads refused by name, the importer of its
// kind run into a new design whose boxes are kept. For the tests that hold
// what an import makes and says.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/detect_file_type.h"
#include "design/import/make_importer.h"

namespace korv::testing {

struct CommandImport {
  ImporterKind kind = kImportNone;
  std::string refusal;            // the text refusing the file; empty when it was imported
  std::vector<std::string> said;  // "caption: text" of every box the import showed
};

// `look` sees the design the import made before it goes.
inline CommandImport ImportAsTheCommandDoes(const std::filesystem::path& path,
                                            const std::function<void(const DesignDatabase&)>& look = {}) {
  ScriptedMessageSink boxes(IDOK);
  ProgramContext program;
  program.messages = &boxes;
  DesignDatabase design;
  ConstructDesign(design, &program);
  TextFile file;
  EXPECT_EQ(OpenTextFileHost(file, path, kOpenRead), FileCause::None);
  CommandImport out;
  out.kind = DetectFileType(file);
  out.refusal = ImportRefusal(file, out.kind);
  if (out.refusal.empty()) {
    NoImportProgress progress;
    std::unique_ptr<Importer> importer = MakeImporter(out.kind, &file, &progress, ImportModules{});
    EXPECT_NE(importer, nullptr);
    if (importer != nullptr) importer->Import(nullptr, design);
  }
  CloseTextFile(file);
  if (look) look(design);
  out.said = boxes.CaptionsAndTexts(": ");
  DestroyDesign(design);
  return out;
}

}  // namespace korv::testing
