// The nesting program driven by the mouse and keyboard: a nest opened by a
// click in the file list and by a double click, a component chosen to add
// by a double click, a new nest named by typing, its plate type chosen in
// the drop-down list by a click, and parts slid to contact from a drag.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/saved_nest.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"
#include "nest/files/nest_file_layout.h"

namespace korv::desktop {
namespace {

constexpr const char* kMainTitle = "Nest - ";
constexpr const char* kOpenTitle = "Open Nest";
constexpr const char* kNewTitle = "New Nest";
constexpr const char* kAddTitle = "Select Component to Add";
constexpr const char* kMessageTitle = "Nest";
constexpr const char* kLibrary = "kelvane";
constexpr const char* kFileTemplate = "SAVEAS";
constexpr const char* kComponentTemplate = "COMPONEN";
constexpr const char* kNewNestTemplate = "NEWNEST";
constexpr int kFileList = 153;
constexpr int kPlateX = 157;
constexpr int kPlateY = 158;
constexpr int kPlateType = 188;
constexpr int kOk = 1;

class NestingProgramTest : public DesktopTest {
 protected:
  TopWindow StartProgram() { return StartWithKeys("pellion", kMainTitle); }
  bool WaitForTitleWith(const std::string& text) { return DesktopTest::WaitForTitleWith(kMainTitle, text); }
  // The first line of a dialog's file list.
  ScreenRect FirstFile(const TopWindow& dialog, const char* templateName) {
    ScreenRect list = TemplateControl(dialog, kLibrary, templateName, kFileList);
    return {list.x + 4, list.y + 3, list.width / 2, 10};
  }
};

TEST_F(NestingProgramTest, OpensTheNestClickedInTheList) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+o");
  TopWindow dialog = WaitForWindow(kOpenTitle);
  ASSERT_NE(dialog.id, 0u);
  ExpectScreenMatches(dialog, "pellion_open_nest");
  ScreenRect first = FirstFile(dialog, kFileTemplate);
  input().Click(first.CentreX(), first.CentreY());
  ClickTemplateControl(dialog, kLibrary, kFileTemplate, kOk);
  ASSERT_TRUE(WaitForWindowGone(kOpenTitle)) << Diagnose();
  EXPECT_TRUE(WaitForTitleWith("HANGERS")) << Diagnose();
}

TEST_F(NestingProgramTest, OpensTheNestDoubleClickedInTheList) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+o");
  TopWindow dialog = WaitForWindow(kOpenTitle);
  ASSERT_NE(dialog.id, 0u);
  ScreenRect first = FirstFile(dialog, kFileTemplate);
  input().DoubleClick(first.CentreX(), first.CentreY());
  ASSERT_TRUE(WaitForWindowGone(kOpenTitle)) << Diagnose();
  EXPECT_TRUE(WaitForTitleWith("HANGERS")) << Diagnose();
}

TEST_F(NestingProgramTest, AddsTheComponentDoubleClickedInTheList) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+o");
  TopWindow open = WaitForWindow(kOpenTitle);
  ASSERT_NE(open.id, 0u);
  ASSERT_TRUE(WaitForActive(kOpenTitle)) << Diagnose();
  input().Type("hangers.nst");
  input().Key("Return");
  ASSERT_TRUE(WaitForTitleWith("HANGERS")) << Diagnose();
  TopWindow main = WaitForWindow(kMainTitle, true);
  ExpectScreenMatches(main, "pellion_hangers");
  ASSERT_TRUE(WaitForActive(main.title)) << Diagnose();
  input().Key("Insert");
  TopWindow dialog = WaitForWindow(kAddTitle);
  ASSERT_NE(dialog.id, 0u);
  ExpectScreenMatches(dialog, "pellion_select_component");
  ScreenRect first = FirstFile(dialog, kComponentTemplate);
  input().DoubleClick(first.CentreX(), first.CentreY());
  // The demo's first component was drawn for another thickness than the
  // nest's plate: the program asks, and Yes (the default) places it.
  TopWindow question = WaitForWindow(kMessageTitle);
  ASSERT_NE(question.id, 0u);
  EXPECT_EQ(question.transientFor, dialog.id);
  ASSERT_TRUE(WaitForActive(kMessageTitle)) << Diagnose();
  input().Key("Return");
  EXPECT_TRUE(WaitForWindowGone(kAddTitle)) << Diagnose();
}

TEST_F(NestingProgramTest, ANewNestTakesTheTypedName) {
  ASSERT_NE(StartProgram().id, 0u);
  TopWindow plate = NewNestPlateDialog("sheets");
  ASSERT_NE(plate.id, 0u);
  ExpectScreenMatches(plate, "pellion_new_nest_plate");
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
  EXPECT_TRUE(WaitForTitleWith("sheets.nst")) << Diagnose();
  EXPECT_TRUE(WaitForTitleWith("Plate 2000 x 1000")) << Diagnose();
}

// Typed text goes into the name box and Ctrl+A selects all of it there: the
// name typed over the selection is the new nest's, and a new name asks
// about no existing nest.
TEST_F(NestingProgramTest, ANewNestNameIsRetypedAfterCtrlA) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+n");
  TopWindow naming = WaitForWindow(kNewTitle);
  ASSERT_NE(naming.id, 0u);
  ASSERT_TRUE(WaitForActive(kNewTitle)) << Diagnose();
  input().Type("first");
  input().Key("ctrl+a");
  input().Type("sheets");
  input().Key("Return");
  TopWindow plate = WaitForAnother(kNewTitle, naming.id);
  ASSERT_NE(plate.id, 0u) << "the name was not taken";
  EXPECT_FALSE(FindWindow(display(), kMessageTitle).has_value()) << "a question came up\n" << Diagnose();
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kPlateX);
  input().Type("2000");
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kPlateY);
  input().Type("1000");
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
  EXPECT_TRUE(WaitForTitleWith("\\sheets.nst")) << Diagnose();
}

TEST_F(NestingProgramTest, APlateTypeIsChosenByAClickInTheDropDownList) {
  ASSERT_NE(StartProgram().id, 0u);
  TopWindow plate = NewNestPlateDialog("sheets");
  ASSERT_NE(plate.id, 0u);
  ScreenRect combo = TemplateControl(plate, kLibrary, kNewNestTemplate, kPlateType);
  input().Click(combo.CentreX(), combo.CentreY());
  // The combo box's own list, as wide as the box and beside its left edge:
  // another pop-up (a tooltip) is no place to click.
  auto list = WaitForValue<ScreenRect>([&]() -> std::optional<ScreenRect> {
    for (const ScreenRect& popup : Popups(display())) {
      if (std::abs(popup.x - combo.x) <= 4 && popup.width >= combo.width - 8) return popup;
    }
    return std::nullopt;
  });
  ASSERT_TRUE(list.has_value()) << "the drop-down list did not open\n" << Diagnose();
  // The demo's production folder has two materials: the second is the
  // list's lower half.
  input().Click(list->CentreX(), list->y + list->height * 3 / 4);
  EXPECT_TRUE(WaitFor([&] { return !TopmostPopup(display()); })) << "the list stayed open\n" << Diagnose();
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
  EXPECT_TRUE(WaitForTitleWith("MS Mild steel, 20mm")) << Diagnose();
}

}  // namespace
}  // namespace korv::desktop

namespace korv::desktop {
namespace {

// A component clicked in the list shows the description its file holds, and
// its plate type whole.
TEST_F(NestingProgramTest, TheComponentClickedInTheListShowsItsDescription) {
  ASSERT_NE(StartProgram().id, 0u);
  input().Key("ctrl+o");
  ASSERT_NE(WaitForWindow(kOpenTitle).id, 0u);
  input().Type("hangers.nst");
  input().Key("Return");
  ASSERT_TRUE(WaitForTitleWith("HANGERS")) << Diagnose();
  input().Key("Insert");
  TopWindow dialog = WaitForWindow(kAddTitle);
  ASSERT_NE(dialog.id, 0u);
  ScreenRect first = FirstFile(dialog, kComponentTemplate);
  input().Click(first.CentreX(), first.CentreY());
  ExpectScreenMatches(dialog, "pellion_component_described");
  input().Key("Escape");
  EXPECT_TRUE(WaitForWindowGone(kAddTitle)) << Diagnose();
}

}  // namespace
}  // namespace korv::desktop

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

class NestSlideTest : public NestingProgramTest {
 protected:
  // The demo's first component (the flange, a 200 x 100 rectangle from its
  // origin) added and dropped with its origin at (x, y).
  void AddFlangeAt(int x, int y) {
    input().Key("Insert");
    TopWindow dialog = WaitForWindow(kAddTitle);
    ASSERT_NE(dialog.id, 0u);
    ScreenRect first = FirstFile(dialog, kComponentTemplate);
    input().DoubleClick(first.CentreX(), first.CentreY());
    // A component drawn for another thickness than the plate's asks first.
    bool asked = false;
    ASSERT_TRUE(WaitFor([&] {
      asked = FindWindow(display(), kMessageTitle).has_value();
      return asked || !FindWindow(display(), kAddTitle).has_value();
    })) << Diagnose();
    if (asked) {
      ASSERT_TRUE(WaitForActive(kMessageTitle)) << Diagnose();
      input().Key("Return");
    }
    ASSERT_TRUE(WaitForWindowGone(kAddTitle)) << Diagnose();
    // The part follows the pointer until the click that drops it.
    input().MoveTo(x - 20, y);
    input().MoveTo(x, y);
    Pause(300);
    input().Click(x, y);
    Pause(300);
  }
  // A drag of the part whose outline passes through (x, y), Enter (or
  // another slide key) while dragging, the slide's line pulled to the
  // right and let go.
  void SlideRight(int x, int y, const std::string& key) {
    input().Press(x, y);
    Pause(400);
    input().MoveHeld(x, y, x + 4, y);
    Pause(300);
    input().Key(key);
    Pause(300);
    input().MoveHeld(x + 4, y, x + 80, y);
    input().Release();
    Pause(600);
  }
  // Saves the nest with Ctrl+S and reads back where its parts are.
  std::vector<std::pair<double, double>> SavedParts() {
    const fs::path folder = fs::path(DriveC()) / "nest" / "user" / "prod" / "job1" / "nest";
    std::error_code gone;
    for (const char* name : {"slide.nst", "SLIDE.NST"}) fs::remove(folder / name, gone);
    input().Key("ctrl+s");
    fs::path file;
    const bool saved = WaitFor([&] {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == "slide.nst" && entry.file_size(ec) > nestfile::kHeaderSize) file = entry.path();
      }
      return !file.empty();
    });
    if (!saved) {
      ADD_FAILURE() << "the nest was not saved\n" << Diagnose();
      return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return PlacedPositions(bytes.str());
  }
  // The band of the drawing the parts lie in, as the screen shows it.
  QImage PartsBand(const TopWindow& main, int y) {
    return GrabScreen(display(), {main.client.x + 8, y - main.client.height / 6, main.client.width - 16,
                                  main.client.height / 3});
  }
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Slide to contact through the mouse and keys: a rectangle slid sideways towards a level rectangle of the same height stops at the
// clearance (10 mm) and 0.0005 from it; slid on towards the plate's right
// edge it stops with its grown outline on the edge. Each slide is drawn
// where it ends at once: a refresh shows nothing else.
TEST_F(NestSlideTest, APartDraggedThenEnterSlidesToContactAndIsDrawnThere) {
  ASSERT_NE(StartProgram().id, 0u);
  TopWindow plate = NewNestPlateDialog("slide");
  ASSERT_NE(plate.id, 0u);
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
  ASSERT_TRUE(WaitForTitleWith("slide.nst")) << Diagnose();
  TopWindow main = WaitForWindow(kMainTitle, true);
  ASSERT_TRUE(WaitForKeysIn(main)) << Diagnose();
  const int y = main.client.y + main.client.height / 2;
  const int left = main.client.x + main.client.width * 3 / 10;
  const int right = main.client.x + main.client.width * 11 / 20;
  ASSERT_NO_FATAL_FAILURE(AddFlangeAt(left, y));
  ASSERT_NO_FATAL_FAILURE(AddFlangeAt(right, y));

  // The left part's lower left corner, on its outline, is where it was
  // dropped.
  SlideRight(left, y, "Return");
  const QImage slid = PartsBand(main, y);
  input().Key("r");
  Pause(600);
  const PictureDifference drawn = Compare(slid, PartsBand(main, y), 16);
  EXPECT_EQ(drawn.differingShare, 0.0) << "the slide left the screen other than a refresh draws it: "
                                       << drawn.Describe();
  std::vector<std::pair<double, double>> parts = SavedParts();
  ASSERT_EQ(parts.size(), 2u);
  std::sort(parts.begin(), parts.end());
  EXPECT_NEAR(parts[1].first - (parts[0].first + 200), 10.0005, 0.001);

  // The right part, which has not moved, on to the plate's edge at x 2000.
  SlideRight(right, y, "Return");
  const QImage atEdge = PartsBand(main, y);
  input().Key("r");
  Pause(600);
  const PictureDifference edgeDrawn = Compare(atEdge, PartsBand(main, y), 16);
  EXPECT_EQ(edgeDrawn.differingShare, 0.0) << edgeDrawn.Describe();
  parts = SavedParts();
  ASSERT_EQ(parts.size(), 2u);
  std::sort(parts.begin(), parts.end());
  EXPECT_NEAR(parts[1].first + 200 + 10.0005, 2000.0, 0.001);
}

}  // namespace
}  // namespace korv::desktop
