// Opening design files in the design program, once, in a fresh process:
// a zero-filled file as large as the large design, which the program
// refuses by its header, then the large design itself (large_design.h:
// 100,000 elements), read and drawn. The program starts with no design and
// opens each as its start-up opens the design its command line names; for
// each the time, the bytes read and how far the process's memory rose are
// printed, and the run fails when the memory rose by more than the bound
// times the file's size, or when the zero-filled file is not refused with
// "File not of Korvaline format". The command line is benchmark_program.h's;
// the input is the installation.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/files/design_file.h"
#include "common/model/design_database.h"
#include "common/tests/support/cad_program_run.h"
#include "design/shell/design_shell.h"
#include "design/tests/shell/large_design.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/test_files.h"
#include "platform/win/test_hooks.h"

namespace korv {
namespace {

constexpr const char* kZerosPath = "c:\\nest\\user\\design\\parts\\geometry\\zeros.des";

std::filesystem::path ZerosFile(const std::filesystem::path& folder) {
  return testing::LargeDesignFile(folder).parent_path() / "zeros.des";
}

bool WriteInstallation(const std::filesystem::path& folder, long elements) {
  if (!testing::WriteLargeDesignInstallation(folder, elements)) return false;
  testing::WriteFileBytes(ZerosFile(folder),
                          std::string(std::filesystem::file_size(testing::LargeDesignFile(folder)), '\0'));
  return true;
}

int Open(const std::filesystem::path& folder) {
  testing::UseInstallation(folder);
  DesignShell shell;
  testing::CadProgramRun run(shell);
  if (!run.Start("")) {
    std::fprintf(stderr, "the program did not start\n");
    run.Finish();
    return 1;
  }
  ScriptMessageBoxAnswer(IDOK);
  testing::ReadGauge refusal;
  shell.OpenCommandLine(kZerosPath);
  run.Pump();
  int status = testing::ReportRead("zero-filled design", std::filesystem::file_size(ZerosFile(folder)), refusal);
  const std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
  if (boxes.empty() || boxes.back().text != kNotKorvalineFormatText) {
    std::fprintf(stderr, "the zero-filled design was not refused by its header\n");
    status = 1;
  }

  testing::ReadGauge load;
  shell.OpenCommandLine(testing::kLargeDesignPath);
  run.Pump();
  if (CurrentDesign().first == nullptr) {
    std::fprintf(stderr, "the design did not open\n");
    status = 1;
  } else if (testing::ReportRead("design", std::filesystem::file_size(testing::LargeDesignFile(folder)), load) != 0) {
    status = 1;
  }
  const int finished = run.Finish();
  return status != 0 ? status : finished;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "installation",
                                             .counted = "elements",
                                             .shopCount = 100000,
                                             .smokeCount = 20000,
                                             .make = korv::WriteInstallation,
                                             .work = korv::Open});
}
