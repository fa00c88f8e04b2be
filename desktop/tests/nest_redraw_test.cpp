// After every edit the nesting program shows what View/Refresh draws of the
// same nest. Each command of a table runs on a small nest of two parts that
// overlap, so that a part erased by painting it over with the background
// takes pixels of the other part with it; after each one the drawing is
// grabbed, Refresh (R) is pressed and the drawing grabbed again, and the two
// must agree pixel for pixel. The parts the clearance check flags keep the
// failed pen through every later drawing.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/nest_desktop.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"

namespace korv::desktop {
namespace {

constexpr const char* kDeleteTitle = "Korvaline";
constexpr const char* kCuttingStateTitle = "Korvaline Lite";

struct Difference {
  int pixels = 0;
  int gaps = 0;        // background after the edit, drawn by Refresh
  int leftovers = 0;   // drawn after the edit, background after Refresh
  int left = 0, top = 0, right = -1, bottom = -1;
};

// The colour most pixels of `image` have: the drawing's background.
QRgb Background(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

Difference Differences(const QImage& shown, const QImage& refreshed) {
  Difference d;
  if (shown == refreshed) return d;
  const QRgb background = Background(refreshed);
  d.left = shown.width();
  d.top = shown.height();
  for (int y = 0; y < std::min(shown.height(), refreshed.height()); ++y) {
    for (int x = 0; x < std::min(shown.width(), refreshed.width()); ++x) {
      const QRgb a = shown.pixel(x, y);
      const QRgb b = refreshed.pixel(x, y);
      if (a == b) continue;
      ++d.pixels;
      if (a == background) ++d.gaps;
      if (b == background) ++d.leftovers;
      d.left = std::min(d.left, x);
      d.right = std::max(d.right, x);
      d.top = std::min(d.top, y);
      d.bottom = std::max(d.bottom, y);
    }
  }
  return d;
}

class NestRedrawTest : public NestDesktopTest {
 protected:
  void StartOnNewNest() { NestDesktopTest::StartOnNewNest("redraw"); }

  // The drawing after the edit, and after Refresh: the same pixels. Both
  // pictures are kept in the output folder as <n>-shown.png and
  // <n>-refreshed.png.
  void ExpectRefreshDrawsTheSame(const std::string& command) {
    ASSERT_TRUE(HandledAllInput()) << command << ": the program did not take the input\n" << Diagnose();
    const QImage shown = SettledScreen(Drawing());
    input().Key("r");
    ASSERT_TRUE(HandledAllInput()) << command << ": the program did not take Refresh\n" << Diagnose();
    const QImage refreshed = SettledScreen(Drawing());
    const std::string name = OutputDir() + "/" + std::to_string(++compared_);
    shown.save(QString::fromStdString(name + "-shown.png"));
    refreshed.save(QString::fromStdString(name + "-refreshed.png"));
    const Difference d = Differences(shown, refreshed);
    if (d.pixels == 0) return;
    const auto [fromX, fromY] = OnPlate(d.left, d.bottom);
    const auto [toX, toY] = OnPlate(d.right, d.top);
    ADD_FAILURE() << command << ": the drawing differs from what Refresh draws in " << d.pixels << " pixels ("
                  << d.gaps << " blank that Refresh draws, " << d.leftovers << " drawn that Refresh leaves blank), "
                  << "within x " << d.left << " to " << d.right << ", y " << d.top << " to " << d.bottom
                  << " of the drawing area (about (" << std::lround(fromX) << ", " << std::lround(fromY) << ") to ("
                  << std::lround(toX) << ", " << std::lround(toY) << ") on the plate); see " << name
                  << "-shown.png and " << name << "-refreshed.png";
  }

  int compared_ = 0;
};

// The parts: the flange, a 200 x 100 rectangle from its lower left corner,
// and the hanger, a 200 x 100 rectangle with a 40 mm hole in its middle,
// put down so that the hanger's left edge crosses the flange and the
// flange's right edge crosses the hanger.
constexpr double kFlangeX = 400, kFlangeY = 700;
constexpr double kHangerX = 550, kHangerY = 705;

struct Step {
  const char* command;
  std::function<void()> run;
};

TEST_F(NestRedrawTest, EveryEditShowsWhatRefreshDraws) {
  ASSERT_NO_FATAL_FAILURE(StartOnNewNest());
  // Picks on the outlines away from the other part: the flange's left and
  // bottom edges, the hanger's right edge.
  const double flangeLeft = kFlangeX;
  const double hangerRight = kHangerX + 200;
  const std::vector<Step> steps = {
      {"Edit/Add Component (the flange)", [&] { AddComponentAt("flange", kFlangeX, kFlangeY); }},
      {"Edit/Add Component (the hanger, over the flange)", [&] { AddComponentAt("hanger", kHangerX, kHangerY); }},
      {"a click that selects the flange", [&] { ClickAt(flangeLeft, 760); }},
      {"Path/Lead-in (clears the selection)", [&] { Menu("p", "l"); }},
      {"Path/Lead-in, the pick that selects the flange", [&] { ClickAt(flangeLeft, 760); }},
      {"Path/Lead-in, the pick that sets the flange's lead-in", [&] { ClickAt(flangeLeft, 740); }},
      {"Path/Lead-in, a pick with Ctrl (the process's lead-in and lead-out)",
       [&] { ClickWith("ctrl", flangeLeft, 720); }},
      {"Path/Lead-in, the hanger picked and its lead-in set",
       [&] {
         ClickAt(hangerRight, 760);
         ClickAt(hangerRight, 740);
       }},
      {"Esc (ends Path/Lead-in)", [&] { input().Key("Escape"); }},
      // The rapid from the flange's lead-in (on its left edge at 720) to
      // the hanger's (at its hole) runs through the overlap.
      {"Path/Rapid/Feed on the rapid between the parts",
       [&] {
         Menu("p", "f");
         ClickAt(530, 743);
         input().Key("Escape");
       }},
      {"Path/Direction on the flange",
       [&] {
         Menu("p", "d");
         ClickAt(450, kFlangeY);
       }},
      {"Esc (ends Path/Direction)", [&] { input().Key("Escape"); }},
      // The reorder ends by a message the program posts itself, and any
      // other command leaves the reorder unfinished: the status line tells
      // when it has ended before the next key goes.
      {"Path/Reorder, the hanger then the flange",
       [&] {
         Menu("p", "r");
         ASSERT_TRUE(WaitFor([&] { return CommandRuns(); })) << Diagnose();
         ClickAt(hangerRight, 760);
         ClickAt(flangeLeft, 760);
         input().Key("Return");
         ASSERT_TRUE(WaitFor([&] { return !CommandRuns(); })) << "the reorder did not end\n" << Diagnose();
       }},
      {"a drag of the flange", [&] { DragPart(flangeLeft, 760, flangeLeft + 20, 740); }},
      {"Edit/Move (Ctrl+M) of the flange back",
       [&] {
         input().Key("ctrl+m");
         ClickAt(flangeLeft + 20, 740);
         ClickAt(flangeLeft, 760);
         Confirm("Copy Entity");
       }},
      {"Edit/Copy/Single (Ctrl+C) of the flange over both parts",
       [&] {
         ClickAt(flangeLeft, 790);
         input().Key("ctrl+c");
         ClickAt(flangeLeft, 760);
         ClickAt(flangeLeft + 100, 730);
         Confirm("Copy Entity");
       }},
      {"a drag with Ctrl (a copy of the flange)",
       [&] {
         ClickAt(flangeLeft, 790);
         input().Hold("ctrl");
         DragPart(flangeLeft, 760, flangeLeft + 60, 700);
         input().LetGo("ctrl");
       }},
      {"Edit/Edit Properties (a double click) putting the flange at (400, 700)",
       [&] {
         const auto [x, y] = At(flangeLeft, 780);
         input().DoubleClick(x, y);
         TopWindow dialog = WaitForWindow("Edit Properties for Entity");
         ASSERT_NE(dialog.id, 0u);
         ASSERT_TRUE(WaitForActive(dialog.title)) << Diagnose();
         ClickTemplateControl(dialog, kLibrary, "EDITPROPERTIES", 157);
         input().Key("ctrl+a");
         input().Type("400");
         ClickTemplateControl(dialog, kLibrary, "EDITPROPERTIES", 158);
         input().Key("ctrl+a");
         input().Type("700");
         input().Key("Return");
         ASSERT_NO_FATAL_FAILURE(BackInMain(dialog.title));
       }},
      {"Annotate/Add Text, put down across the flange's right edge",
       [&] {
         // The menu opens on its first item, Add Text (whose letter A
         // Dimension Angle shares).
         Menu("a", "Return");
         TopWindow dialog = WaitForWindow("Add Text");
         ASSERT_NE(dialog.id, 0u);
         ASSERT_TRUE(WaitForActive(dialog.title)) << Diagnose();
         input().Type("REDRAWN TEXT");
         ClickTemplateControl(dialog, kLibrary, "ADDTEXT", kOk);
         ASSERT_NO_FATAL_FAILURE(BackInMain(dialog.title));
         const auto [x, y] = At(580, 750);
         input().MoveTo(x - 10, y);
         input().MoveTo(x, y);
         input().Click(x, y);
       }},
      {"Annotate/Change Text of that text",
       [&] {
         Menu("a", "c");
         TopWindow dialog = WaitForWindow("Change Text");
         ASSERT_NE(dialog.id, 0u);
         ASSERT_TRUE(WaitForActive(dialog.title)) << Diagnose();
         input().Key("ctrl+a");
         input().Type("RE");
         ClickTemplateControl(dialog, kLibrary, "ADDTEXT", kOk);
         ASSERT_NO_FATAL_FAILURE(BackInMain(dialog.title));
       }},
      // The name comes where the hanger was picked, across its right edge.
      {"Annotate/Name of the hanger",
       [&] {
         Menu("a", "n");
         ClickAt(hangerRight, 760);
       }},
      {"Esc (ends Annotate/Name)", [&] { input().Key("Escape"); }},
      {"Annotate/Dimension Line over both parts",
       [&] {
         Menu("a", "l");
         ClickAt(flangeLeft, 800);
         ClickAt(hangerRight, 805);
         ClickAt(600, 770);
       }},
      {"Esc (ends Annotate/Dimension Line)", [&] { input().Key("Escape"); }},
      {"Cutting/Clearance Check (the parts overlap)",
       [&] {
         Menu("c", "c");
         Confirm("Clearance Check");
       }},
      {"Cutting/Archive of the hanger",
       [&] {
         SelectOnly(hangerRight - 30, kHangerY);
         Menu("c", "a");
         Confirm(kCuttingStateTitle);
       }},
      {"Cutting/Unarchive of the hanger", [&] { Menu("c", "u"); }},
      {"Cutting/Enslave of the hanger",
       [&] {
         Menu("c", "e");
         Confirm(kCuttingStateTitle);
       }},
      {"Cutting/Free of the hanger", [&] { Menu("c", "f"); }},
      {"Path/Reset Lead-in of the hanger",
       [&] {
         Menu("p", "s");
         Confirm(kMessageTitle);
       }},
      {"Group/Create of the flange and the hanger",
       [&] {
         SelectOnly(flangeLeft, 790);
         ClickWith("shift", hangerRight - 30, kHangerY);
         Menu("g", "c");
         TopWindow dialog = WaitForWindow("New Group");
         ASSERT_NE(dialog.id, 0u);
         ASSERT_TRUE(WaitForActive(dialog.title)) << Diagnose();
         input().Key("Return");
         ASSERT_NO_FATAL_FAILURE(BackInMain(dialog.title));
       }},
      {"Group/Dissolve of that group", [&] { Menu("g", "d"); }},
      {"Repeat/Fill of the flange, one copy to the right",
       [&] {
         SelectOnly(flangeLeft, 790);
         Menu("r", "f");
         TopWindow dialog = WaitForWindow("Fill Parameters");
         ASSERT_NE(dialog.id, 0u);
         ASSERT_TRUE(WaitForActive(dialog.title)) << Diagnose();
         ClickTemplateControl(dialog, kLibrary, "FILL", 228);  // no vertical copies
         ClickTemplateControl(dialog, kLibrary, "FILL", kOk);
         ASSERT_NO_FATAL_FAILURE(BackInMain(dialog.title));
         const auto [x, y] = At(flangeLeft, 790);
         const auto [toX, toY] = At(flangeLeft + 250, 790);
         input().Drag(x, y, toX, toY);
       }},
      {"Cutting/Add Start entity, put down on the flange's corner",
       [&] {
         Menu("c", "t");
         const auto [x, y] = At(600, 700);
         input().MoveTo(x - 10, y);
         input().MoveTo(x, y);
         input().Click(x, y);
       }},
      {"Cutting/Add Stop entity, put down on the hanger's edge",
       [&] {
         Menu("c", "o");
         const auto [x, y] = At(kHangerX, 780);
         input().MoveTo(x - 10, y);
         input().MoveTo(x, y);
         input().Click(x, y);
       }},
      {"Path/Clear",
       [&] {
         Menu("p", "c");
         Confirm(kMessageTitle);
       }},
      {"Edit/Delete of the flange",
       [&] {
         SelectOnly(flangeLeft, 790);
         input().Key("Delete");
         Confirm(kDeleteTitle);
       }},
      {"a drag of the hanger with Enter, slid to the right",
       [&] {
         const auto [x, y] = At(hangerRight, 720);
         input().Press(x, y);
         std::this_thread::sleep_for(std::chrono::milliseconds(kHoldForDragMs));
         input().MoveHeld(x, y, x + 4, y);
         ASSERT_TRUE(HandledAllInput()) << Diagnose();
         input().Key("Return");
         input().MoveHeld(x + 4, y, x + 80, y);
         input().Release();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    step.run();
    if (HasFatalFailure()) return;
    ExpectRefreshDrawsTheSame(step.command);
    if (HasFatalFailure()) return;
  }
}

// The flange given a lead-in on its left edge (Path/Lead-in, two picks):
// its old lead and the rapid from it to the hanger crossed the flange's
// right edge and the hanger's left edge, and those outlines stay whole; the
// old lead's mark goes.
TEST_F(NestRedrawTest, ALeadInLeavesTheOutlinesItsOldLeadCrossedWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOnNewNest());
  ASSERT_NO_FATAL_FAILURE(AddComponentAt("flange", kFlangeX, kFlangeY));
  ASSERT_NO_FATAL_FAILURE(AddComponentAt("hanger", kHangerX, kHangerY));
  input().Key("r");
  ASSERT_NO_FATAL_FAILURE(Menu("p", "l"));
  ClickAt(kFlangeX, 760);
  ClickAt(kFlangeX, 740);
  ExpectRefreshDrawsTheSame("Path/Lead-in on the flange's left edge");
}

// The parts the clearance check flags show in the failed pen (the user's
// TooClose colour, blue in the demo) in every drawing of the nest until a
// check clears them, selected or not: two overlapping parts and one put
// down 100 mm past the plate's right edge, checked with nothing selected,
// then one of them selected and let go again, Refresh, Zoom All, and the
// nest saved and opened again. The nest file keeps no flag: the nest's
// Dynamic Clearance Check, switched on before the save, flags the parts
// again as the nest opens. Each state's drawing is kept in the output
// folder as failed-<n>.png.
TEST_F(NestRedrawTest, FailedPartsShowInTheFailedPenInEveryDrawing) {
  ASSERT_NO_FATAL_FAILURE(StartOnNewNest());
  ASSERT_NO_FATAL_FAILURE(AddComponentAt("flange", kFlangeX, kFlangeY));
  ASSERT_NO_FATAL_FAILURE(AddComponentAt("hanger", kHangerX, kHangerY));
  ASSERT_NO_FATAL_FAILURE(AddComponentAt("flange", kPlateWidth - 100, 300));
  int shots = 0;
  // The drawing's pixels in the failed pen, once the program has taken the
  // input sent so far.
  const auto failedPixels = [&](const std::string& state) {
    EXPECT_TRUE(HandledAllInput()) << state << ": the program did not take the input\n" << Diagnose();
    const QImage image = SettledScreen(Drawing());
    image.save(QString::fromStdString(OutputDir() + "/failed-" + std::to_string(++shots) + ".png"));
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == qRgb(0, 0, 255);
    }
    return count;
  };
  ClickAt(1800, 100);  // nothing selected
  const int unchecked = failedPixels("before the check");
  EXPECT_EQ(unchecked, 0) << "no part has been checked yet";

  // The outlines of the three parts, in a pen two pixels wide, far exceed
  // this.
  constexpr int kFlaggedParts = 300;
  struct State {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<State> states = {
      {"Cutting/Clearance Check",
       [&] {
         Menu("c", "c");
         Confirm("Clearance Check");
       }},
      {"the flange selected and let go again",
       [&] {
         ClickAt(kFlangeX, 760);
         ClickAt(1800, 100);
       }},
      {"View/Refresh (R)", [&] { input().Key("r"); }},
      {"View/Zoom All (A)", [&] { input().Key("a"); }},
      {"Save and Open of the nest with its Dynamic Clearance Check on",
       [&] {
         Menu("o", "n");
         TopWindow options = WaitForWindow("Nest Options");
         ASSERT_NE(options.id, 0u);
         ASSERT_TRUE(WaitForActive(options.title)) << Diagnose();
         ClickTemplateControl(options, kLibrary, "NOPTIONS", 1040);
         ClickTemplateControl(options, kLibrary, "NOPTIONS", kOk);
         ASSERT_NO_FATAL_FAILURE(BackInMain(options.title));
         input().Key("ctrl+s");
         ASSERT_TRUE(HandledAllInput()) << Diagnose();
         input().Key("ctrl+o");
         TopWindow open = WaitForWindow("Open Nest");
         ASSERT_NE(open.id, 0u);
         ASSERT_TRUE(WaitForActive(open.title)) << Diagnose();
         input().Type("redraw.nst");
         input().Key("Return");
         ASSERT_NO_FATAL_FAILURE(BackInMain(open.title));
         main_ = WaitForWindow(kMainTitle, true);
         ASSERT_TRUE(WaitForKeysIn(main_)) << Diagnose();
       }},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    state.run();
    if (HasFatalFailure()) return;
    EXPECT_GT(failedPixels(state.name), kFlaggedParts) << "the flagged parts are not drawn in the failed pen";
  }
}

}  // namespace
}  // namespace korv::desktop
