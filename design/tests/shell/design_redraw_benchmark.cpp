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

#include "common/annot/dimensions.h"
#include "common/annot/texts.h"
#include "common/files/design_file.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/design_database.h"
#include "common/profile/profile.h"
#include "common/tests/support/cad_program_run.h"
#include "design/shell/design_shell.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/test_files.h"
#include "platform/win/test_hooks.h"

namespace korv {
namespace {

constexpr const char* kDesignPath = "c:\\nest\\user\\design\\parts\\geometry\\large.des";

// One cell of 4 x 4 mm holding one kind; false when its elements would
// pass `elements`.
bool AddCell(DesignDatabase& design, int i, std::int32_t elements) {
  const double x = (i % 250) * 4.0;
  const double y = (i / 250) * 4.0;
  const int kind = i % 20;
  if (design.elementCount + (kind == 0 ? 9 : 1) > elements) return false;
  switch (kind) {
    case 0: {
      Element* profile = CreateProfile(design);
      const Point p[4] = {{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}};
      for (int k = 0; k < 4; ++k) {
        AddProfileElement(design, profile, CreateLineTwoPoints(design, p[k], p[(k + 1) % 4], 1), p[k],
                          p[(k + 1) % 4], kProfileElemKind, 0);
      }
      profile->profile.flags = kProfileComplete;
      RecomputeProfileMeasures(profile);
      break;
    }
    case 1: CreateText(design, "T" + std::to_string(i), {x, y + 3}, 2.0, 0.0, nullptr); break;
    case 2: CreateLineDimension(design, {x, y}, {x + 3, y}, {x + 1.5, y + 1}); break;
    case 3:
    case 4:
    case 5: CreateCircle(design, {x + 1.5, y + 1.5}, 1.2); break;
    case 6:
    case 7:
    case 8: CreateArcThreePoints(design, {x + 1.5, y + 1.5}, {x + 3, y + 1.5}, {x + 1.5, y + 3}, 1.5); break;
    case 9: AppendElement(design, kPointKind)->point.position = {x + 1, y + 1}; break;
    default: CreateLineTwoPoints(design, {x, y}, {x + 3, y + 3 * (i % 3) / 2.0}, 1); break;
  }
  return true;
}

bool WriteInstallation(const std::filesystem::path& folder, long elements) {
  if (!testing::CopyDemoInstallation(folder)) return false;
  DesignDatabase design;
  ConstructDesign(design);
  design.dimensionStyle = {3.0, 1.0, 1.0, 2.0, 30.0, 1};
  BuildNumberFormat(design);
  for (int i = 0; AddCell(design, i, static_cast<std::int32_t>(elements)); ++i) {
  }
  const ViewWindow view{-10, -10, 1010, 1610};
  testing::WriteFileBytes(folder / "c" / "nest" / "user" / "design" / "parts" / "geometry" / "large.des",
                          BuildDesignFileBytes(design, view));
  DestroyDesign(design);
  return true;
}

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
  if (!run.Start(kDesignPath) || CurrentDesign().first == nullptr) {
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
                                             .make = korv::WriteInstallation,
                                             .work = korv::OpenAndDraw});
}
