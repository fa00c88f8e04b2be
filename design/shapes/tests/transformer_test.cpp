/*
 * Checks the transformer from validation to flat pieces. ValidateTransformer turns the typed
 * record in ShapeState() into a work copy with centreline sizes, or sets an error code;
 * DevelopTransformer then draws the pieces from that copy and drops it, so the two must run in
 * that order. The rectangle tests rebuild the solid in 3D from the same record and compare edge
 * lengths, areas and gaps with the developed polygons. Profiles are the cut outlines, and lines
 * that no profile uses are the folds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/profile/profile_area.h"
#include "design/shapes/frame3d.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/shape_checks.h"
#include "design/shapes/tests/shape_fixtures.h"
#include "design/shapes/transformer_check.h"
#include "design/shapes/transformer_development.h"

namespace korv {
namespace {

using testing::ShapeDoc;
using testing::Vertices;

// Line elements that no profile element lies on: the fold lines.
std::vector<Element*> FreeLines(const ShapeDoc& doc) {
  std::vector<Element*> out;
  for (Element* e : doc.OfKind(kLineKind)) {
    // A use count of 0 means that no profile element refers to the line, so outline edges are left
    // out.
    if (e->useCount == 0) out.push_back(e);
  }
  return out;
}

double LineLength(const Element* line) {
  return std::hypot(line->line.end.x - line->line.start.x, line->line.end.y - line->line.start.y);
}

TransformerParameters RectangleRecord() { return testing::RectangleTransformerRecord(); }

// Each row changes one valid record until a single rule fails. Rows that do not assign
// RectangleRecord() start from the default record, a circle on a slot. In the others that
// assignment must come first, because it replaces every field.
TEST(TransformerCheck, CodesAndCentrelineSizes) {
  struct Case {
    const char* name;
    void (*set)(TransformerParameters&);
    int code;
  };
  const Case cases[] = {
      {"slot on top is not available", [](TransformerParameters& p) { p.topShape = kTopSlot; }, 5},
      {"negative thickness", [](TransformerParameters& p) { p.thickness = -1; }, 16},
      {"no height", [](TransformerParameters& p) { p.height = 0; }, 10},
      {"slot: equal diameters", [](TransformerParameters& p) { p.bottomDiameter = p.topDiameter; }, 19},
      {"slot: length equal to the width", [](TransformerParameters& p) { p.bottomX = p.bottomDiameter; }, 12},
      {"slot: no top diameter", [](TransformerParameters& p) { p.topDiameter = 0; }, 13},
      {"slot: no bottom diameter", [](TransformerParameters& p) { p.bottomDiameter = 0; }, 14},
      {"slot: thickness over the width",
       [](TransformerParameters& p) {
         // The top diameter and the slot length are raised well above 460, so that the slot's
         // width is the size the thickness exceeds.
         p.thickness = 460;
         p.topDiameter = 1000;
         p.bottomX = 2000;
       },
       17},
      {"rectangles: top X gone in the bends",
       [](TransformerParameters& p) {
         p = RectangleRecord();
         p.topX = 5;
         // A side loses the radius at both ends and gains a quarter arc, so 5 shrinks to about
         // -3.6 and nothing is left of it.
         p.bendRadius = 20;  // 5 - 40 + 31.4 < 0
         p.thickness = 1;
       },
       11},
      {"rectangles: bottom Y of 0",
       [](TransformerParameters& p) {
         p = RectangleRecord();
         p.bottomY = 0;
       },
       12},
      {"rectangles: a thickness over the top Y only",
       [](TransformerParameters& p) {
         p = RectangleRecord();
         p.topY = 50;
         p.thickness = 60;
         p.bendRadius = 90;  // 50 - 180 + 141.4 = 11.4 < 60
       },
       17},
      {"rectangles: bend radius under (3/2)·t",
       [](TransformerParameters& p) {
         p = RectangleRecord();
         p.thickness = 2;
         // With thickness 2 the limit is 3, so 2.99 is refused here, while the last row shows that
         // 3 itself passes.
         p.bendRadius = 2.99;
       },
       22},
      {"circle to rectangle: negative top diameter",
       [](TransformerParameters& p) {
         p.bottomShape = kBottomRectangle;
         p.topDiameter = -1;
       },
       13},
      {"circle to rectangle: inclined 90",
       [](TransformerParameters& p) {
         p.bottomShape = kBottomRectangle;
         // The angle is negative, so the limit of 90 degrees holds in both directions.
         p.inclinedAngle = -90;
       },
       23},
      {"semi-circle: tight bend",
       [](TransformerParameters& p) {
         p.bottomShape = kBottomSemiRectangle;
         p.thickness = 3;
         p.bendRadius = 4;
       },
       22},
      // Passing edges.
      {"circle to rectangle: zero top diameter passes",
       [](TransformerParameters& p) {
         p.bottomShape = kBottomRectangle;
         p.topDiameter = 0;
       },
       0},
      {"thickness 0 and bend radius 0 pass the bend test", [](TransformerParameters& p) { p = RectangleRecord(); }, 0},
      {"bend radius exactly (3/2)·t passes",
       [](TransformerParameters& p) {
         p = RectangleRecord();
         p.thickness = 2;
         p.bendRadius = 3;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new ShapeDoc per row resets the shared state, so no error code or work copy carries over
    // from the row before.
    ShapeDoc doc;
    c.set(ShapeState().transformer);
    EXPECT_EQ(ValidateTransformer(ShapeState()), c.code == 0 ? 1 : 0);
    EXPECT_EQ(ShapeState().developmentError, c.code);
    // The work copy exists only after a successful check; a refused record must leave nothing to
    // develop.
    EXPECT_EQ(ShapeState().transformerCopy.has_value(), c.code == 0);
  }
}

TEST(TransformerCheck, InsideSizesGrowAndSidesTakeTheBendAllowance) {
  ShapeDoc doc;
  TransformerParameters& p = ShapeState().transformer;
  p = RectangleRecord();
  p.dimensionSide = kDimensionInside;
  p.thickness = 2;
  p.bendRadius = 10;
  p.topDiameter = 100;
  p.sideCut = 1;
  p.cornerRelief = 1;
  p.reliefSize = -0.0004;
  ASSERT_EQ(ValidateTransformer(ShapeState()), 1);
  const TransformerParameters& w = *ShapeState().transformerCopy;
  // Inside sizes grow by the thickness to reach the centreline, and the radius by half of it. The
  // top X of 400 becomes 402, then 402 - 22 + 17.28 = 397.28 after the bend allowance for radius
  // 11.
  double r = 11;  // 10 + t/2
  EXPECT_DOUBLE_EQ(w.bendRadius, r);
  EXPECT_NEAR(w.topX, 402 - 2 * r + PI * r / 2, 1e-12);
  EXPECT_NEAR(w.bottomY, 802 - 2 * r + PI * r / 2, 1e-12);
  EXPECT_DOUBLE_EQ(w.topDiameter, 102);
  EXPECT_EQ(w.reliefSize, 0) << "a relief under 0.0005 is none";
  // Outside: everything shrinks by t, the bend radius by t/2; the record
  // itself keeps what was typed.
  p.dimensionSide = kDimensionOutside;
  p.sideCut = 0;
  p.reliefSize = 5;
  ASSERT_EQ(ValidateTransformer(ShapeState()), 1);
  EXPECT_DOUBLE_EQ(ShapeState().transformerCopy->bendRadius, 9);
  EXPECT_EQ(ShapeState().transformerCopy->cornerRelief, 0) << "no relief without the side cut";
  EXPECT_DOUBLE_EQ(p.topX, 400);
}

// The four faces of the record in 3D, as the development sees them.
struct Face3D {
  // Bottom and top corner of one slanted edge (b0, t0), then top and bottom corner of the next
  // (t1, b1).
  Point3D b0, t0, t1, b1;
};
std::vector<Face3D> RectangleFaces(const TransformerParameters& p) {
  double X = p.bottomX, Y = p.bottomY, H = p.height;
  // The two offsets act with opposite signs: a positive offsetY moves the top towards larger y, a
  // positive offsetX towards smaller x. For the fixture record both come to 200: 400 - 50 - 150
  // and 500 - 100 - 200.
  double dY = p.bottomY / 2 + p.offsetY - p.topY / 2;
  double dX = p.bottomX / 2 - p.offsetX - p.topX / 2;
  Point3D c1{0, 0, 0}, c2{X, 0, 0}, c3{X, Y, 0}, c4{0, Y, 0};
  Point3D t1{dX, dY, H}, t2{dX + p.topX, dY, H}, t3{dX + p.topX, dY + p.topY, H}, t4{dX, dY + p.topY, H};
  // The faces go round the solid so that b1 and t1 of one are b0 and t0 of the next, and the last
  // closes on the first.
  return {{c1, t1, t4, c4}, {c4, t4, t3, c3}, {c3, t3, t2, c2}, {c2, t2, t1, c1}};
}

double TriangleArea(const Point3D& a, const Point3D& b, const Point3D& c) {
  double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  // Half the length of the cross product of the two edge vectors.
  return 0.5 *
         std::sqrt(std::pow(uy * vz - uz * vy, 2) + std::pow(uz * vx - ux * vz, 2) + std::pow(ux * vy - uy * vx, 2));
}

double SurfaceArea(const TransformerParameters& p) {
  double a = 0;
  // The top and bottom sides of a face are parallel, so the face is flat and two triangles cover
  // it exactly.
  for (const Face3D& f : RectangleFaces(p)) a += TriangleArea(f.b0, f.t0, f.t1) + TriangleArea(f.b0, f.t1, f.b1);
  return a;
}

bool NearOneOf(double value, const std::vector<double>& candidates, double tolerance) {
  return std::any_of(candidates.begin(), candidates.end(), [&](double c) { return std::fabs(c - value) <= tolerance; });
}

// Runs the required sequence: store the record, check it, develop it at (x, y). The function must
// return void for the ASSERT macros, and a failed one leaves only this function, not the calling
// test.
void Develop(ShapeDoc& doc, const TransformerParameters& record, double x = 0, double y = 0) {
  ShapeState().transformer = record;
  ASSERT_EQ(ValidateTransformer(ShapeState()), 1);
  ASSERT_EQ(DevelopTransformer(&doc.draw, doc.design, x, y), 1);
  EXPECT_FALSE(ShapeState().transformerCopy.has_value()) << "the development drops the work copy";
}

TEST(RectangleTransformer, PiecesFoldsTrueLengthsAndArea) {
  struct Case {
    int pieces;
    int sideCut;
    std::size_t profiles;
    std::size_t folds;
  };
  // Without the side cut the pieces part at the four corner edges, so 4 less the number of pieces
  // remain as folds. With it they part at the middles of the sides, and all four corner edges stay
  // folds.
  const Case cases[] = {{1, 0, 1, 3}, {2, 0, 2, 2}, {4, 0, 4, 0}, {1, 1, 1, 4}, {2, 1, 2, 4}, {4, 1, 4, 4}};
  for (int seam : {0, 90, 180, 270}) {
    for (const Case& c : cases) {
      // The leading :: is needed, because inside korv the plain name testing finds korv::testing.
      SCOPED_TRACE(::testing::Message() << "pieces " << c.pieces << " side cut " << c.sideCut << " seam " << seam);
      ShapeDoc doc;
      TransformerParameters record = RectangleRecord();
      record.pieces = c.pieces;
      record.sideCut = c.sideCut;
      record.seamAngle = seam;
      Develop(doc, record, 100, 200);
      std::vector<Element*> profiles = doc.Profiles();
      ASSERT_EQ(profiles.size(), c.profiles);
      std::vector<Element*> folds = FreeLines(doc);
      EXPECT_EQ(folds.size(), c.folds);

      // True lengths: corner and mid-side edges, top and bottom sides.
      std::vector<Face3D> faces = RectangleFaces(record);
      std::vector<double> slanted, sides;
      for (const Face3D& f : faces) {
        Point3D mb{(f.b0.x + f.b1.x) / 2, (f.b0.y + f.b1.y) / 2, 0};
        Point3D mt{(f.t0.x + f.t1.x) / 2, (f.t0.y + f.t1.y) / 2, f.t0.z};
        // For the first face of the fixture record the corner edge is sqrt(200² + 200² + 600²) =
        // 663.32 long and the mid-side edge sqrt(200² + 50² + 600²) = 634.43.
        slanted.push_back(Distance3D(f.b0, f.t0));
        slanted.push_back(Distance3D(mb, mt));
        double top = Distance3D(f.t0, f.t1), bottom = Distance3D(f.b0, f.b1);
        // Half sides are allowed too, because the side cut splits a side in the middle.
        sides.insert(sides.end(), {top, bottom, top / 2, bottom / 2});
      }
      std::vector<double> any = slanted;
      any.insert(any.end(), sides.begin(), sides.end());
      for (Element* fold : folds) EXPECT_TRUE(NearOneOf(LineLength(fold), slanted, 0.01)) << LineLength(fold);
      double area = 0;
      for (Element* profile : profiles) {
        EXPECT_EQ(profile->profile.flags, kProfileComplete);
        EXPECT_NE(profile->activeIndex, -1);
        std::vector<Point> v = Vertices(profile);
        for (std::size_t i = 0; i < v.size(); ++i) {
          // The modulo adds the edge from the last corner back to the first.
          double l = std::hypot(v[(i + 1) % v.size()].x - v[i].x, v[(i + 1) % v.size()].y - v[i].y);
          EXPECT_TRUE(NearOneOf(l, any, 0.01)) << "edge " << i << " length " << l;
        }
        area += testing::ShoelaceArea(v);
        EXPECT_NEAR(std::fabs(GetProfileArea(profile)), testing::ShoelaceArea(v), 1e-6);
      }
      // Unfolding keeps area, so the pieces together must have the area of the 3D surface. A lost,
      // doubled or distorted face would show here even if its edge lengths passed.
      EXPECT_NEAR(area, SurfaceArea(record), 0.01);
      // Pieces lie at least the separation gap apart; two strips exactly
      // the gap, across the edge they were split at.
      double closest = 1e300;
      for (std::size_t i = 0; i < profiles.size(); ++i) {
        // Both orders of a pair are needed. The shortest distance between two separate polygons is
        // reached at a corner of one of them, but it can be either one.
        for (std::size_t j = 0; j < profiles.size(); ++j) {
          if (i == j) continue;
          std::vector<Point> a = Vertices(profiles[i]), b = Vertices(profiles[j]);
          for (const Point& p : a) {
            for (std::size_t k = 0; k < b.size(); ++k) {
              closest = std::min(closest, DistanceToSegment(p, b[k], b[(k + 1) % b.size()]));
            }
          }
        }
      }
      if (profiles.size() > 1) {
        EXPECT_GE(closest, 10 - 1e-6);
      }
      if (c.pieces == 2) {
        EXPECT_NEAR(closest, 10, 1e-6);
      }
    }
  }
}

TEST(RectangleTransformer, Seam360IsSeam0) {
  std::vector<std::vector<Point>> outlines[2];
  int i = 0;
  for (int seam : {0, 360}) {
    ShapeDoc doc;
    TransformerParameters record = RectangleRecord();
    record.seamAngle = seam;
    record.sideCut = 1;
    Develop(doc, record);
    // Corner points are copied out, since the design goes out of scope at the end of each pass.
    for (Element* p : doc.Profiles()) outlines[i].push_back(Vertices(p));
    ++i;
  }
  ASSERT_EQ(outlines[0].size(), outlines[1].size());
  for (std::size_t k = 0; k < outlines[0].size(); ++k) {
    ASSERT_EQ(outlines[0][k].size(), outlines[1][k].size());
    for (std::size_t j = 0; j < outlines[0][k].size(); ++j) {
      // The comparison allows only a few units in the last place, so 360 has to be treated as 0
      // and not merely land near it.
      EXPECT_DOUBLE_EQ(outlines[0][k][j].x, outlines[1][k][j].x);
      EXPECT_DOUBLE_EQ(outlines[0][k][j].y, outlines[1][k][j].y);
    }
  }
}

// Relief arcs: one of the relief size on each fold-line end, each taking
// material away.
TEST(RectangleTransformer, ReliefArcsAtFoldEndsMakeThePieceSmaller) {
  struct Case {
    int pieces;
    std::size_t arcsPerPiece;  // fold-line ends (the one strip also relieves its closing edge, up to 8)
  };
  for (const Case& c : {Case{4, 2}, Case{2, 4}, Case{1, 8}}) {
    SCOPED_TRACE(c.pieces);
    // Both documents are made before anything is developed, because making one resets the shared
    // record. Develop stores the record again for each run.
    ShapeDoc plain, relieved;
    TransformerParameters record = RectangleRecord();
    record.pieces = c.pieces;
    record.sideCut = 1;
    Develop(plain, record);
    record.cornerRelief = 1;
    record.reliefSize = 8;
    Develop(relieved, record);
    std::vector<Element*> a = plain.Profiles(), b = relieved.Profiles();
    ASSERT_EQ(a.size(), b.size());
    std::vector<Element*> folds = FreeLines(relieved);
    for (std::size_t i = 0; i < a.size(); ++i) {
      std::size_t arcs = 0;
      for (Element* e = b[i]->profile.first; e != nullptr; e = e->next) {
        // Relief arcs are found in the outline by this element kind. The four folds have two ends
        // each, which gives 8 arcs shared among the pieces: 2, 4 or 8 for each.
        if (e->kind != kFilletElem2Kind) continue;
        ++arcs;
        ASSERT_NE(e->pfElem.base, nullptr);
        EXPECT_NEAR(e->pfElem.base->circle.radius, 8, 1e-9);
        Point centre = e->pfElem.base->circle.centre;
        // Each relief is centred on a fold-line end (or the closing edge's).
        bool onFoldEnd = false;
        for (Element* f : folds) {
          onFoldEnd |= std::hypot(f->line.start.x - centre.x, f->line.start.y - centre.y) < 1e-6 ||
                       std::hypot(f->line.end.x - centre.x, f->line.end.y - centre.y) < 1e-6;
        }
        if (c.pieces != 1) {
          EXPECT_TRUE(onFoldEnd);
        }
      }
      EXPECT_EQ(arcs, c.arcsPerPiece);
      double plainArea = std::fabs(GetProfileArea(a[i]));
      double reliefArea = std::fabs(GetProfileArea(b[i]));
      // A relief takes the sector of its corner away: half a disc on a fold
      // end, a quarter at a square corner; never less.
      EXPECT_LT(reliefArea, plainArea - arcs * PI * 64 / 4 * 0.9);
    }
  }
}

}  // namespace
}  // namespace korv
