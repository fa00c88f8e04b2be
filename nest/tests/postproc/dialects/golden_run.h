// A small fixed nest driven through the post-processor's output operations
// in the order a post-processing run takes them, with the cutting path the
// nest's geometry gives (plate coordinates) kept beside it:
//   a start marker at (20, 20), which is the tape's origin;
//   a part at (100, 100): a hole of radius 20 about (150, 150) entered by a
//   quarter-arc lead from (160, 140), then the 100 mm square entered by a
//   line lead from (90, 150), kerf right;
//   a feed move up to (100, 260); a stop marker at (400, 100);
//   the text "!AB" of height 12 at (400, 300), marked by the control;
//   a group at (600, 100) cut along its own path: a line, a half circle
//   over the top, a rapid up 50 and a line back, kerf right;
//   the move home.
// With ArcSplitting set, the hole's circle goes out as two half circles.
#pragma once

#include <vector>

#include "common/model/point.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/tests/postproc/dialects/tape_oracle.h"

namespace korv::testing {

// One move of the cutting path.
struct PathMove {
  bool arc = false;
  Point end;
  Point centre;
  int direction = 0;  // arcs: +1 counter-clockwise, -1 clockwise
  bool cut = false;
  int kerf = 0;  // cut moves: 1 left, -1 right, 0 none
};

struct GoldenOptions {
  bool text = true;
  // The part is cut twice, the second instance at (300, 100) closing the loop.
  bool looping = false;
  // Instead of the fixed nest: this many parts in a grid, each a hole and
  // a square at a position that is no whole number of hundredths.
  int gridParts = 0;
};

class GoldenRun {
 public:
  explicit GoldenRun(NestPostProcessor& pp) : pp_(pp) {}

  // The tape from its header to its end code, through EndProgram.
  void Run(const GoldenOptions& options);

  // The nest the run cuts, as the tape oracle holds its tape against it.
  static NestCuts Nest(const GoldenOptions& options, double plateLength, double clampIncrement);

  // Where the tool starts.
  static constexpr Point kOrigin{20, 20};
  const std::vector<PathMove>& Path() const { return path_; }

 private:
  void Pass(const GoldenOptions& options);
  void CutPart(const Point& at, bool first);
  void CutGroup(const Point& at);
  void MarkText();
  void EndOperation();
  void BeginCut(int kerf);
  void MoveTo(double x, double y);
  void MoveBy(double dx, double dy);
  void ArcMoveTo(double x, double y, double cx, double cy, int direction);
  void ArcMoveBy(double dx, double dy, double cdx, double cdy, int direction);
  void Hold(int on);
  void Record(bool arc, const Point& end, const Point& centre, int direction);

  NestPostProcessor& pp_;
  std::vector<PathMove> path_;
  Point at_;
  Point offset_{0, 0};
  bool cutting_ = false;
  int kerf_ = 0;
};

}  // namespace korv::testing
