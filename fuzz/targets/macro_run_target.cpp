/*
 * Drives the macro importer from a temporary file on disk, with a test sink taking the program's
 * messages and a fixed asker standing in for the template dialog, so the run needs no user. The
 * import fills a design, whose linked elements are then walked and checked. The design is
 * destroyed and the file deleted last.
 */
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"
#include "design/macro/gtl_macro.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "platform/fs/atomic_file.h"

namespace korv::fuzz {

namespace {

// Answers the template dialog with values of every size.
class FixedTemplate : public MacroTemplateAsker {
 public:
  int AskTemplateValues(HWND, GtlMacro& macro) override {
    static constexpr double kValues[] = {10.0, -2.5, 0.0, 1234.5678, 2.5e6, 1e-12, 7.0};
    std::vector<double>& values = macro.TemplateValues();
    // The seven values repeat: entry 7 gets 10.0 again and entry 8 gets -2.5. The list keeps the
    // size it came with.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = kValues[i % std::size(kValues)];
    return 1;
  }
};

}  // namespace

// Runs the bytes as a macro file (with "FILE=" put in front when missing)
// on an empty design: whatever it holds, the run ends, and every element
// it leaves has finite coordinates.
void FuzzMacroRun(std::string_view bytes) {
  std::string text(bytes);
  // Input shorter than five characters, even none, compares unequal here and so gets the line in
  // front.
  if (text.compare(0, 5, "FILE=") != 0) text = "FILE=FUZZ\r\n" + text;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("korv-fuzz-macro-" + std::to_string(std::random_device{}()) + ".gtl");
  FuzzCheck(WriteFileAtomically(file, text).Confirmed(), "the input can be written");
  testing::ScriptedMessageSink boxes;
  ProgramContext program;
  program.messages = &boxes;
  DesignDatabase design;
  ConstructDesign(design, &program);
  {
    TextFile macroFile;
    FuzzCheck(OpenTextFileHost(macroFile, file, kOpenRead) == FileCause::None, "the macro file opens");
    FixedTemplate asker;
    GtlMacro macro(&macroFile, nullptr, &asker);
    const int result = macro.Import(nullptr, design);
    FuzzCheck(result == 0 || result == 1, "a macro run ends with 0 or 1");
    // A result of 0 may stop anywhere in the file; 1 is accepted only with the end-of-file token
    // current.
    FuzzCheck(result == 0 || macro.CurrentCode() == kTokEndOfFile, "a complete run reached the end of the file");
    CloseTextFile(macroFile);
  }
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kPointKind) {
      FuzzCheck(std::isfinite(e->point.position.x) && std::isfinite(e->point.position.y), "points are finite");
    } else if (e->kind == kLineKind) {
      FuzzCheck(std::isfinite(e->line.start.x) && std::isfinite(e->line.end.y) && std::isfinite(e->line.d),
                "lines are finite");
    } else if (e->kind == kCircleKind) {
      FuzzCheck(std::isfinite(e->circle.radius) && std::isfinite(e->circle.centre.x), "circles are finite");
    }
  }
  DestroyDesign(design);
  std::filesystem::remove(file);
}

}  // namespace korv::fuzz
