#pragma once
// A cutting tape read back by the tape viewer's own reader, as the pages'
// tests hold it against the parts: the arcs it cuts, gathered into the
// circles they lie on, with the kerf side of each.
#include <string>
#include <vector>

#include "tapetools/tape/tape_loader.h"

namespace korv::desktop {

struct CutArc {
  CPoint centre;
  double radius = 0;
  double sweep = 0;  // degrees
  bool clockwise = false;
  int kerf = 0;      // 1 left, 2 off, 3 right, 0 none given
};

// The arcs the tape cuts (solid, the tool on), their sweep from their
// points (a whole circle when they start where they end); *dialect is the
// dialect the reader took the tape for.
std::vector<CutArc> CutArcs(const std::string& tape, std::string* dialect);

// Arcs of one circle: the same centre and radius.
struct Circle {
  CPoint centre;
  double radius = 0;
  double sweep = 0;
  std::vector<CutArc> arcs;
};

// The circles of radius `radius` the arcs lie on, left to right (then
// bottom to top).
std::vector<Circle> Circles(const std::vector<CutArc>& arcs, double radius);

// A closed loop the tape cuts: the cut moves of one pierce, from where its
// lead-in meets the profile round to that point again. Its area is signed,
// positive counter-clockwise; its kerf sides are those of its moves.
struct CutLoop {
  double area = 0;
  CPoint low, high;  // the box round it
  std::vector<int> kerfs;
  bool Inside(const CutLoop& outer) const {
    return low.X >= outer.low.X && low.Y >= outer.low.Y && high.X <= outer.high.X && high.Y <= outer.high.Y;
  }
};

// The closed loops of the tape in the order it cuts them; a run of cut
// moves that closes no loop is left out.
std::vector<CutLoop> CutLoops(const std::string& tape, std::string* dialect);

// Whether an arc's kerf lies towards its centre: on the left of a
// counter-clockwise cut, on the right of a clockwise one.
inline bool KerfTowardsCentre(const CutArc& arc) { return arc.kerf == (arc.clockwise ? 3 : 1); }
inline bool KerfAwayFromCentre(const CutArc& arc) { return arc.kerf == (arc.clockwise ? 1 : 3); }

}  // namespace korv::desktop
