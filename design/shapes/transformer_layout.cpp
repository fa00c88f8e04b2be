#include "design/shapes/transformer_layout.h"

#include <cmath>

#include "common/model/active_set.h"
#include "common/model/tolerances.h"
#include "design/shapes/layout_helpers.h"

namespace korv {

namespace {

Point3D Minus(const Point3D& a, const Point3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Point3D& a, const Point3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Unit direction from a to b, +x when they coincide.
Point Direction(const Point& a, const Point& b) {
  double l = std::hypot(b.x - a.x, b.y - a.y);
  if (l == 0) return {1, 0};
  return {(b.x - a.x) / l, (b.y - a.y) / l};
}

double Gap(const Point& a, const Point& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The relief arc is centred on its corner and cuts away everything within
// its radius, so outline points in that disc (the short first chords of a
// curve walked from the corner) may go, as long as the edge that replaces
// them stays within the tolerance of every point it drops: the edge then
// reaches past the arc and the relief fits. Other corners are kept.
void ClearReliefDiscs(std::vector<Point>& outline, const std::vector<Point>& reliefs, double radius,
                      double tolerance) {
  auto isCorner = [&](const Point& p) {
    for (const Point& r : reliefs) {
      if (Gap(p, r) <= kCoincidenceTolerance) return true;
    }
    return false;
  };
  for (const Point& r : reliefs) {
    for (int side : {1, -1}) {
      std::vector<Point> dropped;
      while (outline.size() > 3) {
        std::size_t n = outline.size();
        std::size_t at = n;
        for (std::size_t i = 0; i < n; ++i) {
          if (Gap(outline[i], r) <= kCoincidenceTolerance) at = i;
        }
        if (at == n) break;
        std::size_t stride = side == 1 ? 1 : n - 1;
        std::size_t next = (at + stride) % n;
        std::size_t beyond = (next + stride) % n;
        if (isCorner(outline[next]) || Gap(outline[next], r) >= radius) break;
        dropped.push_back(outline[next]);
        bool close = true;
        for (const Point& d : dropped) close = close && DistanceToSegment(d, outline[at], outline[beyond]) <= tolerance;
        if (!close) break;
        outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(next));
      }
    }
  }
}

}  // namespace

Point UnfoldOnEdge(const Point3D& p, const Point3D& a3, const Point3D& b3, const Point& a2, const Point& b2,
                   bool left) {
  Point3D edge = Minus(b3, a3);
  double length = std::sqrt(Dot(edge, edge));
  Point3D rel = Minus(p, a3);
  double along = 0;
  if (length > 0) along = Dot(rel, edge) / length;
  double across = ClampedSqrt(Dot(rel, rel) - along * along);
  Point e = Direction(a2, b2);
  Point n{e.y, -e.x};
  if (left) n = {-n.x, -n.y};
  return {a2.x + along * e.x + across * n.x, a2.y + along * e.y + across * n.y};
}

Point TriangleApex(const Point& a, const Point& b, double la, double lb, bool left) {
  double base = std::hypot(b.x - a.x, b.y - a.y);
  double angle = AngleFromSides(lb, la, base);
  Point e = Direction(a, b);
  double turn = left ? angle : -angle;
  double c = std::cos(turn), s = std::sin(turn);
  return {a.x + la * (e.x * c - e.y * s), a.y + la * (e.x * s + e.y * c)};
}

FlatEdge ShiftedEdge(const FlatEdge& edge, double gap) {
  Point e = Direction(edge.bottom, edge.top);
  Point n{e.y * gap, -e.x * gap};
  return {{edge.bottom.x + n.x, edge.bottom.y + n.y}, {edge.top.x + n.x, edge.top.y + n.y}};
}

TransformerPiece::TransformerPiece(const FlatEdge& first) : edge_(first) {
  top_.push_back(first.top);
  bottom_.push_back(first.bottom);
}

void TransformerPiece::AddTop(const Point& p) {
  top_.push_back(p);
  edge_.top = p;
}

void TransformerPiece::AddBottom(const Point& p) {
  bottom_.push_back(p);
  edge_.bottom = p;
}

void TransformerPiece::FoldAtEdge() { folds_.push_back(edge_); }
void TransformerPiece::Fold(const Point& a, const Point& b) { folds_.push_back({a, b}); }
void TransformerPiece::ReliefAt(const Point& p) { reliefs_.push_back(p); }
void TransformerPiece::ReliefAtEdge() {
  reliefs_.push_back(edge_.top);
  reliefs_.push_back(edge_.bottom);
}

std::vector<Point> TransformerPiece::Outline() const {
  std::vector<Point> out;
  out.reserve(top_.size() + bottom_.size());
  out.push_back(bottom_.front());
  out.insert(out.end(), top_.begin(), top_.end());
  for (auto it = bottom_.rbegin(); it != bottom_.rend(); ++it) {
    if (it + 1 == bottom_.rend()) break;  // the first bottom point leads the outline
    out.push_back(*it);
  }
  return out;
}

void TransformerPiece::Offset(double dx, double dy) {
  auto move = [dx, dy](Point& p) {
    p.x += dx;
    p.y += dy;
  };
  for (Point& p : top_) move(p);
  for (Point& p : bottom_) move(p);
  for (FlatEdge& f : folds_) {
    move(f.bottom);
    move(f.top);
  }
  for (Point& p : reliefs_) move(p);
  move(edge_.bottom);
  move(edge_.top);
}

Element* EmitTransformerPiece(const TransformerRun& run, const TransformerPiece& piece) {
  DevelopmentProfileBuilder builder = CreateProfileBuilder(*run.design, run.x, run.y, run.relief);
  std::vector<Point> outline = piece.Outline();
  if (run.relief > 0) ClearReliefDiscs(outline, piece.Reliefs(), run.relief, run.accuracy);
  StartBuilderProfile(builder);
  // Every edge is added, the closing one too: closing a profile joins its
  // end elements where they meet, which is only right for a closed chain.
  for (std::size_t i = 0; i < outline.size(); ++i) {
    AddBuilderLine(builder, outline[i], outline[(i + 1) % outline.size()]);
  }
  for (const Point& p : piece.Reliefs()) RecordBuilderCornerAt(builder, p);
  Element* profile = CompleteBuilderPiece(builder, run.dc);
  if (run.refusedReliefs != nullptr) *run.refusedReliefs += builder.refusedCorners;
  for (const FlatEdge& f : piece.Folds()) {
    Element* line = AddBuilderFreeLine(builder, f.bottom.x, f.bottom.y, f.top.x, f.top.y);
    if (line != nullptr && run.dc != nullptr) run.dc->DrawElement(*run.design, *line, kPenByState);
  }
  return profile;
}

}  // namespace korv
