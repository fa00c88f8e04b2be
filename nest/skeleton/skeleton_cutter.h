#pragma once
// Skeleton cutting: the straight cuts that divide what is left of a plate
// once its parts are cut out. Two sets of axis-parallel lines cross the
// plate, each end the external clearance short of the plate's edge; a line
// is interrupted wherever it would come closer than the internal clearance
// to a part, and pieces shorter than the minimum length are left uncut.
// The pieces are delivered one at a time in cutting order: every line of
// the set across X, then every line of the set across Y, each set in a
// zig-zag that starts where the previous cut ended.
//
// The cutter only reads the nest; the shared component geometry is turned
// to each instance's angle while it is measured, as everywhere else.
#include <memory>
#include <vector>

#include "common/model/design_database.h"

namespace korv {

// A point on a cut line: its own start or end (type 0), or where it enters
// or leaves the grown outline of a part. A crossing whose type equals its
// line's direction class is the line entering a part; the reverse class
// is the line leaving it.
struct SkeletonCrossing {
  Point position;
  int type = 0;
  bool retain = false;
};

// Direction classes of a cut line.
inline constexpr int kSkeletonUp = 1;     // constant x, y growing
inline constexpr int kSkeletonDown = 2;   // constant x, y falling
inline constexpr int kSkeletonRight = 3;  // constant y, x growing
inline constexpr int kSkeletonLeft = 4;   // constant y, x falling

struct SkeletonCutLine {
  Point start;
  Point end;
  int direction = 0;
  bool overlap = false;  // the line touches the part being trimmed
  std::vector<SkeletonCrossing> crossings;  // sorted along the direction
  std::size_t current = 0;                  // delivery position
};

class SkeletonCutter {
 public:
  // Builds the lines of `parameters` on the plate of their nest (the nest
  // link, else the document's open nest), trims them against the placed
  // parts, selects the pieces and starts the delivery.
  SkeletonCutter(DesignDatabase& document, const SkeletonParameters& parameters);
  // The same for parameters that name their nest.
  explicit SkeletonCutter(const SkeletonParameters& parameters);

  // The delivery starts again at the first piece.
  void ResetSkeletonCuts();
  // 1 with the next piece to cut, 0 when none is left.
  int NextSkeletonCut(Point& start, Point& end);

  const std::vector<SkeletonCutLine>& Lines() const { return lines_; }

  // Adds a crossing to a line: a point within 0.0005 (in x and y) of one
  // already there is not added, and cancels that one when their types
  // differ. Otherwise it goes before the first point strictly beyond it.
  static void InsertCrossing(SkeletonCutLine& line, const Point& point, int type);
  // Marks the points that bound the pieces to cut.
  static void SelectCutPieces(SkeletonCutLine& line);

 private:
  void Build(Element* header);
  void GenerateSkeletonLines(double plateX, double plateY);
  void AddLine(const Point& from, const Point& to);
  void TrimSkeletonLines(Element* header);

  SkeletonParameters parameters_;
  std::vector<SkeletonCutLine> lines_;
  std::size_t currentLine_ = 0;
};

// A skeleton cutter for the open nest when skeleton cutting is enabled in
// the system settings and the nest has parameters; none otherwise. The
// post-processing run and the analysis make theirs here.
std::unique_ptr<SkeletonCutter> MakeNestSkeletonCutter(DesignDatabase& document);

// Every piece of the open nest's skeleton in cutting order (empty when
// MakeNestSkeletonCutter makes none).
struct SkeletonPiece {
  Point start;
  Point end;
};
std::vector<SkeletonPiece> NestSkeletonPieces(DesignDatabase& document);

}  // namespace korv
