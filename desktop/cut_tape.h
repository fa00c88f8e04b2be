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

// Whether an arc's kerf lies towards its centre: on the left of a
// counter-clockwise cut, on the right of a clockwise one.
inline bool KerfTowardsCentre(const CutArc& arc) { return arc.kerf == (arc.clockwise ? 3 : 1); }
inline bool KerfAwayFromCentre(const CutArc& arc) { return arc.kerf == (arc.clockwise ? 1 : 3); }

}  // namespace korv::desktop
