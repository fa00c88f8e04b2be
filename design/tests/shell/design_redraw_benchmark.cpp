// Opening a large design in the design program: about 100,000 elements
// (closed profiles, texts, dimensions, circles, arcs, points and lines in
// small cells over a 1000 x 1600 mm sheet), read from the design file and
// drawn whole in the main window by the program's start-up, once, in a
// fresh process; a window left blank fails the run. The design lies in the
// parts folder of a copy of the demo installation. The command line is
// benchmark_program.h's; the input is the installation.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/model/design_database.h"
#include "common/tests/support/cad_program_run.h"
#include "design/shell/design_shell.h"
#include "design/tests/shell/large_design.h"
#include "platform/testing/benchmark_program.h"
#include "platform/win/test_hooks.h"

namespace korv {
namespace {

// The part of the window the drawing covers: the box round the pixels that
// differ from its most common colour, the background. A window left blank,
// or showing the design shrunk to a dot, covers next to nothing of it.
struct DrawnArea {
  int width = 0;   // of the box round the drawn pixels
  int height = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  bool CoversTheWindow() const { return width >= windowWidth / 4 || height >= windowHeight / 4; }
};

DrawnArea DrawnAreaOf(HWND window) {
  DrawnArea area;
  const std::vector<std::uint32_t> pixels = BackingPixels(window, &area.windowWidth, &area.windowHeight);
  std::unordered_map<std::uint32_t, long> counts;
  for (std::uint32_t pixel : pixels) ++counts[pixel];
  std::uint32_t background = 0;
  long most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      most = count;
      background = colour;
    }
  }
  int left = area.windowWidth, right = -1, top = area.windowHeight, bottom = -1;
  for (int y = 0; y < area.windowHeight; ++y) {
    for (int x = 0; x < area.windowWidth; ++x) {
      if (pixels[static_cast<std::size_t>(y) * area.windowWidth + x] == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right >= left) {
    area.width = right - left + 1;
    area.height = bottom - top + 1;
  }
  return area;
}

int OpenAndDraw(const std::filesystem::path& folder) {
  testing::UseInstallation(folder);
  DesignShell shell;
  testing::CadProgramRun run(shell);
  if (!run.Start(testing::kLargeDesignPath) || CurrentDesign().first == nullptr) {
    std::fprintf(stderr, "the design did not open\n");
    run.Finish();
    return 1;
  }
  // What is timed is the design drawn in the window, not a window left blank.
  const DrawnArea drawn = DrawnAreaOf(shell.mainWindow);
  if (!drawn.CoversTheWindow()) {
    std::fprintf(stderr, "the design was opened but the window shows next to nothing of it: %d x %d of %d x %d pixels\n",
                 drawn.width, drawn.height, drawn.windowWidth, drawn.windowHeight);
    run.Finish();
    return 1;
  }
  std::printf("%d elements drawn over %d x %d pixels\n", CurrentDesign().elementCount, drawn.width, drawn.height);
  return run.Finish();
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "installation",
                                             .counted = "elements",
                                             .shopCount = 100000,
                                             .smokeCount = 2000,
                                             .make = korv::testing::WriteLargeDesignInstallation,
                                             .work = korv::OpenAndDraw});
}
