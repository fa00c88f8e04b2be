/*
 * Drives the 3D viewer through its real dialogs and then checks the model functions without a
 * window. A test sets ShapeState(), registers a driver for the dialog and opens the viewer; the
 * driver runs while the viewer is open, sends commands, keys and clicks, reads the model and the
 * pixels, and closes it. The wire model lives only as long as the viewer, but the chosen style
 * stays in ShapeState(). The toolbar and help dialogs are scripted the same way from inside a
 * running driver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "common/resource_ids/command_ids.h"
#include "common/tests/ui/ui_fixture.h"
#include "design/shapes/shape_parameters.h"
#include "design/shapes/viewer/viewer_dialogs.h"
#include "design/shapes/viewer/viewer_model.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

class ViewerTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    testing::UiFixture::SetUp();
    UiResources().host = UiHost::Design;
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    // Every test starts from default shapes and the default style, because the state is global and
    // outlives the viewer.
    ShapeState() = ShapeLibraryState{};
  }
  void TearDown() override {
    ShapeState() = ShapeLibraryState{};
    testing::UiFixture::TearDown();
  }
  // Opens the viewer on the shape and runs `driver` inside it; the driver
  // must close it.
  static void View(int index, std::function<void(HWND)> driver) {
    ShapeState().viewerShapeIndex = index;
    // The driver has to be registered before the viewer opens, since the opening call does not
    // return until the driver has closed the dialog. For the same reason drivers may capture the
    // test's local variables by reference.
    ScriptDialog("VIEW3D", [driver](HWND d) {
      // Lets the pending messages, painting among them, run before the driver looks at the window.
      PumpMessages();
      driver(d);
    });
    OpenShapeViewer(nullptr);
    // A leftover entry would mean that the dialog never appeared and the checks inside the driver
    // never ran.
    EXPECT_EQ(UnusedScriptEntries(), 0);
  }
  // Valid only inside a driver: once the viewer is closed ViewerModel() returns null.
  static const ShapeWireModel& Model() { return *ViewerModel(); }
  static std::filesystem::path GrabDir() {
    const char* dir = std::getenv("KORV_GRAB_DIR");
    return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
  }
  static std::vector<std::uint32_t> Pixels(HWND d, int* w, int* h) { return BackingPixels(d, w, h); }
  // Adds the three 8-bit colour channels: black gives 0 and white 765. A grey of 33 still counts
  // as dark, a grey of 34 does not.
  static bool Dark(std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 100; }
  static int DarkCount(HWND d) {
    int w = 0, h = 0;
    int n = 0;
    for (std::uint32_t p : Pixels(d, &w, &h)) n += Dark(p);
    return n;
  }
  static void Command(HWND d, int id) {
    // SendMessage returns after the command is handled, but the repaint may still be queued; the
    // pump runs it so that pixels read next are up to date.
    SendMessage(d, WM_COMMAND, static_cast<WPARAM>(id), 0);
    PumpMessages();
  }
  // The screen point of a model point, as the renderer projects it.
  static POINT Screen(HWND d, const WirePoint& p) {
    RECT client{};
    GetClientRect(d, &client);
    const ShapeWireModel& m = Model();
    // The model's origin is drawn at the middle of the client area. The cast cuts the scaled value
    // before the middle is added, and the order matters: -10.7 with a middle of 200 gives 190, not
    // 189.
    return {static_cast<int>(m.scale * p.x) + client.right / 2, static_cast<int>(m.scale * p.y) + client.bottom / 2};
  }
};

struct Shown {
  const char* name;
  int index;
  // Changes the default state before the viewer opens. The default transformer is a circle on a
  // slot, so some rows set only the bottom shape.
  std::function<void(ShapeLibraryState&)> set;
  std::string title;
  // Expected number of facets. With 0 the viewer still opens, but with nothing to draw.
  int facets;
};

TEST_F(ViewerTest, EveryShapeWithItsTitleModelAndStyles) {
  const Shown shown[] = {
      {"right_cylinder", 0, [](ShapeLibraryState&) {}, " 3D Viewer - Right Cylinder", 36},
      {"oblique_cylinder", 1, [](ShapeLibraryState&) {}, " 3D Viewer - Oblique Cylinder", 36},
      {"right_cone", 2, [](ShapeLibraryState&) {}, " 3D Viewer - Right Cone", 36},
      {"oblique_cone", 3, [](ShapeLibraryState&) {}, " 3D Viewer - Oblique Cone", 36},
      {"rect_to_rect", 4,
       [](ShapeLibraryState& s) {
         s.transformer.topShape = kTopRectangle;
         s.transformer.bottomShape = kBottomRectangle;
         s.transformer.bendRadius = 60;
       },
       " 3D Viewer - Transformer : Rectangle to Rectangle", 40},
      {"circle_to_rect", 4, [](ShapeLibraryState& s) { s.transformer.bottomShape = kBottomRectangle; },
       " 3D Viewer - Transformer : Circle to Rectangle", 40},
      {"inclined_circle_to_rect", 4,
       [](ShapeLibraryState& s) {
         s.transformer.bottomShape = kBottomRectangle;
         s.transformer.inclinedAngle = 20;
       },
       " 3D Viewer - Transformer : Circle to Rectangle", 40},
      {"circle_to_slot", 4, [](ShapeLibraryState&) {}, " 3D Viewer - Transformer : Circle to Slot", 38},
      {"semi_circle", 4, [](ShapeLibraryState& s) { s.transformer.bottomShape = kBottomSemiRectangle; },
       " 3D Viewer - Transformer : Semi-Circle to Rectangle", 39},
      {"no_transformer", 4, [](ShapeLibraryState& s) { s.transformer.topShape = kTopSlot; },
       " 3D Viewer - Transformer : ", 0},
      {"lobster_oblique", 5, [](ShapeLibraryState&) {}, " 3D Viewer - Lobster-Back bend : Oblique Cylinder", 108},
      {"lobster_right", 5, [](ShapeLibraryState& s) { s.lobsterBack.method = kLobsterRightMethod; },
       " 3D Viewer - Lobster-Back bend : Right Cylinder", 108},
      {"not_found", 6, [](ShapeLibraryState&) {}, " 3D Viewer - Shape not found", 0},
  };
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.name);
    // Needed in the loop as well, because the previous row leaves its shape settings and its last
    // style behind.
    ShapeState() = ShapeLibraryState{};
    s.set(ShapeState());
    View(s.index, [&](HWND d) {
      EXPECT_EQ(GetWindowTextBytes(d), s.title);
      EXPECT_EQ(Model().count, s.facets);
      int dark[4] = {};
      for (int style = 0; style < 4; ++style) {
        Command(d, kViewerStyleFirst + style);
        std::string file =
            (GrabDir() / (std::string("viewer_") + s.name + "_style" + std::to_string(style) + ".png")).string();
        // Only the saving is checked; the pictures are for looking at and are compared with
        // nothing.
        EXPECT_TRUE(GrabWindowToPng(d, file));
        dark[style] = DarkCount(d);
      }
      // Turned 30 degrees about X and 30 about Y, in Hidden Line and Shading.
      for (int i = 0; i < 6; ++i) {
        Command(d, kViewerRotateXPlus);
        Command(d, kViewerRotateYPlus);
      }
      for (int i = 0; i < 5; ++i) Command(d, kViewerZoomOut);
      for (int style : {kStyleHiddenLine, kStyleShading}) {
        Command(d, kViewerStyleFirst + style);
        std::string file =
            (GrabDir() / (std::string("viewer_") + s.name + "_turned" + std::to_string(style) + ".png")).string();
        EXPECT_TRUE(GrabWindowToPng(d, file));
      }
      if (s.facets == 0) {
        EXPECT_EQ(dark[1], 0) << "an empty client area";
      } else {
        // Only the two line styles are measured, since their black edges give a dependable number
        // of dark pixels.
        EXPECT_GT(dark[0], 100);
        EXPECT_GT(dark[1], 100);
      }
      Command(d, IDCANCEL);
    });
  }
}

// Solid and Shading leave out the internal edges: the front facet's
// generator between two facets of the cylinder is black only in the
// Normal and Hidden Line styles.
TEST_F(ViewerTest, SolidAndShadingLeaveOutInternalEdges) {
  View(kViewerRightCylinder, [&](HWND d) {
    const ShapeWireModel& m = Model();
    // The depth order is ascending, so its last entry is the facet nearest the viewer, which no
    // other facet covers.
    const WireFacet& front = m.facets[m.depthOrder[m.orderCount - 1]];
    // A point's kind describes the edge that starts there. This one runs from point 1 to point 2,
    // and its middle is probed below.
    ASSERT_EQ(front.points[1].kind, kEdgeInternal);
    WirePoint mid{(front.points[1].x + front.points[2].x) / 2, (front.points[1].y + front.points[2].y) / 2, 0, 0};
    POINT p = Screen(d, mid);
    // And an outline: the facet's rim, a quarter along it.
    WirePoint rim{front.points[0].x * 0.75f + front.points[1].x * 0.25f,
                  front.points[0].y * 0.75f + front.points[1].y * 0.25f, 0, 0};
    POINT q = Screen(d, rim);
    for (int style = 0; style < 4; ++style) {
      SCOPED_TRACE(style);
      Command(d, kViewerStyleFirst + style);
      int w = 0, h = 0;
      std::vector<std::uint32_t> pixels = Pixels(d, &w, &h);
      // The pixel index below is y · w + x, so a probe outside the picture has to stop the test
      // here.
      ASSERT_GT(w, p.x);
      ASSERT_GT(h, p.y);
      // The internal edge is expected in styles 0 and 1 and must be absent in the two filled ones.
      EXPECT_EQ(Dark(pixels[static_cast<std::size_t>(p.y * w + p.x)]), style <= kStyleHiddenLine);
      bool rimDrawn = false;  // a slanted line: within a pixel of the point
      for (int dx = -1; dx <= 1; ++dx) rimDrawn |= Dark(pixels[static_cast<std::size_t>(q.y * w + q.x + dx)]);
      EXPECT_TRUE(rimDrawn) << "outlines are drawn in every style";
    }
    Command(d, IDCANCEL);
  });
}

TEST_F(ViewerTest, KeypadClicksAndRightClickTurnZoomAndRestyle) {
  ShapeState().viewerStyle = kStyleHiddenLine;
  View(kViewerObliqueCone, [&](HWND d) {
    RECT client{};
    GetClientRect(d, &client);
    int w = client.right, h = client.bottom;
    // Returns a copy of the point, so a value taken before an input keeps the old coordinates
    // while the model turns.
    auto probe = [&] { return Model().facets[5].points[2]; };
    auto expectTurnedAboutX = [&](const WirePoint& before, float degrees) {
      WirePoint after = probe();
      float a = degrees * 3.14159265f / 180;
      // A turn about X mixes y and z and leaves x alone. From y = 100, z = 0, a turn of 5 degrees
      // gives y = 99.62 and z = 8.72.
      EXPECT_NEAR(after.y, before.y * std::cos(a) - before.z * std::sin(a), 0.05);
      EXPECT_NEAR(after.z, before.z * std::cos(a) + before.y * std::sin(a), 0.05);
      EXPECT_NEAR(after.x, before.x, 0.05);
    };
    WirePoint start = probe();
    SendKeyInput(VK_NUMPAD8);
    PumpMessages();
    expectTurnedAboutX(start, 5);
    SendKeyInput('8');  // the digit row is not the keypad
    PumpMessages();
    expectTurnedAboutX(start, 5);
    WirePoint before = probe();
    // The client area works as a 3 x 3 grid laid out like the keypad, so a click in the middle of
    // the top third does what keypad 8 does.
    SendMouseInput(d, WM_LBUTTONDOWN, w / 2, h / 6, MK_LBUTTON);  // top middle
    SendMouseInput(d, WM_LBUTTONUP, w / 2, h / 6, 0);
    PumpMessages();
    expectTurnedAboutX(before, 5);
    before = probe();
    // The double-click message is sent on its own here, without the button press that normally
    // precedes it, so it accounts for the whole 10 degrees.
    SendMouseInput(d, WM_LBUTTONDBLCLK, w / 2, h / 6, MK_LBUTTON);
    PumpMessages();
    expectTurnedAboutX(before, 10);
    before = probe();
    SendMouseInput(d, WM_LBUTTONDOWN, w / 2, h - 2, MK_LBUTTON);  // bottom middle
    PumpMessages();
    expectTurnedAboutX(before, -5);
    // Zoom: top right and keypad 9 in, bottom right and keypad 3 out.
    float scale = Model().scale;
    SendMouseInput(d, WM_LBUTTONDOWN, w - 2, 2, MK_LBUTTON);
    PumpMessages();
    EXPECT_FLOAT_EQ(Model().scale, scale * 1.1f);
    SendKeyInput(VK_NUMPAD3);
    PumpMessages();
    // Zooming in and then out does not restore the scale: 1.1 times 0.9 leaves 0.99 of it. Only a
    // reset brings back the fitted scale.
    EXPECT_FLOAT_EQ(Model().scale, scale * 1.1f * 0.9f);
    // Right click and keypad 0: the next style, round to Normal.
    SendMouseInput(d, WM_RBUTTONDOWN, 10, 10, MK_RBUTTON);
    PumpMessages();
    EXPECT_EQ(ShapeState().viewerStyle, kStyleSolid);
    // Two steps from Solid pass through Shading and wrap round to Normal.
    SendKeyInput(VK_NUMPAD0);
    SendKeyInput(VK_NUMPAD0);
    PumpMessages();
    EXPECT_EQ(ShapeState().viewerStyle, kStyleNormal);
    // Other keys do nothing.
    before = probe();
    // The code is 0x60 + 0x20 = 0x80, well past the keypad digits, which end at 0x69.
    SendKeyInput(VK_NUMPAD0 + 0x20);  // not a keypad key
    SendKeyInput('A');
    PumpMessages();
    EXPECT_FLOAT_EQ(probe().y, before.y);
    // Reset (the centre): unrotated again and fitted again; zooms are gone.
    SendMouseInput(d, WM_LBUTTONDOWN, w / 2, h / 2, MK_LBUTTON);
    PumpMessages();
    EXPECT_NEAR(probe().y, start.y, 1e-3);
    EXPECT_NEAR(probe().z, start.z, 1e-3);
    EXPECT_FLOAT_EQ(Model().scale, scale);
    // This test closes the viewer with Esc in place of the cancel command, which the check after
    // the call relies on.
    SendKeyInput(VK_ESCAPE);
    PumpMessages();
  });
  EXPECT_EQ(ViewerModel(), nullptr) << "Esc closed the viewer and freed its model";
}

TEST_F(ViewerTest, ToolbarButtonsStylesAndMenuTick) {
  View(kViewerRightCone, [&](HWND d) {
    HMENU menu = GetMenu(d);
    ASSERT_NE(menu, nullptr);
    // Registered before the command that opens the toolbar, for the same reason as the viewer's
    // own driver. It checks both windows while the toolbar is up.
    ScriptDialog("VIEW3DCONTROL", [&](HWND t) {
      PumpMessages();
      EXPECT_EQ(GetWindowTextBytes(t), "Toolbar");
      EXPECT_TRUE(GetMenuState(menu, kCommandToolbarOption, MF_BYCOMMAND) & MF_CHECKED);
      // Nine picture buttons in a 3 x 3 grid, 25 pixels apart.
      int buttons = 0;
      for (int id = kViewerRotateYPlus; id <= kViewerReset; ++id) {
        HWND b = GetDlgItem(t, id);
        // Not every number in the range has to belong to a button; those found must add up to
        // nine.
        if (b == nullptr) continue;
        ++buttons;
        RECT r{};
        GetClientRect(b, &r);
        EXPECT_EQ(r.right, 25);
      }
      EXPECT_EQ(buttons, 9);
      // The viewer answered the toolbar's 1010 with its style checked.
      EXPECT_EQ(IsDlgButtonChecked(t, kViewerStyleFirst + kStyleHiddenLine), BST_CHECKED);
      WirePoint before = Model().facets[3].points[0];
      // The command goes to the toolbar window, yet the viewer's model has to turn, which shows
      // that the toolbar passes it on.
      SendMessage(t, WM_COMMAND, kViewerRotateXPlus, 0);
      PumpMessages();
      EXPECT_NE(Model().facets[3].points[0].y, before.y);
      float scale = Model().scale;
      SendMessage(t, WM_COMMAND, kViewerZoomIn, 0);
      EXPECT_FLOAT_EQ(Model().scale, scale * 1.1f);
      // A style chosen on the toolbar is the viewer's.
      PressDialogButton(t, kViewerStyleFirst + kStyleShading);
      PumpMessages();
      EXPECT_EQ(ShapeState().viewerStyle, kStyleShading);
      // The viewer's next style checks the toolbar's button.
      SendMessage(d, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
      EXPECT_EQ(ShapeState().viewerStyle, kStyleNormal);
      EXPECT_EQ(IsDlgButtonChecked(t, kViewerStyleFirst + kStyleNormal), BST_CHECKED);
      EXPECT_TRUE(GrabWindowToPng(t, (GrabDir() / "viewer_toolbar.png").string()));
      PressDialogButton(t, IDCANCEL);
    });
    Command(d, kCommandToolbarOption);
    EXPECT_FALSE(GetMenuState(menu, kCommandToolbarOption, MF_BYCOMMAND) & MF_CHECKED) << "1009 took the tick away";
    // F1 opens the help.
    ScriptDialog("VIEW3DINS", [](HWND help) {
      EXPECT_EQ(GetWindowTextBytes(help), "How to use 3D Viewer?");
      EXPECT_TRUE(GrabWindowToPng(help, (GrabDir() / "viewer_help.png").string()));
      PressDialogButton(help, IDCANCEL);
    });
    // Key input goes to the window that has the focus, so the viewer must get it back after the
    // toolbar has closed.
    SetFocus(d);
    SendKeyInput(VK_F1);
    PumpMessages();
    Command(d, IDCANCEL);
  });
}

TEST_F(ViewerTest, StyleIsKeptBetweenOpeningsAndSmallShapesKeepScaleOne) {
  EXPECT_EQ(ShapeState().viewerStyle, kStyleHiddenLine) << "Hidden Line the first time";
  View(kViewerRightCylinder, [&](HWND d) {
    // The scale that fits the shape is used only when it shrinks it; the second half of the test
    // shows that it stops at 1.
    EXPECT_LT(Model().scale, 1.0f) << "a 1000 mm cylinder is shrunk to fit";
    Command(d, kViewerStyleFirst + kStyleShading);
    Command(d, IDCANCEL);
  });
  // The sizes are changed between the two openings, because the model is made from them when the
  // viewer opens. The style is left alone and has to survive.
  ShapeState().rightCylinder.length = 100;
  ShapeState().rightCylinder.diameter = 40;
  ShapeState().rightCylinder.angleA = ShapeState().rightCylinder.angleA2 = 0;
  View(kViewerRightCylinder, [&](HWND d) {
    EXPECT_EQ(ShapeState().viewerStyle, kStyleShading);
    EXPECT_FLOAT_EQ(Model().scale, 1.0f) << "a small shape is not blown up";
    Command(d, IDCANCEL);
  });
}

TEST(ViewerModelTest, DepthOrderShadesAndBounds) {
  ShapeWireModel m;
  WireFacet f;
  f.pointCount = 4;
  // A triangle that repeats a point: the centroid of its three corners.
  f.points = {WirePoint{0, 0, 3, 1}, WirePoint{3, 0, 3, 1}, WirePoint{0, 3, 3, 1}, WirePoint{0, 3, 3, 1}};
  AddFacet(m, f);
  f.points = {WirePoint{0, 0, 1, 1}, WirePoint{2, 0, 1, 1}, WirePoint{2, 2, 1, 1}, WirePoint{0, 2, 1, 1}};
  AddFacet(m, f);
  f.points = {WirePoint{0, 0, 3, 1}, WirePoint{0, 2, 3, 1}, WirePoint{0, 2, 3, 1}, WirePoint{0, 0, 3, 1}};
  AddFacet(m, f);
  // Has to run after the last facet is added, as it fills in the centroids, the depth order and
  // the fill colours read below.
  PrepareModel(m);
  EXPECT_FLOAT_EQ(m.facets[0].centroidX, 1);
  EXPECT_FLOAT_EQ(m.facets[0].centroidY, 1);
  ASSERT_EQ(m.orderCount, 3);
  EXPECT_EQ(m.depthOrder[0], 1) << "ascending depth";
  EXPECT_EQ(m.depthOrder[1], 0) << "equal depths keep their order";
  EXPECT_EQ(m.depthOrder[2], 2);
  // Centroid x of 0: the view angle stands in for the first and third terms.
  const WireFacet& edge = m.facets[2];
  EXPECT_FLOAT_EQ(edge.centroidX, 0);
  // The middle term is depth 3 over centroid y 1. The cast cuts the fraction off, so the expected
  // value has to be cut in the same way and not rounded.
  int g = static_cast<int>(64 * (std::cos(kViewAngle) + std::cos(std::atan(3.0f / 1.0f)) + std::cos(kViewAngle)));
  EXPECT_EQ(ShadeLevel(edge), g);
  // The same level in all three bytes makes a grey; a level of 100 would be 0x646464.
  EXPECT_EQ(edge.fillColour, static_cast<std::uint32_t>(g | g << 8 | g << 16));
  ModelBounds b = ComputeModelBounds(m);
  EXPECT_EQ(b.right, 3);
  EXPECT_EQ(b.bottom, 3);
  // No point has a negative x, yet the left bound is -3: the box is kept symmetric about the
  // origin, which the viewer draws at the middle of its window.
  EXPECT_EQ(b.left, -3);
}

}  // namespace
}  // namespace korv
