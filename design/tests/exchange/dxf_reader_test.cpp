// The DXF reader over small hand-made files: block inserts and their
// transforms, polylines with bulges, extrusions, texts, flatness, the
// layer choice, self-inserting blocks, unknown codes and 3D entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "design/exchange/dxf_group_pair.h"
#include "design/exchange/dxf_layers.h"
#include "design/exchange/dxf_left_out.h"
#include "design/exchange/importer.h"
#include "design/tests/exchange/dxf_expectations.h"
#include "design/tests/exchange/dxf_reader_fixture.h"
#include "design/tests/exchange/line_ends.h"
#include "platform/text/c_locale.h"

namespace korv::testing {
namespace {

constexpr double kNear = 1e-6;

void ExpectPoint(const Point& got, double x, double y) {
  EXPECT_NEAR(got.x, x, kNear);
  EXPECT_NEAR(got.y, y, kNear);
}

bool Touches(const Element* e, const Point& p) {
  auto at = [&](const Point& q) { return std::hypot(q.x - p.x, q.y - p.y) < 1e-6; };
  if (e->kind == kLineKind) return at(e->line.start) || at(e->line.end);
  if (e->kind == kCircleKind) return at(e->circle.start) || at(e->circle.end);
  return false;
}

TEST(DxfGroupPairs, CodesAreClassedByTheDxfRanges) {
  struct Case {
    int code;
    DxfValueClass valueClass;
  };
  const Case cases[] = {
      {0, DxfValueClass::Text},       {8, DxfValueClass::Text},       {10, DxfValueClass::Real},
      {59, DxfValueClass::Real},      {70, DxfValueClass::Integer},   {90, DxfValueClass::Integer},
      {100, DxfValueClass::Text},     {105, DxfValueClass::Text},     {140, DxfValueClass::Real},
      {210, DxfValueClass::Real},     {330, DxfValueClass::Text},     {370, DxfValueClass::Integer},
      {420, DxfValueClass::Integer},  {440, DxfValueClass::Integer},  {999, DxfValueClass::Text},
      {1040, DxfValueClass::Real},    {1071, DxfValueClass::Integer}, {-1, DxfValueClass::Unrecognised},
      {103, DxfValueClass::Unrecognised}, {200, DxfValueClass::Unrecognised},
      {1072, DxfValueClass::Unrecognised}, {2000, DxfValueClass::Unrecognised},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyDxfCode(c.code), c.valueClass) << c.code;
  EXPECT_EQ(ParseDxfCode("  10"), 10);
  EXPECT_EQ(ParseDxfCode("42abc"), 42);
  EXPECT_EQ(ParseDxfCode("junk"), 0);
  EXPECT_EQ(ParseDxfCode("99999999999999"), 2147483647);

  DxfGroupPair pair;
  pair.code = 1071;
  pair.SetValue("4294967295");
  EXPECT_EQ(pair.integer, 4294967295LL);
  EXPECT_EQ(pair.Real(), -1.0) << "a value of another class gives the default";
  pair.code = 70;
  pair.SetValue("40000");
  EXPECT_EQ(pair.Short(), 32767);
  pair.code = 40;
  pair.SetValue("  2.5");
  EXPECT_EQ(pair.Real(), 2.5);
  EXPECT_EQ(pair.Short(), -1);
  EXPECT_EQ(pair.Text(), nullptr);
  pair.SetValue("nan");
  EXPECT_EQ(pair.Real(), 0.0);
}

TEST(DxfLayerTables, CountsOccurrencesAndStopsAtAHundred) {
  DxfLayerTable table;
  table.RegisterLayer("A");
  table.RegisterLayer("B");
  table.RegisterLayer("A");
  EXPECT_EQ(table.Layers()[0].count, 2);
  EXPECT_EQ(table.FindLayer("B"), 1);
  EXPECT_EQ(table.FindLayer("C"), -1);
  EXPECT_EQ(table.IsLayerImported("C"), 0);
  EXPECT_EQ(table.LayerImported(-1), 1);
  for (int i = 0; i < 150; ++i) table.RegisterLayer("L" + std::to_string(i));
  ASSERT_EQ(table.Layers().size(), 100u);
  table.RegisterLayer("A");
  EXPECT_EQ(table.Layers()[0].count, 2) << "a full table no longer counts";
  EXPECT_EQ(table.FindLayer("L97"), 99);
  EXPECT_EQ(table.FindLayer("L98"), -1);
  table.SetImported(1000, 1);  // outside the table: nothing
  table.SetImported(1, 1);
  EXPECT_EQ(table.IsLayerImported("B"), 1);
}

TEST_F(DxfReaderTest, AnInsertMovesScalesAndTurnsItsBlockAboutTheBasePoint) {
  EXPECT_EQ(ImportFixture("insert_base_point.dxf"), 1);
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 1u);
  ExpectPoint(lines[0]->line.start, 100, 50);
  ExpectPoint(lines[0]->line.end, 100, 70);
  EXPECT_EQ(lines[0]->line.segment, 1);
  EXPECT_TRUE(boxes_.Texts().empty());
}

// The image of a circle of a block through the inserts that place it,
// worked out here on its own: points through each insert innermost first,
// the ellipse told by its centre and the images of two radii at right
// angles.
struct PlacedCircle {
  struct Insert {
    double xScale, yScale, degrees;
    int zSign;  // -1: the insert is seen from below
    Point at;
    Point base;
  };
  Point centre;
  double radius;
  int zSign;                    // -1: the circle is seen from below
  std::vector<Insert> inserts;  // innermost first

  Point Place(Point p) const {
    if (zSign < 0) p.x = -p.x;
    for (const Insert& i : inserts) {
      const double a = i.degrees * M_PI / 180;
      const double dx = (p.x - i.base.x) * i.xScale, dy = (p.y - i.base.y) * i.yScale;
      p = {dx * std::cos(a) - dy * std::sin(a) + i.at.x, dx * std::sin(a) + dy * std::cos(a) + i.at.y};
      if (i.zSign < 0) p.x = -p.x;
    }
    return p;
  }
  // The point at an angle of the circle (degrees, counter-clockwise in its
  // own plane).
  Point At(double degrees) const {
    const double a = degrees * M_PI / 180;
    return Place({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  // How far off the image a point lies, in units of the image's size: the
  // point in the frame of the images of two radii.
  double Off(const Point& q) const {
    const Point c = Place(centre);
    const Point u = Place({centre.x + radius, centre.y}) - c;
    const Point w = Place({centre.x, centre.y + radius}) - c;
    const Point d = q - c;
    const double det = u.x * w.y - u.y * w.x;
    const double s = (d.x * w.y - d.y * w.x) / det, t = (u.x * d.y - u.y * d.x) / det;
    return std::fabs(std::hypot(s, t) - 1);
  }
};

std::string InsertPairs(const char* block, const PlacedCircle::Insert& i) {
  return FormatC("0\nINSERT\n2\n%s\n10\n%.17g\n20\n%.17g\n41\n%.17g\n42\n%.17g\n50\n%.17g\n210\n0\n220\n0\n230\n%d\n",
                 block, i.at.x, i.at.y, i.xScale, i.yScale, i.degrees, i.zSign);
}

// A circle or an arc of a block placed through one or two inserts, as the
// DXF file holds it.
std::string PlacedCircleFile(const PlacedCircle& c, double startDegrees, double endDegrees, bool arc) {
  std::string entity = FormatC("0\n%s\n10\n%.17g\n20\n%.17g\n40\n%.17g\n230\n%d\n", arc ? "ARC" : "CIRCLE",
                               c.centre.x, c.centre.y, c.radius, c.zSign);
  if (arc) entity += FormatC("50\n%.17g\n51\n%.17g\n", startDegrees, endDegrees);
  auto block = [](const char* name, const Point& base, const std::string& body) {
    return FormatC("0\nBLOCK\n2\n%s\n10\n%.17g\n20\n%.17g\n", name, base.x, base.y) + body + "0\nENDBLK\n";
  };
  std::string blocks = block("INNER", c.inserts[0].base, entity);
  std::string placed = InsertPairs("INNER", c.inserts[0]);
  if (c.inserts.size() > 1) {
    blocks += block("OUTER", c.inserts[1].base, placed);
    placed = InsertPairs("OUTER", c.inserts[1]);
  }
  return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + placed + "0\nENDSEC\n0\nEOF\n";
}

// A circle placed with x scale 2 and y scale 3 is the ellipse of half-axes
// 10 across and 15 up that the drawing shows, made of the arcs the ellipse
// builder makes; a zero scale counts as one.
TEST_F(DxfReaderTest, UnequalScalesMakeACircleTheEllipseItIsAndAZeroScaleCountsAsOne) {
  EXPECT_EQ(ImportFixture("insert_scales.dxf"), 1);
  std::vector<const Element*> arcs;
  std::vector<const Element*> circles;
  for (const Element* e : Of(kCircleKind)) (e->circle.arc != 0 ? arcs : circles).push_back(e);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(circles[0]->circle.radius, 5, kNear);
  ExpectPoint(circles[0]->circle.centre, 100, 0);
  EXPECT_GE(arcs.size(), 8u);
  for (const Element* a : arcs) {
    for (const Point& p : {a->circle.start, a->circle.end}) {
      EXPECT_NEAR(std::hypot(p.x / 10, p.y / 15), 1, kNear) << p.x << " " << p.y;
      int ends = 0;
      for (const Element* b : arcs) ends += Near(b->circle.start, p.x, p.y, kNear) + Near(b->circle.end, p.x, p.y, kNear);
      EXPECT_EQ(ends, 2) << "a closed chain";
    }
  }
  // The arcs reach the ends of both axes.
  for (const Point& p : {Point{10, 0}, Point{0, 15}, Point{-10, 0}, Point{0, -15}}) {
    double off = INFINITY;
    for (const Element* a : arcs) off = std::min(off, OffArc(p, a->circle));
    EXPECT_LT(off, 0.05) << p.x << " " << p.y;
  }
  EXPECT_TRUE(boxes_.Texts().empty());
}

// Circles and arcs of blocks through inserts turned, mirrored, seen from
// below and nested. Unequal scales give the arcs of the ellipse or of its
// part that runs from the image of the arc's start to that of its end the
// way the drawing turns; scales that keep circles circles give one circle
// or arc as before, of the radius the inserts together make.
TEST_F(DxfReaderTest, CirclesAndArcsOfBlocksComeInAsTheirImages) {
  using I = PlacedCircle::Insert;
  struct Case {
    const char* name;
    PlacedCircle circle;
    bool arc;
    double start, end;  // degrees
    bool staysCircular;
  };
  const Case cases[] = {
      {"arc, x 2 y 3", {{20, 0}, 4, 1, {I{2, 3, 0, 1, {-600, 300}, {3, -2}}}}, true, 30, 250, false},
      {"arc across 0, mirrored and turned",
       {{40, 0}, 6, 1, {I{-1.5, 0.5, 25, 1, {-600, 500}, {3, -2}}}}, true, 300, 80, false},
      {"arc seen from below, turned", {{25, 5}, 4, -1, {I{2, 1, 30, 1, {-400, 300}, {0, 0}}}}, true, 20, 160, false},
      {"arc, insert seen from below", {{25, 5}, 4, 1, {I{1, -3, 0, -1, {-400, 500}, {0, 0}}}}, true, 10, 200, false},
      {"arc, two inserts deep",
       {{15, 15}, 6, 1, {I{1, 2.5, 40, 1, {10, 10}, {5, 5}}, I{3, -1, -15, 1, {-900, 300}, {0, 0}}}},
       true, 45, 300, false},
      {"circle, turned", {{0, 0}, 5, 1, {I{1, 2, 30, 1, {50, 50}, {0, 0}}}}, false, 0, 360, false},
      {"circle seen from below, two inserts deep",
       {{10, 5}, 3, -1, {I{2, 1, 0, 1, {0, 0}, {0, 0}}, I{1, 1, 20, -1, {100, 0}, {0, 0}}}}, false, 0, 360, false},
      {"arc, equal scales mirrored", {{20, 0}, 4, 1, {I{-2, 2, 10, 1, {700, 0}, {3, -2}}}}, true, 30, 250, true},
      {"arc, unequal scales that cancel",
       {{20, 0}, 4, 1, {I{2, 1, 90, 1, {0, 0}, {0, 0}}, I{1, 0.5, 0, 1, {30, 40}, {0, 0}}}}, true, 30, 250, true},
      {"circle, equal scales from below", {{0, 0}, 5, 1, {I{1.5, 1.5, 45, -1, {50, 50}, {0, 0}}}}, false, 0, 360,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDesign(design_);
    EXPECT_EQ(ImportBytes(PlacedCircleFile(c.circle, c.start, c.end, c.arc)), 1);
    EXPECT_TRUE(boxes_.Texts().empty());
    const auto made = Of(kCircleKind);
    ASSERT_FALSE(made.empty());
    const double sweep = c.arc ? std::fmod(c.end - c.start + 360, 360) : 360;
    const Point halfway = c.circle.At(c.start + sweep / 2);
    const Point outside = c.circle.At(c.end + (360 - sweep) / 2);
    const double size = PointDistance(c.circle.At(0), c.circle.At(180)) + PointDistance(c.circle.At(90), c.circle.At(270));
    double offHalfway = INFINITY, offOutside = INFINITY;
    std::vector<Point> ends;
    for (const Element* e : made) {
      const CircleData& a = e->circle;
      if (a.arc == 0) {
        EXPECT_TRUE(c.staysCircular && !c.arc) << "a whole circle";
        EXPECT_NEAR(a.radius, size / 4, kNear);
        EXPECT_LT(c.circle.Off({a.centre.x + a.radius, a.centre.y}), kNear);
        offHalfway = offOutside = 0;
        continue;
      }
      EXPECT_TRUE(c.arc || !c.staysCircular);
      for (const Point& p : {a.start, a.end}) {
        EXPECT_LT(c.circle.Off(p), kNear) << p.x << " " << p.y;
        // An end shared by two arcs is no end of the chain.
        const auto shared = std::find_if(ends.begin(), ends.end(), [&](const Point& q) { return Near(q, p.x, p.y, kNear); });
        if (shared != ends.end()) {
          ends.erase(shared);
        } else {
          ends.push_back(p);
        }
      }
      offHalfway = std::min(offHalfway, OffArc(halfway, a));
      offOutside = std::min(offOutside, OffArc(outside, a));
    }
    if (c.staysCircular) {
      EXPECT_EQ(made.size(), 1u);
    } else {
      EXPECT_GE(made.size(), c.arc ? 2u : 8u);
    }
    if (c.arc) {
      ASSERT_EQ(ends.size(), 2u);
      const Point from = c.circle.At(c.start), to = c.circle.At(c.end);
      EXPECT_TRUE((Near(ends[0], from.x, from.y, kNear) && Near(ends[1], to.x, to.y, kNear)) ||
                  (Near(ends[1], from.x, from.y, kNear) && Near(ends[0], to.x, to.y, kNear)));
      // The arcs run through the middle of the drawn part and keep off the
      // rest of the ellipse.
      EXPECT_LT(offHalfway, 0.01 * size);
      EXPECT_GT(offOutside, 0.05 * size);
    } else {
      EXPECT_TRUE(ends.empty()) << "a closed chain";
    }
  }
}

TEST_F(DxfReaderTest, ABlockPlacesABlockDefinedAfterIt) {
  EXPECT_EQ(ImportFixture("insert_later_block.dxf"), 1);
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 2u) << "OUTER's own line and INNER's placed at (50, 0); the unknown block makes nothing";
  ExpectPoint(lines[0]->line.end, 5, 0);
  ExpectPoint(lines[1]->line.start, 50, 0);
  ExpectPoint(lines[1]->line.end, 50, 7);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Not imported: 1 insert of an undefined block."});
}

// The same block placed seen from below (extrusion 0, 0, -1): mirrored in
// x, the arc running the other way; a light-weight polyline seen from below
// likewise.
TEST_F(DxfReaderTest, InsertsAndPolylinesSeenFromBelowAreMirroredInX) {
  EXPECT_EQ(ImportFixture("insert_mirrored.dxf"), 1);
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 1u);
  ExpectPoint(lines[0]->line.start, -100, 50);
  ExpectPoint(lines[0]->line.end, -110, 50);
  const auto arcs = Of(kCircleKind);
  ASSERT_EQ(arcs.size(), 2u);
  ExpectPoint(arcs[0]->circle.centre, -120, 50);
  ExpectPoint(arcs[0]->circle.start, -120, 55);
  ExpectPoint(arcs[0]->circle.end, -125, 50);
  // Bulge 1 from (10, 0) to (20, 0) runs below its chord; mirrored, it
  // still does, counter-clockwise from (-20, 0) to (-10, 0).
  ExpectPoint(arcs[1]->circle.centre, -15, 0);
  EXPECT_NEAR(arcs[1]->circle.radius, 5, kNear);
  ExpectPoint(arcs[1]->circle.start, -20, 0);
  ExpectPoint(arcs[1]->circle.end, -10, 0);
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(DxfReaderTest, ALightWeightPolylineOfABlockIsPlacedLikeOneOfTheDrawing) {
  EXPECT_EQ(ImportFixture("block_lwpolyline.dxf"), 1);
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoint(lines[0]->line.start, 100, 0);
  ExpectPoint(lines[0]->line.end, 110, 0);
  ExpectPoint(lines[1]->line.start, 110, 10);
  ExpectPoint(lines[1]->line.end, 100, 0);
  const auto arcs = Of(kCircleKind);
  ASSERT_EQ(arcs.size(), 1u);
  ExpectPoint(arcs[0]->circle.centre, 110, 5);
  ExpectPoint(arcs[0]->circle.start, 110, 0);
  ExpectPoint(arcs[0]->circle.end, 110, 10);
}

// Survey coordinates in millimetres pass a million; only a value no
// drawing holds, or one no geometry can be built from, leaves its entity
// out, and the entity is counted, never kept with a value changed.
TEST_F(DxfReaderTest, LargeCoordinatesAreKeptAndEntitiesWithValuesOutOfRangeLeftOut) {
  EXPECT_EQ(ImportFixture("survey_coordinates.dxf"), 1);
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->line.start.x, 2567843.125);
  EXPECT_EQ(lines[0]->line.start.y, 5712004.5);
  EXPECT_EQ(lines[0]->line.end.x, 2567943.125);
  EXPECT_EQ(lines[0]->line.end.y, 5712104.5);
  const auto circles = Of(kCircleKind);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0]->circle.centre.x, 2567900.0);
  EXPECT_EQ(circles[0]->circle.radius, 12.5);
  const auto points = Of(kPointKind);
  ASSERT_EQ(points.size(), 1u) << "just within the bound";
  EXPECT_EQ(points[0]->point.position.x, -999999999999.0);
  // The line at 2.5e13, the arc of radius nan, the circle of radius 0 and
  // the polyline through 1e300; the header's 1e20 is no entity's.
  const std::string text = "Not imported: 4 entities with values out of range.";
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{text});
  EXPECT_EQ(boxes_.Captions(), std::vector<std::string>{"DXF Import"});
  EXPECT_EQ(boxes_.Styles(), std::vector<unsigned>{MB_OK | MB_ICONEXCLAMATION});
}

TEST_F(DxfReaderTest, WhatIsLeftOutIsListedByKindWithTheDrawingsUnitsConverted) {
  EXPECT_EQ(ImportFixture("left_out.dxf"), 1);
  // The block's line placed twice and the drawing's last line; not the
  // paper-space line nor the mesh's corners.
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 3u);
  // The drawing is in inches: its numbers come in as millimetres.
  ExpectPoint(lines[0]->line.start, 50 * 25.4, 0);
  ExpectPoint(lines[1]->line.start, 60 * 25.4, 0);
  ExpectPoint(lines[2]->line.start, 0, 20 * 25.4);
  EXPECT_EQ(design_.elementCount, 3);
  // What the two inserts leave out counts twice; the attribute definition
  // is not shown by an insert and the paper-space viewport is a window onto
  // the drawing: neither is a loss.
  const std::string text =
      "Not imported: 4 SPLINE, 1 HATCH, 1 3DFACE, 2 MTEXT, 1 paper-space entity, 1 polyface mesh.\n"
      "The drawing's units are inches: its sizes were converted to millimetres (times 25.4).";
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{text});

  // What the user leaves out by layer is no loss either.
  ClearDesign(design_);
  boxes_.boxes.clear();
  GetImportOptions().selectedLayers = 1;
  ScriptedDxfUi ui;
  EXPECT_EQ(ImportFixture("left_out.dxf", &ui), 1) << "the layer choice leaves layer 0 out";
  EXPECT_EQ(boxes_.Texts(),
            std::vector<std::string>{
                "The drawing's units are inches: its sizes were converted to millimetres (times 25.4)."});
  // A file written before sections holds entities only.
  ClearDesign(design_);
  boxes_.boxes.clear();
  GetImportOptions().selectedLayers = 0;
  EXPECT_EQ(ImportBytes("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nSPLINE\n70\n8\n0\nEOF\n"), 1);
  EXPECT_EQ(Of(kLineKind).size(), 1u);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Not imported: 1 SPLINE."});
}

TEST(DxfLeftOutLists, CountOneAndManyAndNameOnlyUnitsOtherThanMillimetres) {
  DxfLeftOut leftOut;
  EXPECT_TRUE(leftOut.Empty());
  leftOut.Add(DxfLeftOutReason::OutOfRange);
  leftOut.AddKind("HATCH", 3);
  leftOut.Add(DxfLeftOutReason::PolygonMesh, 2);
  leftOut.Add(DxfLeftOutReason::PaperSpace, 41);
  leftOut.AddKind("SPLINE", 12);
  leftOut.AddKind("HATCH", INT64_MAX);
  EXPECT_EQ(leftOut.Describe(),
            "9223372036854775807 HATCH, 12 SPLINE, 41 paper-space entities, 2 polygon meshes, "
            "1 entity with values out of range");
  EXPECT_EQ(DxfUnitsName(0), nullptr);
  EXPECT_EQ(DxfUnitsName(4), nullptr);
  EXPECT_EQ(DxfUnitsName(25), nullptr);
  EXPECT_EQ(DxfUnitsName(-1), nullptr);
  EXPECT_STREQ(DxfUnitsName(1), "inches");
  EXPECT_STREQ(DxfUnitsName(6), "metres");
  EXPECT_STREQ(DxfUnitsName(24), "US survey miles");
  EXPECT_EQ(DxfMillimetresPerUnit(0), 1.0);
  EXPECT_EQ(DxfMillimetresPerUnit(4), 1.0);
  EXPECT_EQ(DxfMillimetresPerUnit(25), 1.0);
  EXPECT_EQ(DxfMillimetresPerUnit(1), 25.4);
  EXPECT_EQ(DxfMillimetresPerUnit(6), 1000.0);
  EXPECT_NEAR(DxfMillimetresPerUnit(21), 304.8006096012, 1e-9);
}

// A file of entities of many kinds the import does not make is read with
// work in proportion to it, read directly or from a block: its look-ups of
// the kinds compare a few keys an entity, not every kind met before. Its
// summary names twenty kinds and counts the rest, so that its box fits the
// screen.
TEST_F(DxfReaderTest, ManyUnknownKindsAreCountedWithWorkInProportionAndTwentyAreNamed) {
  const auto kinds = [](int count, bool distinct, bool inBlock) {
    std::string body;
    for (int i = 0; i < count; ++i) body += FormatC("0\nK%05d\n8\n0\n", distinct ? i : 0);
    if (!inBlock) return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n10\n0\n20\n0\n" + body +
           "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nK\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
  };
  std::string named;
  for (int i = 0; i < 20; ++i) named += FormatC("%s1 K%05d", i == 0 ? "" : ", ", i);
  for (bool inBlock : {false, true}) {
    SCOPED_TRACE(inBlock ? "in a block" : "read directly");
    ClearDesign(design_);
    boxes_.boxes.clear();
    EXPECT_EQ(ImportBytes(kinds(26, true, inBlock)), 1);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Not imported: " + named + " and 6 more kinds (6 entities)."});

    // Fifty thousand entities of one kind and of as many kinds: a look-up
    // among the kinds before would make a billion comparisons.
    constexpr std::int64_t kMany = 50000;
    for (bool distinct : {false, true}) {
      SCOPED_TRACE(distinct ? "as many kinds" : "one kind");
      ClearDesign(design_);
      boxes_.boxes.clear();
      const std::string bytes = kinds(kMany, distinct, inBlock);
      const std::int64_t before = DxfKindComparisons();
      EXPECT_EQ(ImportBytes(bytes), 1);
      EXPECT_LE(DxfKindComparisons() - before, 2 * kMany);
      ASSERT_EQ(boxes_.Texts().size(), 1u);
      EXPECT_LT(boxes_.Texts()[0].size(), 400u);
    }
  }
}

TEST_F(DxfReaderTest, BlockArcsFollowTheirExtrusionTextsKeepTheirHeightAndFrameVerticesDrawNothing) {
  EXPECT_EQ(ImportFixture("block_extrusion_text_frame.dxf"), 1);
  const auto circles = Of(kCircleKind);
  ASSERT_EQ(circles.size(), 2u);
  // As an arc of the drawing seen from below.
  ExpectPoint(circles[0]->circle.centre, -10, 0);
  ExpectPoint(circles[0]->circle.start, -10, 10);
  ExpectPoint(circles[0]->circle.end, -20, 0);
  ExpectPoint(circles[1]->circle.centre, -30, 0);
  const auto texts = Of(kTextKind);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "BLOCK TEXT");
  EXPECT_NEAR(texts[0]->textData.height, 2.5, kNear);
  ExpectPoint(texts[0]->textData.position, 0, 42.5);
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 2u);
  for (const Element* l : lines) EXPECT_FALSE(Touches(l, {5, 110}));
  ExpectPoint(lines[0]->line.start, 0, 100);
  ExpectPoint(lines[0]->line.end, 10, 100);
  ExpectPoint(lines[1]->line.end, 20, 100);
}

TEST_F(DxfReaderTest, PolylinesCloseWithTheLastVertexBulge) {
  struct Case {
    const char* file;
    std::size_t lines;
    std::size_t arcs;
  };
  for (const Case& c : {Case{"polyline_closed_bulge.dxf", 2, 1}, Case{"polyline_open_bulge.dxf", 2, 0},
                        Case{"lwpolyline_closing_bulge.dxf", 2, 1}}) {
    SCOPED_TRACE(c.file);
    ClearDesign(design_);
    EXPECT_EQ(ImportFixture(c.file), 1);
    const auto lines = Of(kLineKind);
    const auto arcs = Of(kCircleKind);
    ASSERT_EQ(lines.size(), c.lines);
    ASSERT_EQ(arcs.size(), c.arcs);
    ExpectPoint(lines[0]->line.start, 0, 0);
    ExpectPoint(lines[1]->line.end, 10, 10);
    if (c.arcs == 1) {
      // A half circle (bulge 1) from (10, 10) back to the origin, turning
      // counter-clockwise.
      const CircleData& a = arcs[0]->circle;
      EXPECT_EQ(a.arc, 1);
      ExpectPoint(a.centre, 5, 5);
      EXPECT_NEAR(a.radius, std::sqrt(50.0), kNear);
      ExpectPoint(a.start, 10, 10);
      ExpectPoint(a.end, 0, 0);
    }
  }
}

TEST_F(DxfReaderTest, AnArcSeenFromBelowIsMirroredInX) {
  EXPECT_EQ(ImportFixture("arc_extrusion.dxf"), 1);
  const auto arcs = Of(kCircleKind);
  ASSERT_EQ(arcs.size(), 1u);
  ExpectPoint(arcs[0]->circle.centre, -10, 0);
  ExpectPoint(arcs[0]->circle.start, -10, 10);
  ExpectPoint(arcs[0]->circle.end, -20, 0);
  EXPECT_NEAR(arcs[0]->circle.radius, 10, kNear);
}

// The geometry of the design's elements, every number to the last bit.
std::vector<std::string> ExactGeometry(const DesignDatabase& design) {
  std::vector<std::string> out;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    char line[512];
    if (e->kind == kPointKind) {
      std::snprintf(line, sizeof line, "POINT %a %a", e->point.position.x, e->point.position.y);
    } else if (e->kind == kLineKind) {
      const LineData& l = e->line;
      std::snprintf(line, sizeof line, "LINE %a %a %a %a %a %a %a %a %a", l.d, l.t1, l.t2, l.sin, l.cos, l.start.x,
                    l.start.y, l.end.x, l.end.y);
    } else if (e->kind == kCircleKind) {
      const CircleData& a = e->circle;
      std::snprintf(line, sizeof line, "CIRCLE %d %a %a %a %a %a %a %a", a.arc, a.radius, a.centre.x, a.centre.y,
                    a.start.x, a.start.y, a.end.x, a.end.y);
    } else {
      std::snprintf(line, sizeof line, "kind %d", e->kind);
    }
    out.push_back(line);
  }
  return out;
}

// Each kind is one class for both readers: an entity read directly makes
// what it makes in a block placed as drawn (base point and insertion point
// at the origin, neither scaled nor turned), to the last bit.
TEST_F(DxfReaderTest, AnEntityReadDirectlyComesInAsFromABlockPlacedAsDrawn) {
  const std::string below = "210\n0\n220\n0\n230\n-1\n";
  const struct {
    const char* what;
    std::string entity;
  } cases[] = {
      {"point", "0\nPOINT\n10\n3.25\n20\n-7.1\n"},
      {"line", "0\nLINE\n10\n1.5\n20\n2.3\n11\n-40.125\n21\n17.7\n"},
      {"circle", "0\nCIRCLE\n10\n5.1\n20\n6\n40\n2.75\n"},
      {"circle seen from below", "0\nCIRCLE\n10\n5.1\n20\n6\n40\n2.75\n" + below},
      {"arc", "0\nARC\n10\n5.1\n20\n6\n40\n2.75\n50\n10.5\n51\n200.25\n"},
      {"arc seen from below", "0\nARC\n10\n5.1\n20\n6\n40\n2.75\n50\n10.5\n51\n200.25\n" + below},
      {"ellipse", "0\nELLIPSE\n10\n1.1\n20\n2\n11\n8.3\n21\n3\n40\n0.5\n41\n0.3\n42\n2.9\n"},
      {"light-weight polyline",
       "0\nLWPOLYLINE\n70\n1\n10\n0.1\n20\n0\n42\n0.4\n10\n10\n20\n0.2\n10\n10\n20\n10\n42\n-0.2\n"},
      {"light-weight polyline seen from below",
       "0\nLWPOLYLINE\n70\n1\n10\n0.1\n20\n0\n42\n0.4\n10\n10\n20\n0.2\n10\n10\n20\n10\n" + below},
      {"polyline", "0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n0.1\n20\n0\n42\n0.5\n0\nVERTEX\n10\n10\n20\n0.2\n"
                   "0\nVERTEX\n10\n10\n20\n10\n42\n-0.3\n0\nSEQEND\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDesign(design_);
    EXPECT_EQ(ImportBytes("0\nSECTION\n2\nENTITIES\n" + c.entity + "0\nENDSEC\n0\nEOF\n"), 1);
    const std::vector<std::string> direct = ExactGeometry(design_);
    ClearDesign(design_);
    EXPECT_EQ(ImportBytes("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n10\n0\n20\n0\n" + c.entity +
                          "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nK\n10\n0\n20\n0\n"
                          "0\nENDSEC\n0\nEOF\n"),
              1);
    EXPECT_FALSE(direct.empty());
    EXPECT_EQ(ExactGeometry(design_), direct);
    EXPECT_TRUE(boxes_.Texts().empty());
  }
}

TEST_F(DxfReaderTest, ATurnedTextKeepsItsTopLeftCorner) {
  EXPECT_EQ(ImportFixture("text_turned.dxf"), 1);
  const auto texts = Of(kTextKind);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0]->textData.height, 3.75, kNear);
  EXPECT_NEAR(texts[0]->textData.angle, 3.141592654 / 2, kNear);
  ExpectPoint(texts[0]->textData.position, -3.75, 0);
}

TEST_F(DxfReaderTest, OnlyFlatLinesAreImportedAndTheOthersCounted) {
  EXPECT_EQ(ImportFixture("line_flatness.dxf"), 1);
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 1u);
  ExpectPoint(lines[0]->line.start, 0, 20);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Not imported: 1 3D line."
      "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."});

  // A text whose alignment point leaves the plane is counted apart; what
  // the user leaves out by layer is no loss.
  const std::string entities =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\nA\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n5\n"
      "0\nLINE\n8\nA\n10\n0\n20\n0\n30\n1\n11\n10\n21\n0\n31\n2\n"
      "0\nTEXT\n8\nA\n10\n0\n20\n0\n30\n0\n40\n2\n1\nT\n72\n1\n11\n5\n21\n0\n31\n3\n"
      "0\nLINE\n8\nB\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n5\n"
      "0\nENDSEC\n0\nEOF\n";
  ClearDesign(design_);
  boxes_.boxes.clear();
  EXPECT_EQ(ImportBytes(entities), 1);
  EXPECT_EQ(design_.elementCount, 0);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Not imported: 3 3D lines, 1 entity not in the drawing plane."
      "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."});
  ClearDesign(design_);
  boxes_.boxes.clear();
  GetImportOptions().selectedLayers = 1;
  ScriptedDxfUi ui;
  ui.choose = [](DxfLayerTable& layers) {
    layers.SetImported(layers.FindLayer("B"), 1);
    return true;
  };
  EXPECT_EQ(ImportBytes(entities, &ui), 1);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Not imported: 1 3D line."
      "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."});
}

// An entity drawn in a plane other than the drawing's is left out and
// counted, never laid flat: only an extrusion along z, up or down, is the
// drawing's plane. Lines, points and 3D polylines have their coordinates
// in the drawing whatever their extrusion.
TEST_F(DxfReaderTest, EntitiesInATiltedPlaneAreLeftOutAndCounted) {
  const std::string tilted = "210\n0\n220\n0.6\n230\n0.8\n";
  const std::string vertices = "0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n10\n20\n0\n0\nVERTEX\n10\n10\n20\n10\n0\nSEQEND\n";
  const std::string block = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n10\n0\n20\n0\n"
                            "0\nCIRCLE\n10\n5\n20\n5\n40\n2\n210\n1\n220\n0\n230\n0\n"
                            "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n0\nENDSEC\n";
  struct Case {
    const char* what;
    std::string blocks;
    std::string entities;
    std::size_t lines;
    std::size_t circles;
    const char* leftOut;  // the closing message; none: no message
  } cases[] = {
      {"a tilted arc", "", "0\nARC\n10\n10\n20\n0\n40\n10\n50\n0\n51\n90\n" + tilted, 0, 0,
       "Not imported: 1 entity not in the drawing plane."},
      {"an arc seen from below", "", "0\nARC\n10\n10\n20\n0\n40\n10\n50\n0\n51\n90\n230\n-1\n", 0, 1,
       nullptr},
      {"a tilted circle", "", "0\nCIRCLE\n10\n10\n20\n0\n40\n10\n" + tilted, 0, 0,
       "Not imported: 1 entity not in the drawing plane."},
      {"a tilted polyline", "", "0\nPOLYLINE\n70\n0\n" + tilted + vertices, 0, 0,
       "Not imported: 1 entity not in the drawing plane."},
      {"a 3D polyline", "", "0\nPOLYLINE\n70\n8\n" + tilted + vertices, 2, 0, nullptr},
      {"a tilted light-weight polyline", "",
       "0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n10\n10\n20\n0\n" + tilted, 0, 0,
       "Not imported: 1 entity not in the drawing plane."},
      {"a tilted text", "", "0\nTEXT\n10\n0\n20\n0\n40\n2\n1\nT\n" + tilted, 0, 0,
       "Not imported: 1 entity not in the drawing plane."},
      {"a line of any extrusion", "", "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n210\n1\n220\n0\n230\n0\n", 1,
       0, nullptr},
      {"a tilted insert", block, "0\nINSERT\n2\nK\n10\n0\n20\n0\n" + tilted, 0, 0,
       "Not imported: 1 entity not in the drawing plane."},
      {"a tilted circle in a block placed twice", block,
       "0\nINSERT\n2\nK\n10\n0\n20\n0\n0\nINSERT\n2\nK\n10\n50\n20\n0\n", 2, 0,
       "Not imported: 2 entities not in the drawing plane."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDesign(design_);
    boxes_.boxes.clear();
    EXPECT_EQ(ImportBytes(c.blocks + "0\nSECTION\n2\nENTITIES\n" + c.entities + "0\nENDSEC\n0\nEOF\n"), 1);
    EXPECT_EQ(Of(kLineKind).size(), c.lines);
    EXPECT_EQ(Of(kCircleKind).size(), c.circles);
    EXPECT_EQ(boxes_.Texts(), c.leftOut ? std::vector<std::string>{c.leftOut} : std::vector<std::string>{});
  }
}

// A block's line at two heights is left out at every insert, as one read
// directly is; paper space marked on its header or on a polyline's vertex
// leaves nothing out; only its own entities in paper space are counted.
TEST_F(DxfReaderTest, ABlocksLinesLeaveThePlaneAsTheDrawingsDoAndOnlyItsEntitiesLieInPaperSpace) {
  struct Case {
    const char* what;
    std::string header;  // codes of the BLOCK after its name
    std::string body;
    std::size_t lines;
    const char* leftOut;
  } cases[] = {
      {"a line at two heights", "", "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n5\n", 0,
       "Not imported: 1 3D line."
           "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."},
      {"a line at one height", "", "0\nLINE\n10\n0\n20\n0\n30\n5\n11\n10\n21\n0\n31\n5\n", 1, nullptr},
      {"paper space on the header", "67\n1\n", "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n", 1, nullptr},
      {"paper space on a vertex", "",
       "0\nPOLYLINE\n70\n0\n0\nVERTEX\n67\n1\n10\n0\n20\n0\n0\nVERTEX\n10\n10\n20\n0\n0\nSEQEND\n", 1,
       nullptr},
      {"a line in paper space", "", "0\nLINE\n67\n1\n10\n0\n20\n0\n11\n10\n21\n0\n", 0,
       "Not imported: 1 paper-space entity."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDesign(design_);
    boxes_.boxes.clear();
    EXPECT_EQ(ImportBytes("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n" + c.header + "10\n0\n20\n0\n" + c.body +
                          "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nK\n10\n0\n20\n0\n"
                          "0\nENDSEC\n0\nEOF\n"),
              1);
    EXPECT_EQ(Of(kLineKind).size(), c.lines);
    EXPECT_EQ(boxes_.Texts(), c.leftOut ? std::vector<std::string>{c.leftOut} : std::vector<std::string>{});
  }
}

// The vertices of a 3D polyline are points of the drawing: one whose
// vertices lie at different heights is left out and counted, as lines at
// two heights are, never laid flat foreshortened. A 3D polyline at one
// height lies in a plane parallel to the drawing's and comes in; one a
// hair off flat, its whole plan no more than 0.01 mm short of its true
// length, is laid flat and counted so.
TEST_F(DxfReaderTest, AThreeDPolylineLeavingTheDrawingPlaneIsLeftOutAndCounted) {
  const auto polyline = [](std::vector<std::array<double, 3>> points, int flags = 9) {
    std::string out = "0\nPOLYLINE\n66\n1\n70\n" + std::to_string(flags) + "\n";
    for (const auto& p : points) {
      out += FormatC("0\nVERTEX\n10\n%g\n20\n%g\n30\n%g\n70\n32\n", p[0], p[1], p[2]);
    }
    return out + "0\nSEQEND\n";
  };
  const std::string tilted = polyline({{100, 0, 50}, {180, 0, 90}, {180, 40, 90}, {100, 40, 50}});
  const std::string level = polyline({{100, 0, 50}, {180, 0, 50}, {180, 40, 50}, {100, 40, 50}});
  // A sheet 3.9 long tilted by a quarter of a degree.
  const std::string hairOff = polyline({{0, 0, 0.4768}, {3.9, 0, 0.4944}, {3.9, 1, 0.4944}, {0, 1, 0.4768}});
  const auto inBlock = [](const std::string& body) {
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n10\n0\n20\n0\n" + body +
           "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nINSERT\n2\nK\n10\n0\n20\n0\n0\nINSERT\n2\nK\n10\n0\n20\n100\n0\nENDSEC\n0\nEOF\n";
  };
  const auto entities = [](const std::string& body) {
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
  };
  std::string edgesAsLines;
  const double corners[][3] = {{100, 0, 50}, {180, 0, 90}, {180, 40, 90}, {100, 40, 50}};
  for (int i = 0; i < 4; ++i) {
    const double* a = corners[i];
    const double* b = corners[(i + 1) % 4];
    edgesAsLines += FormatC("0\nLINE\n10\n%g\n20\n%g\n30\n%g\n11\n%g\n21\n%g\n31\n%g\n", a[0], a[1], a[2], b[0],
                            b[1], b[2]);
  }
  const LinesAndLeftOut cases[] = {
      {"a closed 3D polyline in a tilted plane", ReadFileBytes(TestDataPath("design/exchange/dxf/tilted_3d_polyline.dxf")),
       0, "Not imported: 1 3D polyline."
           "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."},
      {"its four edges as lines", entities(edgesAsLines), 2, "Not imported: 2 3D lines."
          "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."},
      {"a closed 3D polyline at one height", entities(level), 4, nullptr},
      {"an open 3D polyline rising at its last vertex", entities(polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 1}}, 8)), 0,
       "Not imported: 1 3D polyline."
           "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."},
      {"a spline frame vertex off the plane draws nothing",
       entities("0\nPOLYLINE\n66\n1\n70\n8\n0\nVERTEX\n10\n0\n20\n0\n30\n2\n70\n32\n"
                "0\nVERTEX\n10\n5\n20\n5\n30\n9\n70\n16\n0\nVERTEX\n10\n10\n20\n0\n30\n2\n70\n32\n0\nSEQEND\n"),
       1, nullptr},
      {"the tilted polyline in a block placed twice", inBlock(tilted), 0, "Not imported: 2 3D polylines."
          "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."},
      {"the level polyline in a block placed twice", inBlock(level), 8, nullptr},
      {"a closed 3D polyline a hair off flat", entities(hairOff), 4,
       "Laid flat: 1 3D polyline (heights 0.48 to 0.49)."},
      {"the same in a block placed twice", inBlock(hairOff), 8, "Laid flat: 2 3D polylines (heights 0.48 to 0.49)."},
      // Over 10 mm, a rise of 0.44 mm shortens the plan by 0.0097 mm, one
      // of 0.46 mm by 0.0106 mm.
      {"a rise just within", entities(polyline({{0, 0, 0}, {10, 0, 0.44}}, 8)), 1,
       "Laid flat: 1 3D polyline (heights 0.00 to 0.44)."},
      {"a rise just beyond", entities(polyline({{0, 0, 0}, {10, 0, 0.46}}, 8)), 0,
       "Not imported: 1 3D polyline."
           "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."},
      {"open, steep only where it would close", entities(polyline({{0, 0, 0}, {10, 0, 0.4}, {0.5, 0.2, 0.4}}, 8)), 2,
       "Laid flat: 1 3D polyline (heights 0.00 to 0.40)."},
      {"closed, its closing segment steep", entities(polyline({{0, 0, 0}, {10, 0, 0.4}, {0.5, 0.2, 0.4}}, 9)), 0,
       "Not imported: 1 3D polyline."
           "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."},
      {"a line a hair off flat and one beyond, read directly and in a block",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n10\n0\n20\n0\n"
       "0\nLINE\n10\n0\n20\n0\n30\n0.001\n11\n10\n21\n0\n31\n0.003\n0\nENDBLK\n0\nENDSEC\n"
       "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nK\n10\n0\n20\n0\n0\nINSERT\n2\nK\n10\n0\n20\n100\n"
       "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0.3\n"
       "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0.5\n0\nENDSEC\n0\nEOF\n",
       3,
       "Not imported: 1 3D line."
           "\nTo bring in the 3D lines and polylines, flatten them in the program that made the drawing."
           "\nLaid flat: 3 3D lines (heights 0.00 to 0.30)."},
  };
  for (const LinesAndLeftOut& c : cases) ExpectLinesAndLeftOut(c);
}

// A 3D polyline is laid flat only when its whole plan falls short of its
// whole true length by 0.01 mm or less, however finely it is drawn: 3D
// polylines of slopes drawn in one step to a thousand, rising and falling,
// running either way, zigzagging, and just either side of the tolerance,
// read directly and from a block, against the shortfall the file's own
// numbers give. A slope of 24.5 degrees in 1,000 steps of 0.1 mm, each
// short by 0.0099 mm, came in 100 mm long where it is 109.9 mm.
TEST_F(DxfReaderTest, AThreeDPolylineIsLaidFlatOnlyWhenItsWholeLengthIsItsPlanWithinTheTolerance) {
  struct Profile {
    std::string what;
    int steps;
    double stepPlan;          // mm
    std::vector<double> rise;  // of each step, in turn
  };
  std::vector<Profile> profiles;
  for (double degrees : {0.5, 2.0, 5.0, 24.5}) {
    for (int steps : {1, 10, 1000}) {
      profiles.push_back({FormatC("%g degrees in %d steps", degrees, steps), steps, 0.1,
                          {0.1 * std::tan(DegreesToRadians(degrees))}});
    }
  }
  // A step of plan p and rise h is short by t when h = sqrt(t (2p + t)).
  const auto riseShortBy = [](double plan, double t) { return std::sqrt(t * (2 * plan + t)); };
  for (int steps : {1, 7, 1000}) {
    for (double whole : {0.01 * (1 - 1e-4), 0.01 * (1 + 1e-4)}) {
      const double plan = 10.0 / steps;
      profiles.push_back({FormatC("short by %.6f mm in %d steps", whole, steps), steps, plan,
                          {riseShortBy(plan, whole / steps)}});
    }
  }
  for (double whole : {0.009, 0.9}) {
    const double h = riseShortBy(0.1, whole / 1000);
    profiles.push_back({FormatC("zigzag short by %g mm", whole), 1000, 0.1, {h, -h}});
  }

  std::mt19937_64 random(113);
  std::uniform_real_distribution<double> turn(0.0, 2 * M_PI);
  std::uniform_real_distribution<double> offset(-500.0, 500.0);
  int laidFlat = 0, leftOut = 0;
  for (const Profile& profile : profiles) {
    for (bool falling : {false, true}) {
      for (bool inBlock : {false, true}) {
        SCOPED_TRACE(profile.what + (falling ? ", falling" : ", rising") + (inBlock ? ", in a block" : ""));
        const double direction = turn(random);
        const Point start{offset(random), offset(random)};
        const double startHeight = offset(random);
        std::string vertices;
        // The file's own numbers, as the reader reads them back.
        std::vector<std::array<double, 3>> points;
        double height = startHeight;
        for (int i = 0; i <= profile.steps; ++i) {
          if (i > 0) height += (falling ? -1 : 1) * profile.rise[(i - 1) % profile.rise.size()];
          const std::string x = FormatC("%.17g", start.x + i * profile.stepPlan * std::cos(direction));
          const std::string y = FormatC("%.17g", start.y + i * profile.stepPlan * std::sin(direction));
          const std::string z = FormatC("%.17g", height);
          vertices += "0\nVERTEX\n10\n" + x + "\n20\n" + y + "\n30\n" + z + "\n70\n32\n";
          points.push_back({std::stod(x), std::stod(y), std::stod(z)});
        }
        long double plan = 0, whole = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
          const long double dx = points[i][0] - points[i - 1][0];
          const long double dy = points[i][1] - points[i - 1][1];
          const long double dz = points[i][2] - points[i - 1][2];
          plan += std::sqrt(dx * dx + dy * dy);
          whole += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        const long double shortfall = whole - plan;
        ASSERT_GT(std::fabs(shortfall - 0.01L), 1e-9L) << "a case the rounding could decide";
        const bool flat = shortfall <= 0.01L;
        const std::string polyline = "0\nPOLYLINE\n66\n1\n70\n8\n" + vertices + "0\nSEQEND\n";
        const std::string file =
            inBlock ? "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n10\n0\n20\n0\n" + polyline +
                          "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nK\n10\n0\n20\n0\n"
                          "0\nENDSEC\n0\nEOF\n"
                    : "0\nSECTION\n2\nENTITIES\n" + polyline + "0\nENDSEC\n0\nEOF\n";
        ClearDesign(design_);
        boxes_.boxes.clear();
        EXPECT_EQ(ImportBytes(file), 1);
        const std::vector<Element*> lines = Of(kLineKind);
        ASSERT_EQ(boxes_.Texts().size(), 1u);
        const std::string said = boxes_.Texts()[0];
        if (flat) {
          ++laidFlat;
          EXPECT_EQ(said.rfind("Laid flat: 1 3D polyline (heights ", 0), 0u) << said;
          EXPECT_EQ(lines.size(), static_cast<std::size_t>(profile.steps));
          double length = 0;
          for (const Element* line : lines) length += PointDistance(line->line.start, line->line.end);
          EXPECT_NEAR(length, static_cast<double>(plan), 1e-6) << "laid flat, it is its plan";
        } else {
          ++leftOut;
          EXPECT_EQ(said, "Not imported: 1 3D polyline."
                          "\nTo bring in the 3D lines and polylines, flatten them in the program that made the "
                          "drawing.");
          EXPECT_TRUE(lines.empty());
        }
      }
    }
  }
  // Both outcomes were met, near the edge too.
  EXPECT_GT(laidFlat, 20);
  EXPECT_GT(leftOut, 20);
}

// Heights that round to nothing are said without a sign.
TEST_F(DxfReaderTest, LaidFlatHeightsShowNoNegativeZero) {
  const auto polyline = [](double from, double to) {
    return FormatC("0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n66\n1\n70\n8\n"
                   "0\nVERTEX\n10\n0\n20\n0\n30\n%g\n70\n32\n0\nVERTEX\n10\n10\n20\n0\n30\n%g\n70\n32\n"
                   "0\nSEQEND\n0\nENDSEC\n0\nEOF\n",
                   from, to);
  };
  const LinesAndLeftOut cases[] = {
      {"from a hair below zero", polyline(-0.001, 0.3), 1, "Laid flat: 1 3D polyline (heights 0.00 to 0.30)."},
      {"to a hair below zero", polyline(-0.3, -0.002), 1, "Laid flat: 1 3D polyline (heights -0.30 to 0.00)."},
      {"both sides of zero", polyline(-0.001, 0.002), 1, "Laid flat: 1 3D polyline (heights -0.001 to 0.002)."},
  };
  for (const LinesAndLeftOut& c : cases) ExpectLinesAndLeftOut(c);
}

// What no polyline holds and what no block defines draws nothing: each is
// counted, a run of vertices once, as the polyline it was meant to be.
TEST_F(DxfReaderTest, VerticesOutsideAPolylineAndInsertsOfUndefinedBlocksAreCounted) {
  const std::string vertices = "0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n10\n20\n0\n";
  const std::string line = "0\nLINE\n10\n0\n20\n5\n11\n10\n21\n5\n";
  const std::string polyline = "0\nPOLYLINE\n66\n1\n70\n0\n" + vertices + "0\nSEQEND\n";
  const auto withBlock = [](const std::string& body, const std::string& entities) {
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n10\n0\n20\n0\n" + body +
           "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
  };
  const std::string twice = "0\nINSERT\n2\nK\n10\n0\n20\n0\n0\nINSERT\n2\nK\n10\n0\n20\n100\n";
  const LinesAndLeftOut cases[] = {
      {"a run after its polyline's end", withBlock("", polyline + vertices + line), 2,
       "Not imported: 1 run of vertices outside a polyline."},
      {"two runs parted by a line", withBlock("", vertices + line + vertices), 1,
       "Not imported: 2 runs of vertices outside a polyline."},
      {"a run in a block placed twice", withBlock(polyline + vertices + line, twice), 4,
       "Not imported: 2 runs of vertices outside a polyline."},
      {"an insert of a block the file lacks", withBlock(line, "0\nINSERT\n2\nNONE\n10\n0\n20\n0\n"), 0,
       "Not imported: 1 insert of an undefined block."},
      {"a block placed twice inserting one the file lacks",
       withBlock(line + "0\nINSERT\n2\nNONE\n10\n0\n20\n0\n", twice), 2,
       "Not imported: 2 inserts of undefined blocks."},
  };
  for (const LinesAndLeftOut& c : cases) ExpectLinesAndLeftOut(c);
}

// Lines of any end come in alike; a line longer than the reader takes is
// read in part, and said with its line number.
TEST_F(DxfReaderTest, EveryLineEndIsReadAndALineReadInPartIsSaid) {
  const std::vector<std::string> lines =
      LinesOf("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n"
              "0\nLINE\n10\n0\n20\n5\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n");
  for (const auto& ends : std::vector<std::vector<const char*>>{{"\r\n"}, {"\n"}, {"\r"}, {"\r\n", "\n", "\r"}}) {
    SCOPED_TRACE(ends.size() == 1 ? ends[0] : "mixed");
    ClearDesign(design_);
    boxes_.boxes.clear();
    EXPECT_EQ(ImportBytes(Joined(lines, ends)), 1);
    EXPECT_EQ(Of(kLineKind).size(), 2u);
    EXPECT_TRUE(boxes_.Texts().empty());
  }
  ClearDesign(design_);
  boxes_.boxes.clear();
  const std::string text(300, 'T');
  EXPECT_EQ(ImportBytes("0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n2\n1\n" + text +
                        "\n0\nSPLINE\n0\nENDSEC\n0\nEOF\n"),
            1);
  const auto texts = Of(kTextKind);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text.str(), text.substr(0, kDxfLineLength));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Not imported: 1 SPLINE.\n"
                                                     "Read in part: 1 line longer than 256 characters (line 14)."});
}

// Only a value the import uses (geometry, layer and block names, texts it
// makes) is said to be read in part; a long value it has no use for is
// read past without a word.
TEST_F(DxfReaderTest, OnlyAValueTheImportUsesIsSaidToBeReadInPart) {
  const std::string longer(300, 'X');
  const std::string line = "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n";
  struct Case {
    const char* what;
    std::string before;  // sections before ENTITIES
    std::string entities;
    std::string after;  // sections after ENTITIES
    const char* said;
  } cases[] = {
      {"a dictionary's XML in OBJECTS", "", line,
       "0\nSECTION\n2\nOBJECTS\n0\nXRECORD\n1\n" + longer + "\n300\n" + longer + "\n0\nENDSEC\n", nullptr},
      {"a header variable's text", "0\nSECTION\n2\nHEADER\n9\n$PROJECTNAME\n1\n" + longer + "\n0\nENDSEC\n", line,
       "", nullptr},
      {"a line's extended data", "", line + "1001\nAPP\n1000\n" + longer + "\n", "", nullptr},
      {"an MTEXT chunk the import does not read", "", "0\nMTEXT\n10\n0\n20\n0\n3\n" + longer + "\n1\nEND\n", "",
       nullptr},
      {"an MTEXT in a block never placed",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n0\nMTEXT\n1\n" + longer + "\n0\nENDBLK\n0\nENDSEC\n", "", "",
       nullptr},
      {"the text of a TEXT", "", "0\nTEXT\n10\n0\n20\n0\n1\n" + longer + "\n", "",
       "Read in part: 1 line longer than 256 characters (line 12)."},
      {"a layer name", "", "0\nLINE\n8\n" + longer + "\n10\n0\n20\n0\n11\n10\n21\n0\n", "",
       "Read in part: 1 line longer than 256 characters (line 8)."},
      // Cut short, neither name is the other.
      {"a block's name and an insert's",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n" + longer + "\n" + line + "0\nENDBLK\n0\nENDSEC\n",
       "0\nINSERT\n2\n" + longer + "\n10\n0\n20\n0\n", "",
       "Not imported: 1 insert of an undefined block.\n"
       "Read in part: 2 lines longer than 256 characters (lines 8 and 30)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDesign(design_);
    boxes_.boxes.clear();
    EXPECT_EQ(ImportBytes(c.before + "0\nSECTION\n2\nENTITIES\n" + c.entities + "0\nENDSEC\n" + c.after + "0\nEOF\n"),
              1);
    EXPECT_EQ(boxes_.Texts(), c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
  }
}

// Some programs write the words of the file's structure in lower case.
TEST_F(DxfReaderTest, SectionWordsAreReadInAnyCase) {
  EXPECT_EQ(ImportBytes("0\nsection\n2\nentities\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nendsec\n"
                        "0\nSection\n2\nBlocks\n0\nBLOCK\n2\nK\n0\nSPLINE\n0\nENDBLK\n0\nEndSec\n0\neof\n"),
            1);
  EXPECT_EQ(Of(kLineKind).size(), 1u);
  EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
}

TEST_F(DxfReaderTest, LayersLeftOutImportNothingButBlockTextsAndEntitiesWithoutALayer) {
  GetImportOptions().selectedLayers = 1;
  ScriptedDxfUi ui;
  ui.choose = [](DxfLayerTable&) { return true; };  // OK with nothing chosen
  EXPECT_EQ(ImportFixture("layers_all_hidden.dxf", &ui), 1);
  EXPECT_EQ(ui.layerChoices, 1);
  ASSERT_EQ(ui.offered.size(), 2u);
  EXPECT_EQ(ui.offered[0].name, "0");
  EXPECT_EQ(ui.offered[1].name, "HIDDEN");
  EXPECT_EQ(ui.offered[1].count, 16);
  std::vector<int> kinds;
  for (Element* e = design_.first; e != nullptr; e = e->next) kinds.push_back(e->kind);
  ASSERT_EQ(kinds, (std::vector<int>{kTextKind, kLineKind}));
  EXPECT_EQ(design_.first->text, "IN BLOCK");
  ExpectPoint(design_.last->line.start, 0, 50);

  // Chosen, the same file brings everything in.
  ClearDesign(design_);
  ui.choose = [](DxfLayerTable& layers) {
    layers.SetImported(layers.FindLayer("HIDDEN"), 1);
    return true;
  };
  EXPECT_EQ(ImportFixture("layers_all_hidden.dxf", &ui), 1);
  EXPECT_EQ(Of(kPointKind).size(), 1u);
  EXPECT_EQ(Of(kTextKind).size(), 3u);
  EXPECT_GE(Of(kCircleKind).size(), 4u + 2u) << "arc, circle, the ellipse's arcs";
  EXPECT_EQ(Of(kLineKind).size(), 1u + 1u + 1u + 2u + 1u);

  // Cancel in the layer choice imports nothing and says so.
  ClearDesign(design_);
  ui.choose = [](DxfLayerTable&) { return false; };
  EXPECT_EQ(ImportFixture("layers_all_hidden.dxf", &ui), 0);
  EXPECT_EQ(design_.first, nullptr);
}

TEST_F(DxfReaderTest, ABlockInsertingItselfGivesOneMessageAndTheRestImports) {
  EXPECT_EQ(ImportFixture("self_insert.dxf"), 1);
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_NE(boxes_.Texts()[0].find("\"LOOP\""), std::string::npos) << boxes_.Texts()[0];
  EXPECT_EQ(boxes_.Captions()[0], "DXF Import");
  const auto lines = Of(kLineKind);
  // LOOP once at the origin, once inside USER, and the last line.
  ASSERT_EQ(lines.size(), 3u);
  ExpectPoint(lines[0]->line.start, 0, 0);
  ExpectPoint(lines[1]->line.start, 0, 10);
  ExpectPoint(lines[2]->line.start, 0, 100);
}

TEST_F(DxfReaderTest, AnUnknownCodeAsksOnceAndNoKeepsWhatWasRead) {
  EXPECT_EQ(ImportFixture("unknown_code.dxf"), 1);
  ASSERT_EQ(boxes_.Texts().size(), 1u) << "420 and 1071 are standard codes; 2000 asks once";
  EXPECT_EQ(boxes_.Texts()[0], "Error unrecognized code -\n2000\nat Line 21\nContinue?");
  EXPECT_EQ(boxes_.Captions()[0], "DXF Import");
  EXPECT_EQ(boxes_.Styles()[0], MB_YESNO | MB_ICONEXCLAMATION);
  EXPECT_EQ(Of(kLineKind).size(), 3u);

  ClearDesign(design_);
  boxes_.boxes.clear();
  boxes_.answers = {IDNO};
  EXPECT_EQ(ImportFixture("unknown_code.dxf"), 1) << "stopping at an unknown code still counts as imported";
  EXPECT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(Of(kLineKind).size(), 1u);
}

TEST_F(DxfReaderTest, ThreeDimensionalEntitiesAreIgnoredOrCancelTheImport) {
  struct Case {
    const char* name;
    std::deque<int> answers;
    int result;
    std::vector<std::string> asked;
    std::size_t lines;
  };
  const Case cases[] = {
      {"ignore each", {kDxfIgnoreEntity, kDxfIgnoreEntity, kDxfIgnoreEntity}, 1, {"3DSOLID", "REGION", "BODY"}, 3},
      {"ignore all", {kDxfIgnoreAllEntities}, 1, {"3DSOLID"}, 3},
      {"cancel keeps what was made", {kDxfCancelImport}, 0, {"3DSOLID"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDesign(design_);
    ScriptedDxfUi ui;
    ui.unsupportedAnswers = c.answers;
    EXPECT_EQ(ImportFixture("solids.dxf", &ui), c.result);
    EXPECT_EQ(ui.asked, c.asked);
    EXPECT_EQ(Of(kLineKind).size(), c.lines);
  }
}

// A block bomb: block Bn inserts block Bn-1 twice, B0 holds one line and
// the file places the last block once: 2^levels lines from a few bytes a
// level.
std::string BlockBomb(int levels) {
  std::string bytes = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
  for (int i = 1; i < levels; ++i) {
    const std::string inner = "B" + std::to_string(i - 1);
    bytes += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\nINSERT\n2\n" + inner + "\n0\nINSERT\n2\n" + inner +
             "\n10\n0\n20\n1\n0\nENDBLK\n";
  }
  bytes += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB" + std::to_string(levels - 1) +
           "\n0\nLINE\n10\n0\n20\n9\n11\n1\n21\n9\n0\nENDSEC\n0\nEOF\n";
  return bytes;
}

TEST(DxfElementBudgets, AreTheWarningLevelOrOneElementPerByte) {
  EXPECT_EQ(DxfElementBudget(0), 100000);
  EXPECT_EQ(DxfElementBudget(4096), 100000);
  EXPECT_EQ(DxfElementBudget(100000), 100000);
  EXPECT_EQ(DxfElementBudget(25000000), 25000000);
}

// Refused, the file leaves the design as it was, and the one message says
// why: an insert of the drawing that makes too much is named with its
// block and the entities it would make.
TEST_F(DxfReaderTest, AFileTooBigForTheDesignIsRefusedWithOneMessageAndTheDesignKept) {
  struct Case {
    const char* name;
    std::int32_t startCount;     // elements the design is taken to hold
    std::int64_t elementBudget;  // 0: the file's own
    std::string bytes;
    std::string message;
  };
  const auto insertOf = [](const char* block, long long entities) {
    return FormatC(kDxfInsertTooBigFormat, block, entities);
  };
  // Blocks of arrays of blocks: ten thousand lines from a few bytes, a
  // thousand times over.
  const std::string arrays =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nL\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n"
      "0\nBLOCK\n2\nG\n0\nINSERT\n2\nL\n70\n100\n71\n100\n44\n2\n45\n2\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nG\n70\n1000\n44\n300\n0\nLINE\n10\n0\n20\n9\n11\n1\n21\n9\n"
      "0\nENDSEC\n0\nEOF\n";
  // A block of nothing but a circle without radius, a billion times over:
  // no element is made, but the work is bounded all the same.
  const std::string empties =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nD\n0\nCIRCLE\n10\n0\n20\n0\n40\n0\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nD\n70\n32767\n71\n32767\n44\n1\n45\n1\n"
      "0\nLINE\n10\n0\n20\n9\n11\n1\n21\n9\n0\nENDSEC\n0\nEOF\n";
  // Texts of 200 characters in a block arrayed a hundred thousand times:
  // fewer elements than the budget, more memory.
  const std::string texts =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nT\n0\nTEXT\n1\n" + std::string(200, 'x') +
      "\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nT\n70\n300\n71\n300\n44\n1\n45\n1\n"
      "0\nLINE\n10\n0\n20\n9\n11\n1\n21\n9\n0\nENDSEC\n0\nEOF\n";
  std::string lines = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 5; ++i) lines += "0\nLINE\n10\n0\n20\n" + std::to_string(i) + "\n11\n1\n21\n0\n";
  lines += "0\nENDSEC\n0\nEOF\n";
  std::string directLines = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 50; ++i) directLines += "0\nLINE\n10\n0\n20\n" + std::to_string(i) + "\n11\n1\n21\n0\n";
  directLines += "0\nENDSEC\n0\nEOF\n";
  const Case cases[] = {
      {"the element count reaches its largest value", INT32_MAX - 3, 0, lines, " This DXF file is too big "},
      {"a block bomb past a design of many elements", 90000, 0, BlockBomb(60), insertOf("B59", 1LL << 59)},
      {"arrays of arrays", 0, 0, arrays, insertOf("G", 1000 * 100 * 100)},
      {"block expansion makes nothing for too long", 0, 25000, empties, insertOf("D", 32767LL * 32767)},
      {"texts spend the memory before the elements", 0, 0, texts, insertOf("T", 300 * 300)},
      {"entities of the file itself past a small budget", 0, 20, directLines, " This DXF file is too big "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDesign(design_);
    boxes_.boxes.clear();
    boxes_.Captions().clear();
    design_.elementCount = c.startCount;
    Element* kept = CreateLineTwoPoints(design_, {0, 0}, {5, 5}, 1);
    design_.modified = 0;
    WriteFileBytes(dir_ / "big.dxf", c.bytes);
    TextFile file;
    ASSERT_EQ(OpenTextFileHost(file, dir_ / "big.dxf", kOpenRead), FileCause::None);
    DxfImporter importer(&file, nullptr);
    if (c.elementBudget > 0) importer.SetElementBudget(c.elementBudget);
    EXPECT_EQ(importer.Import(nullptr, design_), 0);
    CloseTextFile(file);
    ASSERT_FALSE(boxes_.Texts().empty());
    EXPECT_EQ(boxes_.Texts().back(), c.message);
    EXPECT_EQ(boxes_.Captions().back(), "DXF import Error");
    EXPECT_EQ(design_.first, kept) << "the design is as it was";
    EXPECT_EQ(design_.last, kept);
    EXPECT_EQ(design_.elementCount, c.startCount + 1);
    EXPECT_EQ(design_.modified, 0);
  }
  ClearDesign(design_);
  design_.elementCount = 0;
}

// The report's bomb: sixty levels, 2^59 lines from 4 KB, refused with the
// one message after making no more than the budget.
TEST_F(DxfReaderTest, ABlockBombIsRefusedAndTheDesignKept) {
  const std::string bomb = BlockBomb(60);
  ASSERT_LT(bomb.size(), 5000u);
  Element* kept = CreateLineTwoPoints(design_, {0, 0}, {5, 5}, 1);
  EXPECT_EQ(ImportBytes(bomb), 0);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{
                                "An insert of block \"B59\" would make 576460752303423488 entities, more than a design "
                                "can hold: nothing was imported.\nIn the program that made the drawing, make it "
                                "place fewer copies (rows, columns, nested inserts)."});
  EXPECT_EQ(design_.first, kept);
  EXPECT_EQ(design_.last, kept);
  EXPECT_EQ(design_.elementCount, 1);
}

TEST_F(DxfReaderTest, ABlockBombWithinTheBudgetOfItsFileImportsWhole) {
  // Twelve levels: 2048 lines, far below the budget.
  EXPECT_EQ(ImportBytes(BlockBomb(12)), 1);
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_EQ(Of(kLineKind).size(), 2048u + 1u);
}

TEST_F(DxfReaderTest, AChainNestedTooDeeplySaysSoAndTheRestImports) {
  // Block Cn inserts Cn-1, C0 holds a line; the file places C2999 and
  // draws one line of its own.
  std::string bytes = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nC0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
  for (int i = 1; i < 3000; ++i) {
    bytes += "0\nBLOCK\n2\nC" + std::to_string(i) + "\n0\nINSERT\n2\nC" + std::to_string(i - 1) + "\n0\nENDBLK\n";
  }
  bytes += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nC2999\n"
           "0\nLINE\n10\n0\n20\n9\n11\n1\n21\n9\n0\nENDSEC\n0\nEOF\n";
  EXPECT_EQ(ImportBytes(bytes), 1);
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  // C2999 is expanded at depth 1, so C2935 would be the 65th level.
  EXPECT_EQ(boxes_.Texts()[0],
            "Block \"C2935\" is nested too deeply.\nIts inner copies are left out; the rest of the file is imported.");
  EXPECT_EQ(boxes_.Captions()[0], "DXF Import");
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 1u);
  ExpectPoint(lines[0]->line.start, 0, 9);

  // Sixty-four levels import.
  ClearDesign(design_);
  boxes_.boxes.clear();
  std::string shallow = bytes;
  const std::string deepInsert = "INSERT\n2\nC2999\n";
  shallow.replace(shallow.find(deepInsert), deepInsert.size(), "INSERT\n2\nC63\n");
  EXPECT_EQ(ImportBytes(shallow), 1);
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_EQ(Of(kLineKind).size(), 2u);
}

class CancelAfter : public ImportProgress {
 public:
  explicit CancelAfter(int updates) : left_(updates) {}
  void Open(HWND, const char* text) override { opened.push_back(text); }
  void Update(int) override {
    if (--left_ <= 0) cancelled_ = true;
  }
  bool Cancelled() const override { return cancelled_; }
  void Close() override { ++closed; }
  std::vector<std::string> opened;
  int closed = 0;

 private:
  int left_;
  bool cancelled_ = false;
};

TEST_F(DxfReaderTest, CancelInEitherPassReturnsZero) {
  // A file long enough for several progress steps.
  std::string bytes = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 2000; ++i) bytes += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) + "\n21\n5\n";
  bytes += "0\nENDSEC\n0\nEOF\n";
  GetImportOptions().selectedLayers = 1;
  {
    CancelAfter progress(3);
    ScriptedDxfUi ui;
    EXPECT_EQ(ImportBytes(bytes, &ui, &progress), 0);
    EXPECT_EQ(progress.opened, (std::vector<std::string>{"Searching for DXF layers"}));
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(ui.layerChoices, 0);
  }
  {
    CancelAfter progress(2 + 101 + 5);  // the whole scan, then five steps in
    ScriptedDxfUi ui;
    ui.choose = [](DxfLayerTable& layers) {
      layers.SetImported(0, 1);
      return true;
    };
    EXPECT_EQ(ImportBytes(bytes, &ui, &progress), 0);
    EXPECT_EQ(progress.opened, (std::vector<std::string>{"Searching for DXF layers", "Importing DXF entities"}));
    EXPECT_EQ(progress.closed, 2);
    const std::size_t made = Of(kLineKind).size();
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, 2000u) << "what was made before Cancel stays";
  }
}

TEST_F(DxfReaderTest, AutomaticProfilingRunsAfterTheImport) {
  GetImportOptions().automatic = 1;
  ScriptedDxfUi ui;
  EXPECT_EQ(ImportFixture("polyline_closed_bulge.dxf", &ui), 1);
  EXPECT_EQ(ui.profiled, 1);
  EXPECT_EQ(design_.activeSet.count, 3) << "the imported lines and arcs are selected for it";

  // Without the program's windows the profiles are built all the same.
  ClearDesign(design_);
  EXPECT_EQ(ImportFixture("polyline_closed_bulge.dxf"), 1);
  ASSERT_EQ(Of(kProfileKind).size(), 1u);
  EXPECT_EQ(Of(kProfileKind)[0]->profile.flags & kProfileOpen, 0);
}

}  // namespace
}  // namespace korv::testing
