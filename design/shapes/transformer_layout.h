// What the transformer variants share: laying planar faces and triangles
// flat on a shared edge, a piece's outline kept as its top and bottom
// chains, and finishing a piece into one closed profile with its fold
// lines and relief corners.
#pragma once

#include <vector>

#include "common/model/design_database.h"
#include "design/shapes/frame3d.h"
#include "design/shapes/profile_builder.h"

namespace korv {

// An edge of the flat pattern across the strip: its bottom-outline end and
// its top-outline end.
struct FlatEdge {
  Point bottom;
  Point top;
};

// The point p of a planar face laid flat, the face's edge a3-b3 lying at
// a2-b2: p goes to the right of the direction a2 -> b2 (to its left with
// `left`), at its true distances from both ends.
Point UnfoldOnEdge(const Point3D& p, const Point3D& a3, const Point3D& b3, const Point& a2, const Point& b2,
                   bool left = false);

// The apex of a triangle over the flat edge a-b whose sides from a and b
// are la and lb, to the right of a -> b (left with `left`). Sides that
// cannot close lay the triangle flat.
Point TriangleApex(const Point& a, const Point& b, double la, double lb, bool left = false);

// The edge moved by `gap` at right angles, away from the piece it closed.
FlatEdge ShiftedEdge(const FlatEdge& edge, double gap);

// One piece: its first edge, the top and bottom chains grown from it, the
// fold lines inside it and the corners to relieve.
class TransformerPiece {
 public:
  explicit TransformerPiece(const FlatEdge& first);
  void AddTop(const Point& p);
  void AddBottom(const Point& p);
  const FlatEdge& Edge() const { return edge_; }
  // The current edge (newest top and bottom points) as a fold line.
  void FoldAtEdge();
  void Fold(const Point& a, const Point& b);
  void ReliefAt(const Point& p);
  void ReliefAtEdge();
  // The closed outline: first edge, top chain, bottom chain backwards.
  std::vector<Point> Outline() const;
  const std::vector<FlatEdge>& Folds() const { return folds_; }
  const std::vector<Point>& Reliefs() const { return reliefs_; }
  void Offset(double dx, double dy);

 private:
  FlatEdge edge_;
  std::vector<Point> top_;
  std::vector<Point> bottom_;
  std::vector<FlatEdge> folds_;
  std::vector<Point> reliefs_;
};

// The design, drawing and layout settings of one transformer development.
struct TransformerRun {
  DrawSink* dc = nullptr;
  DesignDatabase* design = nullptr;
  double x = 0;
  double y = 0;
  double gap = 10;
  double accuracy = 0.1;
  double relief = 0;
  // Counts the relief corners that did not fit, when given.
  int* refusedReliefs = nullptr;
};

// The piece as one closed profile (its relief corners rounded), drawn and
// selected; its fold lines as lines. Returns the profile.
Element* EmitTransformerPiece(const TransformerRun& run, const TransformerPiece& piece);

}  // namespace korv
