#pragma once
// The outlines that the clearance check, slide to contact and offset parts
// measure with: a placed part's profile, its leads and a move taken out of
// the element model into plain segments and arcs at their place on the
// plate, with the crossing tests between them.
#include <vector>

#include "common/model/element.h"
#include "common/model/empty_box.h"
#include "common/model/tolerances.h"

namespace korv {

// One piece of an outline: a segment from a to b, or an arc about c of
// radius r running anticlockwise from a to b (the whole circle when `full`).
struct OutlinePiece {
  bool arc = false;
  bool full = false;
  Point a{};
  Point b{};
  Point c{};
  double r = 0.0;
};

using Outline = std::vector<OutlinePiece>;

struct OutlineBox {
  Point low = kEmptyBoxLowerLeft;
  Point high = kEmptyBoxUpperRight;
  void Widen(const Point& p);
  void Grow(double by);
  // Inside `outer` (edges may touch).
  bool Inside(const OutlineBox& outer) const;
  // The two boxes overlap by more than `by` in both directions.
  bool Overlaps(const OutlineBox& other, double by) const;
};

// The pieces of a profile's elements, moved by `at`. Points (and elements
// on no line or circle) are left out; with `dropDegenerate`, so are arcs of
// no radius and, in a profile of several elements, arcs whose ends meet.
void AppendProfileOutline(const Element* profile, const Point& at, Outline& out, bool dropDegenerate = false);

// The major profile of a component (its first component element's
// profile), or none.
const Element* MajorProfileOf(const Element* component);

// The placed instance's lead-in and lead-out as pieces (leads of no type
// and "None" give nothing), for an instance at `at` (its own leads when it
// has its own lead-in, else its component's).
void AppendLeadOutline(const Element* instance, const Point& at, Outline& out);
// The same for one pair of lead records (a component element's).
void AppendLeadRecordsOutline(const LeadInRecord& in, const LeadOutRecord& leadOut, const Point& at, Outline& out);

// The points that reach furthest out from the profile: the lead-in's
// pierce point and the lead-out's end, at `at`.
void WidenByLeadPoints(const Element* instance, const Point& at, OutlineBox& box);

// Whether an anticlockwise arc piece holds the point (on its circle).
bool ArcHolds(const OutlinePiece& arc, const Point& p, double tolerance);

// Two pieces cross: two segments at a point inside both; a segment and an
// arc, or two arcs, when their lines/circles meet in two distinct points
// and one of them lies on both pieces. A touch in one point never counts.
bool PiecesCross(const OutlinePiece& p, const OutlinePiece& q);

// Whether the point lies inside the closed outline, whose pieces may come
// in any order and direction: even-odd over the outline's chords (each
// arc's from end to end) and the segments between each arc and its chord.
// A point on the outline may come out either way.
bool OutlineHolds(const Outline& closed, const Point& p);

// How far the point lies from the piece.
double DistanceToPiece(const OutlinePiece& piece, const Point& p);
// The point half way along the piece.
Point MiddleOf(const OutlinePiece& piece);

// A move's segment crosses the piece more than the tolerance from both of
// the move's own ends (a zero-length move never crosses).
bool MoveCrossesPiece(const Point& start, const Point& end, const OutlinePiece& q);

}  // namespace korv
