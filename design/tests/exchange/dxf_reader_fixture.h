// A design with recorded message boxes and a scripted stand-in for the DXF
// import's dialogs, and the DXF reader run over a file of the test data or
// over bytes written for the test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "common/profile/profile_options.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/dxf_import_ui.h"
#include "design/exchange/dxf_importer.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

class ScriptedDxfUi : public DxfImportUi {
 public:
  bool ChooseLayers(HWND, DxfLayerTable& layers) override {
    ++layerChoices;
    offered = layers.Layers();
    return choose ? choose(layers) : true;
  }
  int AskUnsupportedEntity(HWND, const std::string& name) override {
    asked.push_back(name);
    if (unsupportedAnswers.empty()) return kDxfIgnoreEntity;
    const int answer = unsupportedAnswers.front();
    unsupportedAnswers.pop_front();
    return answer;
  }
  void ProfileImport(HWND, DesignDatabase&) override { ++profiled; }

  std::function<bool(DxfLayerTable&)> choose;
  std::vector<DxfLayer> offered;
  int layerChoices = 0;
  std::deque<int> unsupportedAnswers;
  std::vector<std::string> asked;
  int profiled = 0;
};

class DxfReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetImportOptions() = ImportOptions{};
    program_.messages = &boxes_;
    ConstructDesign(design_, &program_);
  }
  void TearDown() override {
    DestroyDesign(design_);
    GetImportOptions() = ImportOptions{};
  }

  // The importer opens its file without sharing, so each test reads its own
  // copy of a fixture.
  int ImportFixture(const std::string& name, DxfImportUi* ui = nullptr) {
    return ImportBytes(ReadFileBytes(TestDataPath("design/exchange/dxf/" + name)), ui);
  }
  int ImportBytes(const std::string& bytes, DxfImportUi* ui = nullptr, ImportProgress* progress = nullptr) {
    WriteFileBytes(dir_ / "in.dxf", bytes);
    return ImportPath(dir_ / "in.dxf", ui, progress);
  }
  int ImportPath(const std::filesystem::path& path, DxfImportUi* ui = nullptr, ImportProgress* progress = nullptr) {
    TextFile file;
    EXPECT_EQ(OpenTextFileHost(file, path, kOpenRead), FileCause::None);
    DxfImporter importer(&file, progress);
    importer.SetUi(ui);
    const int result = importer.Import(nullptr, design_);
    CloseTextFile(file);
    return result;
  }
  // A file, the lines it makes and the closing message it gives (none: no
  // message).
  struct LinesAndLeftOut {
    const char* what;
    std::string file;
    std::size_t lines;
    const char* leftOut;
  };
  void ExpectLinesAndLeftOut(const LinesAndLeftOut& c) {
    SCOPED_TRACE(c.what);
    ClearDesign(design_);
    boxes_.boxes.clear();
    EXPECT_EQ(ImportBytes(c.file), 1);
    EXPECT_EQ(Of(kLineKind).size(), c.lines);
    EXPECT_EQ(boxes_.Texts(), c.leftOut ? std::vector<std::string>{c.leftOut} : std::vector<std::string>{});
  }
  std::vector<Element*> Of(int kind) const {
    std::vector<Element*> out;
    for (Element* e = design_.first; e != nullptr; e = e->next) {
      if (e->kind == kind) out.push_back(e);
    }
    return out;
  }

  TempDir dir_;
  ScriptedMessageSink boxes_{IDYES};
  ProgramContext program_;
  DesignDatabase design_;
};

}  // namespace korv::testing
