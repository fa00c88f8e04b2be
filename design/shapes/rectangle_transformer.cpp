#include "design/shapes/rectangle_transformer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace korv {

namespace {

// A planar face: bottom side b0-b1, top side t0-t1, corner edges b0-t0 and
// b1-t1.
struct Quad {
  Point3D b0, t0, t1, b1;
};

Point3D Mid(const Point3D& a, const Point3D& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

Quad FirstHalf(const Quad& q) { return {q.b0, q.t0, Mid(q.t0, q.t1), Mid(q.b0, q.b1)}; }
Quad SecondHalf(const Quad& q) { return {Mid(q.b0, q.b1), Mid(q.t0, q.t1), q.t1, q.b1}; }

// The four faces in the order the seam visits them: the seam face first.
std::array<Quad, 4> FacesFromSeam(const RectangleTransformerDevelopment& d) {
  double X = d.bottomX, Y = d.bottomY, H = d.height;
  double dY = d.bottomY / 2 + d.offsetY - d.topY / 2;
  double dX = d.bottomX / 2 - d.offsetX - d.topX / 2;
  Point3D c1{0, 0, 0}, c2{X, 0, 0}, c3{X, Y, 0}, c4{0, Y, 0};
  Point3D t1{dX, dY, H}, t2{dX + d.topX, dY, H}, t3{dX + d.topX, dY + d.topY, H}, t4{dX, dY + d.topY, H};
  // Left (seam 0), back (90), right (180), front (270).
  std::array<Quad, 4> byAngle{Quad{c1, t1, t4, c4}, Quad{c4, t4, t3, c3}, Quad{c3, t3, t2, c2}, Quad{c2, t2, t1, c1}};
  int seam = ((d.seamAngle % 360) + 360) % 360;
  int first = (seam / 90) % 4;
  std::array<Quad, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = byAngle[(first + i) % 4];
  return out;
}

// A face laid with its bottom side along +x from the origin, its top above.
TransformerPiece DevelopTrapezoidFace(const Quad& q) {
  Point p0{0, 0};
  double b = std::sqrt((q.b1.x - q.b0.x) * (q.b1.x - q.b0.x) + (q.b1.y - q.b0.y) * (q.b1.y - q.b0.y) +
                       (q.b1.z - q.b0.z) * (q.b1.z - q.b0.z));
  Point p3{b, 0};
  TransformerPiece piece({p0, UnfoldOnEdge(q.t0, q.b0, q.b1, p0, p3, true)});
  piece.AddTop(UnfoldOnEdge(q.t1, q.b0, q.b1, p0, p3, true));
  piece.AddBottom(p3);
  return piece;
}

// The next face laid on the piece's current edge, to its right.
void LayOnEdge(TransformerPiece& piece, const Quad& q) {
  FlatEdge e = piece.Edge();
  Point top = UnfoldOnEdge(q.t1, q.b0, q.t0, e.bottom, e.top);
  Point bottom = UnfoldOnEdge(q.b1, q.b0, q.t0, e.bottom, e.top);
  piece.AddTop(top);
  piece.AddBottom(bottom);
}

TransformerPiece StartOnEdge(const FlatEdge& edge, const Quad& q) {
  TransformerPiece piece(edge);
  LayOnEdge(piece, q);
  return piece;
}

// One face, or one pair of half faces, as a closed profile.
void DrawFacePiece(const TransformerRun& run, const TransformerPiece& piece) { EmitTransformerPiece(run, piece); }

double RightmostX(const TransformerPiece& piece) {
  double x = -1e300;
  for (const Point& p : piece.Outline()) x = std::max(x, p.x);
  return x;
}

double LeftmostX(const TransformerPiece& piece) {
  double x = 1e300;
  for (const Point& p : piece.Outline()) x = std::min(x, p.x);
  return x;
}

double TopmostY(const TransformerPiece& piece) {
  double y = -1e300;
  for (const Point& p : piece.Outline()) y = std::max(y, p.y);
  return y;
}

void DevelopSeparateFaces(const RectangleTransformerDevelopment& d, const std::array<Quad, 4>& faces) {
  const double gap = d.run.gap;
  if (d.sideCut) {
    // Four pieces in a row, each centred on a corner: the second half of a
    // face and the first half of the next, folded along their corner edge.
    double x = 0;
    for (int k = 0; k < 4; ++k) {
      TransformerPiece piece = DevelopTrapezoidFace(SecondHalf(faces[k]));
      piece.FoldAtEdge();
      piece.ReliefAtEdge();
      LayOnEdge(piece, FirstHalf(faces[(k + 1) % 4]));
      // An overhanging top must not reach back over the piece's origin.
      double shift = std::fabs(std::min(0.0, LeftmostX(piece)));
      piece.Offset(x + shift, 0);
      DrawFacePiece(d.run, piece);
      x = RightmostX(piece) + gap;
    }
    return;
  }
  // Two rows of two faces.
  std::array<TransformerPiece, 4> laid{DevelopTrapezoidFace(faces[0]), DevelopTrapezoidFace(faces[1]),
                                       DevelopTrapezoidFace(faces[2]), DevelopTrapezoidFace(faces[3])};
  std::array<double, 4> heights{};
  for (int i = 0; i < 4; ++i) heights[i] = TopmostY(laid[i]);
  double secondX = RightmostX(laid[0]) + gap + std::fabs(std::min(0.0, LeftmostX(laid[1])));
  laid[1].Offset(secondX, 0);
  laid[2].Offset(0, heights[0] + gap);
  double fourthX = std::max(secondX, RightmostX(laid[2]) + gap) + std::fabs(std::min(0.0, LeftmostX(laid[3])));
  laid[3].Offset(fourthX, heights[1] + gap);
  for (const TransformerPiece& piece : laid) DrawFacePiece(d.run, piece);
}

void DevelopRectangleStrip(const RectangleTransformerDevelopment& d, const std::array<Quad, 4>& faces) {
  // The strips' faces; a strip ends where a piece ends.
  std::vector<std::vector<Quad>> strips;
  bool two = d.layoutMode == kLayoutTwoStrips;
  if (!d.sideCut) {
    if (two) {
      strips = {{faces[0], faces[1]}, {faces[2], faces[3]}};
    } else {
      strips = {{faces[0], faces[1], faces[2], faces[3]}};
    }
  } else if (two) {
    strips = {{SecondHalf(faces[0]), faces[1], FirstHalf(faces[2])},
              {SecondHalf(faces[2]), faces[3], FirstHalf(faces[0])}};
  } else {
    strips = {{SecondHalf(faces[0]), faces[1], faces[2], faces[3], FirstHalf(faces[0])}};
  }
  FlatEdge previousEnd{};
  for (std::size_t s = 0; s < strips.size(); ++s) {
    const std::vector<Quad>& quads = strips[s];
    TransformerPiece piece =
        s == 0 ? DevelopTrapezoidFace(quads[0]) : StartOnEdge(ShiftedEdge(previousEnd, d.run.gap), quads[0]);
    for (std::size_t i = 1; i <= quads.size(); ++i) {
      bool last = i == quads.size();
      if (!last) piece.FoldAtEdge();
      if (d.sideCut && (!last || !two)) piece.ReliefAtEdge();
      if (!last) LayOnEdge(piece, quads[i]);
    }
    previousEnd = piece.Edge();
    EmitTransformerPiece(d.run, piece);
  }
}

}  // namespace

int LayoutModeForPieces(int pieces) {
  switch (pieces) {
    case 1:
      return kLayoutOneStrip;
    case 2:
      return kLayoutTwoStrips;
    case 4:
      return kLayoutSeparateFaces;
    default:
      return kLayoutOneStrip;
  }
}

void SetTransformerLayoutMode(RectangleTransformerDevelopment& development, int mode) {
  development.layoutMode = std::min(mode, 4);
}

RectangleTransformerDevelopment MakeRectangleTransformer(const TransformerParameters& work, const TransformerRun& run) {
  RectangleTransformerDevelopment d;
  d.run = run;
  d.seamAngle = work.seamAngle;
  SetTransformerLayoutMode(d, LayoutModeForPieces(work.pieces));
  d.topX = work.topX;
  d.topY = work.topY;
  d.bottomX = work.bottomX;
  d.bottomY = work.bottomY;
  d.offsetX = work.offsetX;
  d.offsetY = work.offsetY;
  d.height = work.height;
  d.sideCut = work.sideCut != 0;
  return d;
}

int DevelopRectangleFaces(const RectangleTransformerDevelopment& d) {
  std::array<Quad, 4> faces = FacesFromSeam(d);
  if (d.layoutMode == kLayoutSeparateFaces) {
    DevelopSeparateFaces(d, faces);
  } else {
    DevelopRectangleStrip(d, faces);
  }
  return 1;
}

}  // namespace korv
