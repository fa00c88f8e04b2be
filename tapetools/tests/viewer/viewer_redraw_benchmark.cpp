// Opening a large word-address tape in the tape viewer, once, in a fresh
// process: the viewer starts with the tape named on its command line, as a
// user opens one, reads it into its window and draws it with the window's
// own zoom-all view; then one step of the simulation draws the first
// entity. The tape (large_tape.h: 40,000 parts, about 10 MB) lies in the
// tape folder of a copy of the demo installation. The command line is
// benchmark_program.h's; the input is the installation.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/forms/app.h"
#include "platform/testing/benchmark_program.h"
#include "tapetools/tests/tape/large_tape.h"
#include "tapetools/viewer/jorrel_frame.h"
#include "tapetools/viewer/view_window.h"

namespace korv {
namespace {

constexpr const char* kTapeFolder = "c/nest/user/prod/job1/tape";
constexpr const char* kTapePath = "C:\\NEST\\USER\\PROD\\JOB1\\TAPE\\LARGE.TAP";

bool WriteInstallation(const std::filesystem::path& folder, long parts) {
  return testing::CopyDemoInstallation(folder) &&
         testing::WriteWordAddressTape(folder / kTapeFolder / "LARGE.TAP", parts);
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
  frame->LoadCommandLineTape();
  DoEvents();
  int status = 1;
  const std::vector<FrmView*> views = frame->Views();
  if (!views.empty() && !views.front()->Entities().empty()) {
    FrmView& view = *views.front();
    view.StepNext();
    DoEvents();
    std::printf("%zu entities drawn\n", view.Entities().size());
    status = 0;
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
                                             .counted = "parts",
                                             .shopCount = korv::testing::kShopTapeParts,
                                             .smokeCount = 400,
                                             .make = korv::WriteInstallation,
                                             .work = korv::OpenTape});
}
