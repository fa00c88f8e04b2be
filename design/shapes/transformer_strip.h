// A strip of thin triangles between the top and the bottom outline of a
// curved transformer, described as moves of its current edge in 3D and
// laid flat one triangle at a time: each move puts a new top or bottom
// point at its true distances from both ends of the current edge. Curved
// stretches are gathered in point lists and reduced to the fewest edges
// the Accuracy allows; flat stretches become one edge each.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "design/shapes/frame3d.h"
#include "design/shapes/transformer_layout.h"

namespace korv {

// A stretch of the strip walked with adaptive stations on a circle: at
// each station angle (degrees) the moving ends take their points (an
// empty function leaves that end where it is). The stretch is a cone: its
// generators meet at the apex, which is the fixed end when only one end
// moves; each station is laid by turning the generator about the flat
// apex through the angle the cone unrolls between the stations, so long
// steps develop as truly as short ones.
struct StripSweep {
  std::function<Point3D(double)> top;
  std::function<Point3D(double)> bottom;
  Point3D apex;  // when both ends move: below the bottom, on every generator
  double from = 0;
  double to = 0;
  double diameter = 0;  // of the circle stepped
  int firstSteps = 3;   // whole-degree steps before the step adapts
};

struct StripMove {
  enum Kind { kTop, kBottom, kFold, kRelief, kSplit, kSweep };
  Kind kind = kTop;
  Point3D point;
  bool curved = false;
  // The outline segment's flat length when it is not the 3D chord (a side
  // that carries a bend allowance); below 0: the chord.
  double segment = -1;
};

// The edge the strip starts on and its moves.
struct StripPath {
  Point3D bottom;
  Point3D top;
  std::vector<StripMove> moves;
  std::vector<StripSweep> sweeps;  // the kSweep moves' stretches, in order

  void Top(const Point3D& p, bool curved) { moves.push_back({StripMove::kTop, p, curved, -1}); }
  void Bottom(const Point3D& p, bool curved, double segment = -1) {
    moves.push_back({StripMove::kBottom, p, curved, segment});
  }
  // A fold line along the current edge (none at a piece's first or last
  // edge, where it would lie on the outline).
  void Fold() { moves.push_back({StripMove::kFold, {}, false, -1}); }
  // A relief corner at the current bottom point.
  void Relief() { moves.push_back({StripMove::kRelief, {}, false, -1}); }
  // The piece ends on the current edge; the next starts on it moved by the
  // separation gap.
  void Split() { moves.push_back({StripMove::kSplit, {}, false, -1}); }
  void Sweep(StripSweep sweep) {
    sweeps.push_back(std::move(sweep));
    moves.push_back({StripMove::kSweep, {}, true, -1});
  }
};

// One generator as laid: its flat ends and the 3D ends it stands for.
struct LaidGenerator {
  Point flatBottom;
  Point flatTop;
  Point3D bottom;
  Point3D top;
  int piece = 0;
};

// Lays the path out from the run's reference point: the first edge stands
// upright at it and the strip grows to the right. Returns the number of
// pieces made; `laid` (when given) receives every generator.
int LayStripPath(const TransformerRun& run, const StripPath& path, std::vector<LaidGenerator>* laid = nullptr);

}  // namespace korv
