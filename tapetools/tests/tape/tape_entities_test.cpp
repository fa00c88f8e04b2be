#include "tapetools/tape/tape_entities.h"

#include <gtest/gtest.h>

#include "tapetools/tape/recording_surface.h"
#include "tapetools/tape/view_port.h"

namespace korv {
namespace {

struct DrawFixture {
  RecordingSurface surface{6000, 4000};
  CViewPort view;
  explicit DrawFixture(double scale) {
    view.SetDevice(&surface);
    view.VScale = scale;
    view.Switches = TapeDisplaySwitches{true, true, true};
    surface.SetLineStyle(kStyleDashDot);
    surface.SetLineWidth(5);
  }
  // Every entity puts the pen back as it found it.
  void ExpectPenRestored() const {
    EXPECT_EQ(surface.LineStyle(), kStyleDashDot);
    EXPECT_EQ(surface.LineWidth(), 5);
  }
};

CArc MakeArc(CPoint start, CPoint end, CPoint centre, int direction, int kerf) {
  CArc arc;
  arc.AStart = start;
  arc.AEnd = end;
  arc.ACentre = centre;
  arc.ADirection = direction;
  arc.AAttribute.AKerf = kerf;
  arc.ArcUpdate();
  return arc;
}

TEST(TapeEntitiesTest, ExtentsAndDerivedValues) {
  CLine fresh;
  CPoint bl{9, 9}, tr{9, 9};
  fresh.GetExtents(bl, tr);
  EXPECT_EQ(fresh.Length(), 0);
  EXPECT_EQ(bl.X, 0);
  EXPECT_EQ(tr.Y, 0);

  CLine line;
  line.LStart = CPoint{10, -5};
  line.LEnd = CPoint{-20, 35};
  line.GetExtents(bl, tr);
  EXPECT_EQ(bl.X, -20);
  EXPECT_EQ(bl.Y, -5);
  EXPECT_EQ(tr.X, 10);
  EXPECT_EQ(tr.Y, 35);
  EXPECT_DOUBLE_EQ(line.Length(), 50);

  // Mean of the two end radii; the box is the whole circle's.
  CArc quarter = MakeArc(CPoint{10, 0}, CPoint{0, 12}, CPoint{0, 0}, 0, 0);
  EXPECT_DOUBLE_EQ(quarter.Radius(), 11);
  EXPECT_DOUBLE_EQ(quarter.StartAngle(), 0);
  EXPECT_DOUBLE_EQ(quarter.EndAngle(), kPi / 2);
  quarter.GetExtents(bl, tr);
  EXPECT_EQ(bl.X, -11);
  EXPECT_EQ(bl.Y, -11);
  EXPECT_EQ(tr.X, 11);

  CArc closed = MakeArc(CPoint{5, 0}, CPoint{5, 0}, CPoint{0, 0}, 1, 0);
  EXPECT_EQ(closed.StartAngle(), closed.EndAngle());

  CDatum datum;
  datum.GetExtents(bl, tr);
  EXPECT_EQ(bl.X, -1);
  EXPECT_EQ(tr.Y, 1);
  CPierce pierce;
  pierce.PPoint = CPoint{4, 5};
  pierce.GetExtents(bl, tr);
  EXPECT_EQ(bl.X, 4);
  EXPECT_EQ(tr.Y, 5);
  EXPECT_EQ(pierce.PAttribute.AColour, Rgb(255, 0, 0));
}

TEST(TapeEntitiesTest, LineKerfTraceLiesOnTheRequestedSide) {
  struct Case {
    int kerf;
    double scale;
    int shapes;
    double traceDx;  // client x offset of the trace from the line
  } cases[] = {
      {1, 20, 2, -20},     // travelling up, left is smaller x
      {3, 20, 2, 20},
      {1, 19.99, 1, 0},    // below the detail scale: no trace
      {2, 40, 1, 0},       // kerf off: no trace
      {0, 40, 1, 0},
  };
  for (const Case& c : cases) {
    DrawFixture f(c.scale);
    CLine line;
    line.LEnd = CPoint{0, 10};
    line.LAttribute = CAttribute{Rgb(0, 0, 0), kStyleSolid, 2, c.kerf};
    line.Draw(f.view);
    const auto& shapes = f.surface.Shapes();
    ASSERT_EQ(static_cast<int>(shapes.size()), c.shapes) << c.kerf << " " << c.scale;
    EXPECT_EQ(shapes[0].style, kStyleSolid);
    EXPECT_EQ(shapes[0].width, 2);
    EXPECT_DOUBLE_EQ(shapes[0].a.Y, 2000);
    EXPECT_DOUBLE_EQ(shapes[0].b.Y, 2000 - 10 * c.scale);
    if (c.shapes == 2) {
      EXPECT_EQ(shapes[1].style, kStyleDashed);
      EXPECT_EQ(shapes[1].width, 1);
      EXPECT_NEAR(shapes[1].a.X - shapes[0].a.X, c.traceDx, 1e-9);
      EXPECT_NEAR(shapes[1].a.Y, shapes[0].a.Y, 1e-9);
    }
    f.ExpectPenRestored();
  }
}

TEST(TapeEntitiesTest, ArcsDrawInTravelOrderWithKerfArcs) {
  struct Case {
    int direction, kerf;
    double scale;
    int arcs;
    double kerfRadiusMm;
  } cases[] = {
      {0, 1, 20, 2, 9}, {0, 3, 20, 2, 11}, {1, 1, 20, 2, 11}, {1, 3, 20, 2, 9},
      {0, 1, 19.99, 1, 0}, {2, 1, 40, 0, 0}, {0, 2, 40, 1, 0},
  };
  for (const Case& c : cases) {
    DrawFixture f(c.scale);
    CArc arc = MakeArc(CPoint{10, 0}, CPoint{0, 10}, CPoint{0, 0}, c.direction, c.kerf);
    arc.Draw(f.view);
    const auto& shapes = f.surface.Shapes();
    ASSERT_EQ(static_cast<int>(shapes.size()), c.arcs) << c.direction << c.kerf;
    for (const RecordedShape& s : shapes) {
      EXPECT_EQ(s.kind, RecordedShape::kArc);
      // Clockwise arcs run counter-clockwise from the end to the start.
      EXPECT_DOUBLE_EQ(s.startAngle, c.direction == 0 ? 0 : kPi / 2);
      EXPECT_DOUBLE_EQ(s.endAngle, c.direction == 0 ? kPi / 2 : 0);
    }
    if (c.arcs > 0) {
      EXPECT_DOUBLE_EQ(shapes[0].radius, 10 * c.scale);
    }
    if (c.arcs == 2) {
      EXPECT_DOUBLE_EQ(shapes[1].radius, c.kerfRadiusMm * c.scale);
      EXPECT_EQ(shapes[1].style, kStyleDashed);
    }
    f.ExpectPenRestored();
  }

  // An inner kerf arc of a tiny arc has a negative radius: skipped, nothing else lost.
  DrawFixture f(100);
  CArc tiny = MakeArc(CPoint{0.5, 0}, CPoint{0, 0.5}, CPoint{0, 0}, 0, 1);
  tiny.Draw(f.view);
  EXPECT_EQ(f.surface.Shapes().size(), 1u);
  f.ExpectPenRestored();
}

TEST(TapeEntitiesTest, SymbolsKeepTheirScreenSizeAndObeyTheSwitches) {
  for (double scale : {0.5, 19.99, 20.0, 500.0}) {
    DrawFixture f(scale);
    CDatum datum;
    datum.Draw(f.view);
    CPierce pierce;
    pierce.PPoint = CPoint{1, 1};
    pierce.Draw(f.view);
    const auto& shapes = f.surface.Shapes();
    ASSERT_EQ(shapes.size(), scale >= 20 ? 4u : 3u) << scale;
    EXPECT_EQ(shapes[0].a.X, 2850);
    EXPECT_EQ(shapes[0].b.X, 3150);
    EXPECT_EQ(shapes[1].a.Y, 1850);
    EXPECT_EQ(shapes[2].kind, RecordedShape::kCircle);
    EXPECT_EQ(shapes[2].radius, 100);
    if (scale >= 20) {
      EXPECT_EQ(shapes[3].radius, 100);
      EXPECT_EQ(shapes[3].colour, Rgb(255, 0, 0));
      EXPECT_DOUBLE_EQ(shapes[3].a.X, 3000 + scale);
    }
    f.ExpectPenRestored();
  }
  DrawFixture off(40);
  off.view.Switches = TapeDisplaySwitches{false, false, true};
  CDatum datum;
  datum.Draw(off.view);
  CPierce pierce;
  pierce.Draw(off.view);
  EXPECT_TRUE(off.surface.Shapes().empty());
}

}  // namespace
}  // namespace korv
