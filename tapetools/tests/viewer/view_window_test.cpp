// A tape window driven through its keys and the mouse.
#include "tapetools/viewer/view_window.h"

#include <cmath>
#include <cstdlib>

#include "platform/testing/memory_budget.h"
#include "platform/win/window.h"
#include "tapetools/tape/essi_parser.h"
#include "tapetools/tests/viewer/viewer_fixture.h"
#include "tapetools/viewer/zoom_cursor.h"

namespace korv {
namespace {

class ViewWindowTest : public testing::ViewerTest {
 protected:
  FrmView& Open(const std::string& name = "PLATE.TAP") {
    if (!frame_) Start();
    FrmView& view = frame_->LoadFile("C:\\TAPES\\" + name);
    driver_.Pump();
    return view;
  }
  // One millimetre a pixel, with whole millimetres on whole pixels and the
  // world origin near the middle.
  void PixelPerMillimetre(FrmView& view) {
    CViewPort& port = view.ViewPort();
    port.VScale = kTwipsPerPixel;
    double w = view.ScaleWidth() / 30, h = view.ScaleHeight() / 30;
    port.SetCentre(CPoint{w - std::round(w), std::round(h) - h});
    view.Redraw(true);
  }
  // The client point (twips) of a world point.
  CPoint Client(FrmView& view, CPoint world) {
    CPoint c;
    view.ViewPort().VC(world, c);
    return c;
  }
  void Drag(FrmView& view, CPoint from, CPoint to) {
    CPoint a = Client(view, from), b = Client(view, to);
    driver_.MouseMove(view, a.X, a.Y);
    driver_.MouseDown(view, a.X, a.Y);
    driver_.MouseMove(view, (a.X + b.X) / 2, (a.Y + b.Y) / 2, kLeftButton);
    driver_.MouseMove(view, b.X, b.Y, kLeftButton);
    driver_.MouseUp(view, b.X, b.Y);
  }
};

TEST_F(ViewWindowTest, ZoomAllFitsTheTapeAndTheDatum) {
  FrmView& view = Open();
  CPoint bl, tr;
  view.ViewPort().GetExtents(bl, tr);
  // The wider side of the window's shape decides; the whole rectangle shows.
  EXPECT_LE(bl.X, -51.05 + 1e-6);
  EXPECT_LE(bl.Y, -26.05 + 1e-6);
  EXPECT_GE(tr.X, 1050.05 - 1e-6);
  EXPECT_GE(tr.Y, 525.05 - 1e-6);
  EXPECT_TRUE(std::fabs(bl.X + 51.05) < 1e-6 || std::fabs(bl.Y + 26.05) < 1e-6);
  EXPECT_EQ(view.ViewMode(), kViewIdle);
}

TEST_F(ViewWindowTest, TheKeysOfTheIdleWindow) {
  FrmView& view = Open();
  CViewPort& port = view.ViewPort();
  const double fitted = port.VScale;
  unsigned beeps = BeepCount();

  driver_.Type("I");
  EXPECT_DOUBLE_EQ(port.VScale, 2 * fitted);
  driver_.Type("u");
  EXPECT_DOUBLE_EQ(port.VScale, fitted);
  port.VScale = 60000;
  driver_.Type("i");
  EXPECT_EQ(port.VScale, kMaxViewScale);
  driver_.Type("I");
  EXPECT_EQ(port.VScale, kMaxViewScale);
  driver_.Type("U");
  EXPECT_EQ(port.VScale, kMaxViewScale / 2);

  driver_.Type("o");
  EXPECT_EQ(port.Centre().X, 0);
  EXPECT_EQ(port.Centre().Y, 0);
  PixelPerMillimetre(view);
  CPoint at = Client(view, CPoint{30, 40});
  driver_.MouseMove(view, at.X, at.Y);
  driver_.Type("P");
  EXPECT_NEAR(port.Centre().X, 30, 1e-9);
  EXPECT_NEAR(port.Centre().Y, 40, 1e-9);
  driver_.Type("A");
  EXPECT_DOUBLE_EQ(port.VScale, fitted);
  driver_.Type("R");
  EXPECT_EQ(BeepCount(), beeps);

  driver_.Type("q?9");  // keys that mean nothing beep
  EXPECT_EQ(BeepCount(), beeps + 3);
  EXPECT_EQ(view.ViewMode(), kViewIdle);
}

TEST_F(ViewWindowTest, ZoomWindowModeTakesItsPointerAndLeavesOnAnotherKey) {
  FrmView& view = Open();
  unsigned beeps = BeepCount();
  driver_.Type("z");
  EXPECT_EQ(view.ViewMode(), kViewZoomWindow);
  EXPECT_EQ(view.MousePointer(), kPointerCustom);
  EXPECT_EQ(view.MouseIcon(), ZoomCursor());
  POINT hot = GetCursorHotSpot(static_cast<HCURSOR>(ZoomCursor()));
  EXPECT_EQ(hot.x, 9);
  EXPECT_EQ(hot.y, 9);
  driver_.Type("Z");
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(view.ViewMode(), kViewZoomWindow);
  driver_.Type("r");  // redraws and stays
  EXPECT_EQ(view.ViewMode(), kViewZoomWindow);
  driver_.Type("X");
  EXPECT_EQ(view.ViewMode(), kViewIdle);
  EXPECT_EQ(view.MousePointer(), kPointerDefault);
  EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(ViewWindowTest, ADraggedZoomWindowFitsTheRectangle) {
  FrmView& view = Open();
  PixelPerMillimetre(view);
  driver_.Type("Z");
  Drag(view, CPoint{10, 10}, CPoint{50, 30});
  EXPECT_EQ(view.ViewMode(), kViewIdle);
  EXPECT_EQ(view.MousePointer(), kPointerDefault);
  CPoint bl, tr;
  view.ViewPort().GetExtents(bl, tr);
  EXPECT_NEAR(view.ViewPort().Centre().X, 30, 1e-9);
  EXPECT_NEAR(view.ViewPort().Centre().Y, 20, 1e-9);
  EXPECT_TRUE(std::fabs(tr.X - bl.X - 40) < 1e-6 || std::fabs(tr.Y - bl.Y - 20) < 1e-6);

  // A click without a drag keeps the scale and the window usable.
  const double scale = view.ViewPort().VScale;
  driver_.Type("Z");
  Drag(view, CPoint{40, 20}, CPoint{40, 20});
  EXPECT_EQ(view.ViewPort().VScale, scale);
  EXPECT_EQ(view.ViewMode(), kViewIdle);
  driver_.Type("A");
  EXPECT_NE(view.ViewPort().VScale, scale);
}

TEST_F(ViewWindowTest, AMeasuredDragShowsTheDistanceAndMovesShowThePosition) {
  FrmView& view = Open();
  PixelPerMillimetre(view);
  CPoint mid = Client(view, CPoint{15, 20});
  driver_.MouseMove(view, mid.X, mid.Y);
  EXPECT_EQ(frame_->StatusBar1.PanelText(2), "X15.00, Y20.00 (mm)");
  Drag(view, CPoint{0, 0}, CPoint{30, 40});
  EXPECT_EQ(frame_->StatusBar1.PanelText(1), "( X0.00, Y0.00 )-( X30.00, Y40.00 ) Distance = 50.00 (mm)");
  EXPECT_EQ(frame_->StatusBar1.PanelText(2), "X30.00, Y40.00 (mm)");
  EXPECT_EQ(view.ViewMode(), kViewIdle);

  // A release in idle mode changes nothing.
  driver_.MouseUp(view, mid.X, mid.Y);
  EXPECT_EQ(frame_->StatusBar1.PanelText(1), "( X0.00, Y0.00 )-( X30.00, Y40.00 ) Distance = 50.00 (mm)");
}

TEST_F(ViewWindowTest, TheRubberBandLeavesThePixelsAsTheyWere) {
  FrmView& view = Open();
  int w = 0, h = 0;
  auto before = BackingPixels(view.Window(), &w, &h);
  ASSERT_GT(w * h, 0);
  CPoint a{600, 600}, b{3000, 2400};
  driver_.MouseMove(view, a.X, a.Y);
  driver_.MouseDown(view, a.X, a.Y);
  driver_.MouseMove(view, b.X, b.Y, kLeftButton);
  EXPECT_NE(BackingPixels(view.Window(), &w, &h), before);  // the band shows
  driver_.MouseMove(view, b.X + 300, b.Y - 600, kLeftButton);
  driver_.MouseUp(view, b.X + 300, b.Y - 600);
  EXPECT_EQ(BackingPixels(view.Window(), &w, &h), before);

  driver_.Type("Z");
  driver_.MouseMove(view, a.X, a.Y);
  driver_.MouseDown(view, a.X, a.Y);
  driver_.MouseMove(view, b.X, b.Y, kLeftButton);
  driver_.Type("R");  // a redraw hides and shows the band again
  driver_.MouseMove(view, b.X + 150, b.Y, kLeftButton);
  EXPECT_NE(BackingPixels(view.Window(), &w, &h), before);
  driver_.Type("X");
  driver_.MouseUp(view, b.X, b.Y);
}

TEST_F(ViewWindowTest, ASimulationStepsOverEntitiesOutOfView) {
  FrmView& view = Open();  // datum, pierce, four sides of the plate
  CViewPort& port = view.ViewPort();
  // Only the corner at the origin shows: the bottom and left sides touch it.
  port.SetCentre(CPoint{0, 0});
  port.VScale = 1000;
  view.Redraw(true);
  unsigned beeps = BeepCount();

  driver_.Type("S");
  EXPECT_EQ(view.ViewMode(), kViewSimulation);
  EXPECT_EQ(view.StepIndex(), 0);
  std::vector<int> steps;
  for (int i = 0; i < 3; ++i) {
    driver_.Type(" ");
    steps.push_back(view.StepIndex());
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));  // datum, pierce, bottom side
  driver_.Type("r");  // everything again; the simulation goes on
  EXPECT_EQ(view.ViewMode(), kViewSimulation);
  driver_.Type(" ");
  EXPECT_EQ(view.StepIndex(), 6);  // right and top sides lie out of view
  driver_.Type(" ");                // after the last: idle, nothing drawn
  EXPECT_EQ(view.ViewMode(), kViewIdle);
  EXPECT_EQ(BeepCount(), beeps);
  driver_.Type(" ");
  EXPECT_EQ(BeepCount(), beeps + 1);

  driver_.Type("s");
  driver_.Type(" ");
  driver_.Type("x");  // any other key redraws without clearing and ends it
  EXPECT_EQ(view.ViewMode(), kViewIdle);
  EXPECT_EQ(BeepCount(), beeps + 1);
}

// The simulation draws on a cleared window one step at a time: nothing of
// the tape comes back between the steps (a repaint of the whole tape after
// each drawing would show every entity at once).
TEST_F(ViewWindowTest, ASimulationShowsOnlyTheStepsTaken) {
  FrmView& view = Open();  // datum, pierce, four sides of the plate
  int w = 0, h = 0;
  auto inked = [&] {
    const auto pixels = BackingPixels(view.Window(), &w, &h);
    const std::uint32_t white = pixels.empty() ? 0 : pixels[0];
    std::size_t n = 0;
    for (std::uint32_t p : pixels) n += (p & 0xFFFFFF) != (white & 0xFFFFFF);
    return n;
  };
  const std::size_t whole = inked();
  ASSERT_GT(whole, 0u);
  driver_.Type("S");
  driver_.Pump();
  EXPECT_EQ(inked(), 0u);
  std::vector<std::size_t> shown;
  for (int i = 0; i < 6; ++i) {
    driver_.Type(" ");
    driver_.Pump();
    shown.push_back(inked());
  }
  // The datum first, then the pierce (inside the datum's mark at this
  // scale), then each side adds its own pixels.
  EXPECT_GT(shown[0], 0u);
  EXPECT_GE(shown[1], shown[0]);
  for (std::size_t i = 2; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << i;
  EXPECT_EQ(view.StepIndex(), 6);
  EXPECT_EQ(shown.back(), whole);  // every entity stepped: the whole tape
}

// An arc smaller than a pixel still marks its place (it is drawn as its
// chord); a larger one stays within its circle.
TEST_F(ViewWindowTest, ArcsOfEverySizeAreDrawnWhereTheyLie) {
  FrmView& view = Open();
  FormSurface surface(view);
  int w = 0, h = 0;
  auto inkedAround = [&](int cx, int cy, int reach, int* outside) {
    const auto pixels = BackingPixels(view.Window(), &w, &h);
    int near = 0;
    *outside = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if ((pixels[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF) == 0xFFFFFF) continue;
        (std::abs(x - cx) <= reach && std::abs(y - cy) <= reach ? near : *outside) += 1;
      }
    }
    return near;
  };
  struct Case {
    double radius;  // twips
    int reach;      // pixels
  };
  for (const Case& c : {Case{10, 2}, Case{150, 12}}) {
    SCOPED_TRACE(c.radius);
    {
      Form::DrawingBatch batch(view);
      surface.Clear();
      surface.SetLineWidth(2);
      surface.SetLineStyle(kStyleSolid);
      // Three quarters of a circle round (3000, 1500) twips: (200, 100) pixels.
      surface.Arc(CPoint{3000, 1500}, c.radius, Rgb(255, 0, 0), 0, 3 * kPi / 2);
    }
    int outside = 0;
    EXPECT_GT(inkedAround(200, 100, c.reach, &outside), 0);
    EXPECT_EQ(outside, 0);
  }
}

// A rectangle whose corner is a short arc of a large circle looks, at
// every zoom, as the same rectangle with the arc replaced by a line: an
// arc whose ends fall on one pixel is that pixel, never its whole circle.
TEST_F(ViewWindowTest, AShortArcOfALargeCircleIsDrawnAsTheArcAtEveryZoom) {
  struct Case {
    const char* what;
    const char* arc;   // the corner: from (1000, 0) to about (1000.5, 0)
    const char* line;  // the same corner as a line
  };
  const Case cases[] = {
      {"0.5 mm of radius 200 mm", "+5+0+0+2000+", "+5+0"},
      {"1 mm of radius 5 m", "+10+0+0+50000+", "+10+0"},
  };
  // Pixels a millimetre.
  const double zooms[] = {0.25, 0.5, 1, 2, 8};
  for (const Case& c : cases) {
    WriteTape("ARC.TAP", std::string("7\r\n+10000+0\r\n") + c.arc + "\r\n+0+5000\r\n-10005+0\r\n+0-5000\r\n8\r\n");
    WriteTape("LINE.TAP", std::string("7\r\n+10000+0\r\n") + c.line + "\r\n+0+5000\r\n-10005+0\r\n+0-5000\r\n8\r\n");
    FrmView& withArc = Open("ARC.TAP");
    FrmView& withLine = Open("LINE.TAP");
    for (const double zoom : zooms) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(zoom) + " pixels a millimetre");
      std::vector<std::uint32_t> pixels[2];
      int w = 0, h = 0;
      FrmView* views[] = {&withArc, &withLine};
      for (int i = 0; i < 2; ++i) {
        CViewPort& port = views[i]->ViewPort();
        port.VScale = zoom * kTwipsPerPixel;
        // The corner a little right of the middle.
        port.SetCentre(CPoint{990, 5});
        views[i]->Redraw(true);
        driver_.Pump();
        pixels[i] = BackingPixels(views[i]->Window(), &w, &h);
      }
      ASSERT_EQ(pixels[0].size(), pixels[1].size());
      int differing = 0;
      for (std::size_t p = 0; p < pixels[0].size(); ++p) {
        if ((pixels[0][p] & 0xFFFFFF) != (pixels[1][p] & 0xFFFFFF)) ++differing;
      }
      EXPECT_LE(differing, 4);
    }
  }
}

// An arc that goes all the way round but for less than a pixel is drawn
// as its circle less that pixel, not as nothing or a dot.
TEST_F(ViewWindowTest, AnArcShortOfItsWholeCircleByLessThanAPixelIsDrawnRound) {
  FrmView& view = Open();
  FormSurface surface(view);
  int w = 0, h = 0;
  std::vector<std::uint32_t> drawn[2];
  for (int i = 0; i < 2; ++i) {
    {
      Form::DrawingBatch batch(view);
      surface.Clear();
      surface.SetLineWidth(1);
      surface.SetLineStyle(kStyleSolid);
      // 100 pixels about (200, 100) pixels.
      if (i == 0) {
        surface.Arc(CPoint{3000, 1500}, 1500, Rgb(255, 0, 0), 0.001, 0);
      } else {
        surface.Circle(CPoint{3000, 1500}, 1500, Rgb(255, 0, 0));
      }
    }
    drawn[i] = BackingPixels(view.Window(), &w, &h);
  }
  int differing = 0, inked = 0;
  for (std::size_t p = 0; p < drawn[0].size(); ++p) {
    if ((drawn[1][p] & 0xFFFFFF) != 0xFFFFFF) ++inked;
    if ((drawn[0][p] & 0xFFFFFF) != (drawn[1][p] & 0xFFFFFF)) ++differing;
  }
  EXPECT_GT(inked, 400);
  EXPECT_LE(differing, 4);
}

TEST_F(ViewWindowTest, EachUnknownCodeTextIsShownOncePerLoad) {
  WriteTape("BYS.TAP", "(G29)\r\nN1 G5\r\nN2 G5\r\nN3 G-7\r\nN4 G5\r\n");
  ScriptMessageBoxAnswer(kAnswerOk);
  ScriptMessageBoxAnswer(kAnswerOk);
  FrmView& view = Open("BYS.TAP");
  std::vector<std::string> texts;
  for (const auto& box : ShownMessageBoxes()) texts.push_back(box.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"UnKnown G-Code: 5", "UnKnown G-Code:-7"}));
  EXPECT_EQ(view.Caption(), "C:\\TAPES\\BYS.TAP (Bystronic Word Address)");
}

// A tape too big for the memory at hand loads nothing and says so; its
// window shows the datum as for a tape that cannot be read, and the window
// of another tape keeps its tape.
TEST_F(ViewWindowTest, ATapeThatRunsOutOfMemorySaysSoAndTheOtherTapesStay) {
  FrmView& plate = Open();
  const std::size_t plateEntities = plate.Entities().size();
  const std::string plateCaption = plate.Caption();
  std::string tape = "7\r\n";
  for (int i = 0; i < 20000; ++i) tape += "+1000+1000\r\n";
  WriteTape("BIG.TAP", tape + "8\r\n");
  const std::size_t boxesBefore = ShownMessageBoxes().size();
  ScriptMessageBoxAnswer(kAnswerOk);
  FrmView* big = nullptr;
  {
    testing::ScopedMemoryBudget limit(1 << 20);
    big = &Open("BIG.TAP");
    EXPECT_GT(limit.Refused(), 0u);
  }
  ASSERT_EQ(ShownMessageBoxes().size(), boxesBefore + 1);
  EXPECT_EQ(ShownMessageBoxes().back().text, "Not enough memory to load the tape");
  EXPECT_EQ(big->Caption(), "C:\\TAPES\\BIG.TAP (Unknown Format!)");
  EXPECT_EQ(big->Entities().size(), 1u);
  EXPECT_EQ(plate.Entities().size(), plateEntities);
  EXPECT_EQ(plate.Caption(), plateCaption);
  // With the memory, the same tape loads.
  FrmView& again = Open("BIG.TAP");
  EXPECT_GT(again.Entities().size(), 20000u);
}

TEST_F(ViewWindowTest, ASmallEssiTapeLooksAsItShould) {
  // Its arc's ends lie 20 and 44.7 mm from the centre the tape gives: it
  // is drawn through both ends, and named.
  WriteTape("SMALL.TAP",
            "5\r\n+100+100\r\n6\r\n7\r\n+800\r\n+0+400\r\n-400+0+0+200-\r\n-400\r\n+0-400\r\n8\r\n");
  ScriptMessageBoxAnswer(kAnswerOk);
  FrmView& view = Open("SMALL.TAP");
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, UnevenEssiArcsText(1, 7));
  // A client area of 320 x 240 pixels inside the window's caption and border.
  view.Move(0, 0, 4920, 3990);
  driver_.Pump();
  driver_.Type("A");
  driver_.Pump();
  std::string grabbed = (dir_ / "small.png").string();
  ASSERT_TRUE(driver_.GrabToPng(view, grabbed));
  std::vector<std::uint32_t> got, want;
  int gw = 0, gh = 0, ww = 0, wh = 0;
  ASSERT_TRUE(ReadPngPixels(grabbed, &got, &gw, &gh));
  const std::string golden = std::string(KORV_VIEWER_TESTDATA) + "/small_essi.png";
  if (std::getenv("KORV_WRITE_GOLDEN")) std::filesystem::copy_file(grabbed, golden, std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(ReadPngPixels(golden, &want, &ww, &wh)) << golden;
  EXPECT_EQ(gw, ww);
  EXPECT_EQ(gh, wh);
  EXPECT_TRUE(got == want) << "compare " << grabbed << " with " << golden;
}

}  // namespace
}  // namespace korv
