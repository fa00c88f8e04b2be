// From the design program to the nesting program with the mouse and
// keyboard: a geometry macro run with its template typed in, a component
// made of its outline with its open line marked, the design saved, and the
// component file placed on a new nest by Insert.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/files/component_file_layout.h"
#include "common/mbf/mbf.h"
#include "desktop/desktop_fixture.h"
#include "desktop/saved_nest.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDesignTitle = "Design - ";
constexpr const char* kNestTitle = "Nest - ";
constexpr const char* kImportTitle = "Import";
constexpr const char* kMacroTitle = "GUSSET";  // the macro's name
constexpr const char* kAddTitle = "Select Component to Add";
constexpr const char* kLoadErrorTitle = "Load Component Error";
constexpr const char* kLibrary = "kelvane";
constexpr const char* kMacroTemplate = "MACROTEMPLATE";
constexpr int kFirstArgument = 184;
constexpr const char* kComponentTemplate = "COMPONEN";
constexpr int kComponentName = 140;
constexpr const char* kNewNestTemplate = "NEWNEST";
constexpr int kOk = 1;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ComponentRoadTest : public DesktopTest {
 protected:
  // The file `name` (in any case) under drive C, once it is written.
  std::optional<fs::path> FindFile(const std::string& name) {
    for (const auto& entry : fs::recursive_directory_iterator(DriveC())) {
      if (Lower(entry.path().filename().string()) == Lower(name) && entry.file_size() > 0) return entry.path();
    }
    return std::nullopt;
  }
  static ScreenRect DrawingArea(const TopWindow& main) {
    constexpr int kToolbar = 60;
    constexpr int kStatusLine = 30;
    return {main.client.x, main.client.y + kToolbar, main.client.width, main.client.height - kToolbar - kStatusLine};
  }
  // Where the design program shows the part: its profile pen's blue.
  std::optional<ScreenRect> DrawnPart(const TopWindow& main) {
    return InkedBox(display(), DrawingArea(main), InProfileBlue);
  }
  // Where the nesting program shows the plate: its outline's pale cyan.
  std::optional<ScreenRect> DrawnPlate(const TopWindow& main) {
    return InkedBox(display(), DrawingArea(main),
                    [](QRgb pixel) { return qRed(pixel) == 127 && qGreen(pixel) == 191 && qBlue(pixel) == 191; });
  }
};

// A point of a rectangle width by height from its lower-left corner (a
// part, a plate), on the screen where the drawing shows it in `drawn`.
std::pair<int, int> OnScreen(const ScreenRect& drawn, double width, double height, double x, double y) {
  const double across = (drawn.width - 1) / width;
  const double up = (drawn.height - 1) / height;
  return {static_cast<int>(std::lround(drawn.x + x * across)),
          static_cast<int>(std::lround(drawn.y + drawn.height - 1 - y * up))};
}

// Whether `drawn` shows all of a rectangle width by height: its box
// touches no edge of the drawing area and has the rectangle's proportions
// (to a pixel each way). A part drawn before the view was fitted runs off
// the area.
bool ShowsWhole(const ScreenRect& drawn, const ScreenRect& area, double width, double height) {
  const bool inside = drawn.x > area.x && drawn.y > area.y && drawn.x + drawn.width < area.x + area.width &&
                      drawn.y + drawn.height < area.y + area.height;
  const double scale = (drawn.width - 1) / width;
  return inside && std::abs((drawn.height - 1) - height * scale) <= 2;
}

// The gusset macro of the fixtures: a 400 x 150 outline with a filleted
// corner, a 26 mm hole and an open marking line from (20, 20). Its
// component, the outline with its hole and the line marked, is placed on a
// nest.
TEST_F(ComponentRoadTest, AMacroPartWithAMarkedLineIsSavedAndPlacedOnANest) {
  const fs::path macro = fs::path(DriveC()) / "macro" / "gusset.gtl";
  fs::create_directories(macro.parent_path());
  fs::copy_file(fs::path(KORV_SOURCE_DIR) / "testdata/design/macro/gusset.gtl", macro);

  TopWindow design = StartWithKeys("calvory", kDesignTitle);
  ASSERT_NE(design.id, 0u);
  input().Key("ctrl+r");
  ASSERT_NE(WaitForWindow(kImportTitle).id, 0u);
  ASSERT_TRUE(WaitForActive(kImportTitle)) << Diagnose();
  input().Type(macro.string());
  input().Key("Return");

  // The template's fields, each clicked and typed into: a row lies an edit
  // height and 4 pixels below the one before.
  TopWindow values = WaitForWindow(kMacroTitle);
  ASSERT_NE(values.id, 0u);
  ASSERT_TRUE(WaitForActive(kMacroTitle)) << Diagnose();
  const ScreenRect first = TemplateControl(values, kLibrary, kMacroTemplate, kFirstArgument);
  const char* typed[] = {"400", "150", "26"};
  for (int row = 0; row < 3; ++row) {
    input().Click(first.CentreX(), first.CentreY() + row * (first.height + 4));
    input().Type(typed[row]);
  }
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone(kMacroTitle)) << Diagnose();
  ASSERT_TRUE(WaitForTitleWith(kDesignTitle, "<UNTITLED>*")) << Diagnose();
  ASSERT_TRUE(WaitForKeysInWindowStartingWith(kDesignTitle)) << Diagnose();
  input().Key("a");  // Zoom All
  // The 400 x 150 part as Zoom All shows it: whole, across the window, and
  // the same in two looks in a row. The macro's first drawing runs off the
  // window from its middle and is as wide as half of it: a pick placed by
  // that drawing lands elsewhere once the zoom has drawn.
  const TopWindow main = WaitForWindow(kDesignTitle, true);
  std::optional<ScreenRect> drawn;
  auto zoomed = [&] {
    const std::optional<ScreenRect> now = DrawnPart(main);
    const bool whole = now && now->width > main.client.width / 2 && ShowsWhole(*now, DrawingArea(main), 400, 150);
    const bool settled = whole && drawn && now->x == drawn->x && now->y == drawn->y &&
                         now->width == drawn->width && now->height == drawn->height;
    drawn = now;
    return settled;
  };
  ASSERT_TRUE(WaitFor(zoomed)) << "the part is not drawn whole across the window\n" << Diagnose();

  // Freehand: the picks below are taken where they fall on the profiles.
  input().Key("f");
  // Component/New names the design first, then the component; the major
  // profile is picked from then on.
  ASSERT_NO_FATAL_FAILURE(NewComponent("gusset", "GUSSET1"));

  // The major profile: a click on the outline's left edge; then the bolt
  // hole, a minor profile, on its right edge (a hole left out would be
  // asked about at the save).
  const auto leftEdge = OnScreen(*drawn, 400, 150, 0, 75);
  input().Click(leftEdge.first, leftEdge.second);
  const auto holeEdge = OnScreen(*drawn, 400, 150, 213, 75);
  input().Click(holeEdge.first, holeEdge.second);
  // Component/Line Marking: a click on the open line's start.
  Menu("c", "l");
  ASSERT_TRUE(WaitForKeysInWindowStartingWith(kDesignTitle)) << Diagnose();
  const auto lineStart = OnScreen(*drawn, 400, 150, 20, 20);
  input().Click(lineStart.first, lineStart.second);
  input().Key("Escape");
  input().Key("ctrl+s");
  EXPECT_TRUE(WaitForTitleWith(kDesignTitle, "gusset.des ")) << Diagnose();
  std::optional<fs::path> component;
  ASSERT_TRUE(WaitFor([&] { return (component = FindFile("gusset1.cmp")).has_value(); }))
      << "no GUSSET1.cmp was written\n" << Diagnose();
  // The file holds the marked line: its header names the line-marked run.
  const std::string bytes = ReadBytes(*component);
  ASSERT_GE(bytes.size(), componentfile::kHeaderBlockSize);
  float markedRunStart = 0;
  MbfToIeeeSingle(bytes.data() + componentfile::kRuns + 6 * 4, &markedRunStart);
  EXPECT_GT(markedRunStart, 0) << "the line was not marked";

  // The nesting program: a new nest, and the component inserted on it.
  StartWithKeys("pellion", kNestTitle);
  TopWindow plate = NewNestPlateDialog("gussets");
  ASSERT_NE(plate.id, 0u);
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
  ASSERT_TRUE(WaitForTitleWith(kNestTitle, "gussets.nst")) << Diagnose();
  // The nest window is followed by its id: its title gains "*" as soon as
  // a part comes in.
  const TopWindow nest = WaitForWindow(kNestTitle, true);
  ASSERT_TRUE(WaitForKeysIn(nest)) << Diagnose();
  std::optional<ScreenRect> plateDrawn;
  auto plateShown = [&] {
    return (plateDrawn = DrawnPlate(nest)).has_value() && ShowsWhole(*plateDrawn, DrawingArea(nest), 2000, 1000);
  };
  ASSERT_TRUE(WaitFor(plateShown)) << "the plate is not drawn whole\n" << Diagnose();
  input().Key("Insert");
  const TopWindow adding = WaitForWindow(kAddTitle);
  ASSERT_NE(adding.id, 0u);
  ASSERT_TRUE(WaitForActive(kAddTitle)) << Diagnose();
  const ScreenRect nameBox = TemplateControl(adding, kLibrary, kComponentTemplate, kComponentName);
  input().Click(nameBox.CentreX(), nameBox.CentreY());
  input().Key("ctrl+a");
  input().Type("GUSSET1");
  input().Key("Return");
  auto added = [&] {
    return FindWindow(display(), kLoadErrorTitle).has_value() || !FindWindow(display(), kAddTitle).has_value();
  };
  ASSERT_TRUE(WaitFor(added)) << Diagnose();
  ASSERT_FALSE(FindWindow(display(), kLoadErrorTitle).has_value()) << "the nesting program refused GUSSET1.cmp\n"
                                                                    << Diagnose();
  // The part is in the nest from here on, following the pointer from the
  // name box until a click puts it down; a save before that puts it back
  // where it came in. It is put down with its origin at (500, 250) on the
  // plate, well away from the name box.
  const auto drop = OnScreen(*plateDrawn, 2000, 1000, 500, 250);
  ASSERT_GT(std::hypot(drop.first - nameBox.CentreX(), drop.second - nameBox.CentreY()), 40.0);
  ASSERT_TRUE(WaitForKeysIn(nest)) << Diagnose();
  input().Click(drop.first, drop.second);
  input().Key("ctrl+s");
  std::vector<std::pair<double, double>> parts;
  auto saved = [&] {
    const std::optional<fs::path> file = FindFile("gussets.nst");
    if (!file) return false;
    const std::string bytes = ReadBytes(*file);
    parts = PlacedPositions(bytes);
    return Lower(bytes).find("gusset1") != std::string::npos;
  };
  ASSERT_TRUE(WaitFor(saved)) << "the saved nest does not place GUSSET1\n" << Diagnose();
  ASSERT_EQ(parts.size(), 1u);
  const double pixel = 2000.0 / (plateDrawn->width - 1);
  EXPECT_NEAR(parts[0].first, 500, 2 * pixel) << "the part was not put down where it was clicked";
  EXPECT_NEAR(parts[0].second, 250, 2 * pixel) << "the part was not put down where it was clicked";
}

}  // namespace
}  // namespace korv::desktop
