// Golden pictures: a small design with every element kind and a small nest
// with plates and placed parts are drawn offscreen into a window and the
// grab compared with the picture checked in beside the scene, pixel by
// pixel. Texts are drawn with the font files scripts/setup.sh installs.
// Set KORV_UPDATE_GOLDEN=1 to write the pictures again (then look at them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/draw/draw_element.h"
#include "common/draw/draw_state.h"
#include "common/draw/nest_draw.h"
#include "common/draw/primitives.h"
#include "common/model/design_database.h"
#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "common/tests/draw/scene.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"
#include "platform/testing/test_files.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class GoldenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenTest, DrawingMatchesThePicture) {
  const std::string name = GetParam();
  const std::string folder = "common/draw/" + name;
  const std::string sceneText = korv::testing::ReadFileBytes(korv::testing::TestDataPath(folder + "/scene.txt"));
  ASSERT_FALSE(sceneText.empty());

  BeginUiScript();
  UiResources() = UiResourceSet{};
  std::array<COLORREF, kUiColourCount> colours{};
  for (int i = 0; i < kUiColourCount; ++i) colours[i] = DefaultColour(i);
  SetColourSettings(colours);
  const bool nesting = sceneText.find("\nnest ") != std::string::npos || sceneText.rfind("nest ", 0) == 0;
  LoadUiResources(nesting ? 1 : 2, 1, "Kelvane.DLL", "Ostrel.DLL", nesting ? UiHost::Nesting : UiHost::Design);
  Switches() = DisplaySwitches{};
  ProgramDisplay() = DisplayState{};
  Switches().showCuttingDirection = nesting;
  Drawing() = DrawingContext{};
  ProgramConfiguration().user.DirectionArrow = MakeDirectionArrow(8, 60);

  DesignDatabase design;
  ConstructDesign(design);
  design.dimensionStyle = {6.0, 2.0, 3.0, 4.0, 30.0, 2};
  BuildNumberFormat(design);
  korv::testing::Scene scene;
  ASSERT_EQ(korv::testing::BuildScene(design, sceneText, scene), "");

  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "DrawGolden";
    ASSERT_TRUE(RegisterClass(wc));
    registered = true;
  }
  HWND window = CreateWindow("DrawGolden", "Golden", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  PumpMessages();
  View() = ViewMapping{};
  ResizeView(kWidth, kHeight);
  Point lowerLeft = scene.lowerLeft;
  Point upperRight = scene.upperRight;
  ASSERT_EQ(ZoomToWindow(lowerLeft, upperRight), 1);

  HDC dc = GetDrawingDC(window);
  RedrawDesign(dc, design, false);
  ReleaseDC(window, dc);

  korv::testing::TempDir temp;
  const std::string grabbed = (temp / (name + ".png")).string();
  ASSERT_TRUE(GrabWindowToPng(window, grabbed));
  const std::string actual = korv::testing::ReadFileBytes(grabbed);
  const auto goldenPath = korv::testing::TestDataPath(folder + "/expected.png");
  if (std::getenv("KORV_UPDATE_GOLDEN") != nullptr) {
    korv::testing::WriteFileBytes(goldenPath.string(), actual);
  }
  // The pictures are compared pixel by pixel once decoded: PNG encoders
  // differ in the bytes they write for the same picture.
  std::vector<std::uint32_t> actualPixels, expectedPixels;
  int actualWidth = 0, actualHeight = 0, expectedWidth = 0, expectedHeight = 0;
  ASSERT_TRUE(ReadPngPixels(grabbed, &actualPixels, &actualWidth, &actualHeight));
  ASSERT_TRUE(ReadPngPixels(goldenPath.string(), &expectedPixels, &expectedWidth, &expectedHeight)) << goldenPath;
  if (actualWidth != expectedWidth || actualHeight != expectedHeight || actualPixels != expectedPixels) {
    const std::string kept = (korv::testing::BinDir() / (name + "-actual.png")).string();
    korv::testing::WriteFileBytes(kept, actual);
    ADD_FAILURE() << "the drawing of " << name << " differs from " << goldenPath << "; it is kept in " << kept;
  }

  DestroyWindow(window);
  Drawing().document = nullptr;
  DestroyDesign(design);
  EXPECT_TRUE(UiScriptFailures().empty());
  EndUiScript();
  FreeUiResources();
}

INSTANTIATE_TEST_SUITE_P(Pictures, GoldenTest, ::testing::Values("design_kinds", "small_nest"));

}  // namespace
}  // namespace korv
