// Opening a tape of 2 million moves in the tape viewer, once, in a fresh
// process (large_tape.h: round parts cut in short moves, about 42 MB): the
// viewer starts with the tape named on its command line, its frame is
// shown, then the tape is read into its window and drawn with the window's
// own zoom-all view, as the start of the viewer does. The time, the bytes
// read and how far the process's memory rose while the tape was read and
// drawn are printed, and the run fails when the memory rose by more than
// the bound times the file's size, or when a tape of the shop's size took
// more than 5 s of processor time. The tape lies in the tape folder of a
// copy of the demo installation. The command line is benchmark_program.h's;
// the input is the installation.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/forms/app.h"
#include "platform/testing/address_sanitizer.h"
#include "platform/testing/benchmark_program.h"
#include "tapetools/tests/tape/large_tape.h"
#include "tapetools/viewer/jorrel_frame.h"
#include "tapetools/viewer/view_window.h"

namespace korv {
namespace {

constexpr const char* kTapeFolder = "c/nest/user/prod/job1/tape";
constexpr const char* kTapePath = "C:\\NEST\\USER\\PROD\\JOB1\\TAPE\\MOVES.TAP";
constexpr double kShopTapeSeconds = 5;

bool WriteInstallation(const std::filesystem::path& folder, long moves) {
  return testing::CopyDemoInstallation(folder) && testing::WriteMovesTape(folder / kTapeFolder / "MOVES.TAP", moves);
}

int OpenTape(const std::filesystem::path& folder) {
  testing::UseInstallation(folder);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string program = "jorrel";
  std::string tape = kTapePath;
  char* argv[] = {program.data(), tape.data(), nullptr};
  InitForms(2, argv, "jorrel");
  JorrelState state;
  auto frame = std::make_unique<FrmJorrel>(state);
  frame->Show();
  DoEvents();
  testing::ReadGauge gauge;
  frame->LoadCommandLineTape();
  DoEvents();
  int status = 1;
  const std::vector<FrmView*> views = frame->Views();
  if (!views.empty() && views.front()->Entities().size() > 1) {
    status = testing::ReportRead("tape of moves", std::filesystem::file_size(folder / kTapeFolder / "MOVES.TAP"),
                                 gauge);
    // A shop's tape must open within the time a user waits for it; the
    // processor time is taken, as a busy machine stretches the wall time.
    // A build with sanitizers is timed by nobody.
    if (!testing::kAddressSanitizer && views.front()->Entities().size() >= static_cast<std::size_t>(testing::kShopTapeMoves) &&
        gauge.ProcessorSeconds() > kShopTapeSeconds) {
      std::fprintf(stderr, "the tape took more than %.0f s to open\n", kShopTapeSeconds);
      status = 1;
    }
  } else {
    std::fprintf(stderr, "the tape did not open\n");
  }
  frame.reset();
  End();
  return status;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "installation",
                                             .counted = "moves",
                                             .shopCount = korv::testing::kShopTapeMoves,
                                             .smokeCount = 50000,
                                             .make = korv::WriteInstallation,
                                             .work = korv::OpenTape});
}
