#include "design/shapes/transformer_strip.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "design/shapes/circle_stations.h"
#include "design/shapes/point_list.h"

namespace korv {

namespace {

// Sub-steps (degrees) in which a cone's unrolled angle is summed.
constexpr double kUnrollStep = 0.1;

class StripLayer {
 public:
  StripLayer(const TransformerRun& run, const StripPath& path, std::vector<LaidGenerator>* laid)
      : run_(run), path_(path), laid_(laid), bottom3_(path.bottom), top3_(path.top) {
    bottomFlat_ = {0, 0};
    topFlat_ = {0, Distance3D(path.bottom, path.top)};
    topList_.SetTolerance(run.accuracy);
    bottomList_.SetTolerance(run.accuracy);
    piece_ = std::make_unique<TransformerPiece>(FlatEdge{bottomFlat_, topFlat_});
    Record();
  }

  void Apply(const StripMove& move) {
    switch (move.kind) {
      case StripMove::kTop:
      case StripMove::kBottom:
        Advance(move);
        break;
      case StripMove::kFold:
        foldPending_ = true;
        break;
      case StripMove::kRelief:
        Flush();
        piece_->ReliefAt(bottomFlat_);
        break;
      case StripMove::kSplit:
        Split();
        break;
      case StripMove::kSweep:
        if (sweeps_ < path_.sweeps.size()) Sweep(path_.sweeps[sweeps_++]);
        break;
    }
  }

  int Finish() {
    Flush();
    EmitTransformerPiece(run_, *piece_);
    return pieces_ + 1;
  }

 private:
  void Advance(const StripMove& move) {
    TakePendingFold();
    bool top = move.kind == StripMove::kTop;
    // The new point's sides from the current bottom and top ends.
    double fromBottom = Distance3D(move.point, bottom3_);
    double fromTop = Distance3D(move.point, top3_);
    if (move.segment >= 0) (top ? fromTop : fromBottom) = move.segment;
    Point p = TriangleApex(bottomFlat_, topFlat_, fromBottom, fromTop);
    PointList& list = top ? topList_ : bottomList_;
    Point& current = top ? topFlat_ : bottomFlat_;
    if (move.curved) {
      list.AddPoint(current.x, current.y);
      list.AddPoint(p.x, p.y);
    } else {
      FlushList(list, top);
      if (top) {
        piece_->AddTop(p);
      } else {
        piece_->AddBottom(p);
      }
    }
    current = p;
    (top ? top3_ : bottom3_) = move.point;
    Record();
  }

  // The current edge as a fold line when one is due before the next move.
  void TakePendingFold() {
    if (foldPending_ && !atFirstEdge_) {
      Flush();
      piece_->Fold(bottomFlat_, topFlat_);
    }
    foldPending_ = false;
    atFirstEdge_ = false;
  }

  // The flat ends a station would give, laid from the current edge (the
  // station at `sweepAngle_`): the generator turns about the flat apex
  // through the angle the cone unrolls between the two stations.
  struct Laid {
    Point3D top3, bottom3;
    Point top, bottom;
  };
  Laid LayStation(const StripSweep& sweep, double angle) const {
    Laid s{top3_, bottom3_, topFlat_, bottomFlat_};
    if (sweep.top) s.top3 = sweep.top(angle);
    if (sweep.bottom) s.bottom3 = sweep.bottom(angle);
    bool both = sweep.top && sweep.bottom;
    // The apex in 3D and flat, and the moving end the generator runs to.
    Point3D apex3 = both ? sweep.apex : sweep.top ? bottom3_ : top3_;
    const std::function<Point3D(double)>& end = sweep.top ? sweep.top : sweep.bottom;
    Point from = sweep.top ? topFlat_ : bottomFlat_;
    Point apex = sweep.top ? bottomFlat_ : topFlat_;
    if (both) {
      double toApex = Distance3D(top3_, apex3);
      double edge = std::hypot(bottomFlat_.x - topFlat_.x, bottomFlat_.y - topFlat_.y);
      if (edge > 0) {
        apex = {topFlat_.x + (bottomFlat_.x - topFlat_.x) * toApex / edge,
                topFlat_.y + (bottomFlat_.y - topFlat_.y) * toApex / edge};
      }
    }
    double reach = std::hypot(from.x - apex.x, from.y - apex.y);
    // A flat apex this close to the moving end leaves no cone to unroll.
    if (!(reach > kRoundingTolerance)) {
      // No cone to unroll: the triangles are laid from their 3D sides.
      if (sweep.top) {
        s.top = TriangleApex(bottomFlat_, topFlat_, Distance3D(s.top3, bottom3_), Distance3D(s.top3, top3_));
      }
      if (sweep.bottom) {
        s.bottom = TriangleApex(bottomFlat_, s.top, Distance3D(s.bottom3, bottom3_), Distance3D(s.bottom3, s.top3));
      }
      return s;
    }
    double turn = UnrolledAngle(end, apex3, sweepAngle_, angle);
    // The strip grows to the right of the edge from bottom to top: about
    // an apex below that is clockwise, about one above counter-clockwise.
    if (sweep.top) turn = -turn;
    double ux = (from.x - apex.x) / reach, uy = (from.y - apex.y) / reach;
    double c = std::cos(turn), sn = std::sin(turn);
    Point u{ux * c - uy * sn, ux * sn + uy * c};
    if (sweep.top) {
      double l = Distance3D(s.top3, apex3);
      s.top = {apex.x + u.x * l, apex.y + u.y * l};
    }
    if (sweep.bottom) {
      double l = Distance3D(s.bottom3, apex3);
      s.bottom = {apex.x + u.x * l, apex.y + u.y * l};
    }
    return s;
  }

  // The angle (radians) the cone from `apex` over the curve `end` unrolls
  // between two station angles: the sum of the angles between generators
  // a small step apart.
  static double UnrolledAngle(const std::function<Point3D(double)>& end, const Point3D& apex, double from,
                             double to) {
    int parts = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / kUnrollStep)));
    double total = 0;
    Point3D a = end(from);
    for (int i = 1; i <= parts; ++i) {
      Point3D b = end(i == parts ? to : from + (to - from) * i / parts);
      double ax = a.x - apex.x, ay = a.y - apex.y, az = a.z - apex.z;
      double bx = b.x - apex.x, by = b.y - apex.y, bz = b.z - apex.z;
      double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
      total += std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ax * bx + ay * by + az * bz);
      a = b;
    }
    return total;
  }

  // A stretch walked with adaptive stations; the curves' edges go to the
  // outline as the walk draws them.
  void Sweep(const StripSweep& sweep) {
    TakePendingFold();
    Flush();
    std::vector<Point> start;
    if (sweep.top) start.push_back(topFlat_);
    if (sweep.bottom) start.push_back(bottomFlat_);
    sweepAngle_ = sweep.from;
    CircleWalk walk;
    walk.from = sweep.from;
    walk.to = sweep.to;
    walk.diameter = sweep.diameter;
    walk.accuracy = run_.accuracy;
    walk.firstSteps = sweep.firstSteps;
    auto develop = [&](double angle) {
      Laid s = LayStation(sweep, angle);
      std::vector<Point> points;
      if (sweep.top) points.push_back(s.top);
      if (sweep.bottom) points.push_back(s.bottom);
      return points;
    };
    auto accept = [&](double angle) {
      Laid s = LayStation(sweep, angle);
      sweepAngle_ = angle;
      if (sweep.top) {
        topFlat_ = s.top;
        top3_ = s.top3;
        Record();
      }
      if (sweep.bottom) {
        bottomFlat_ = s.bottom;
        bottom3_ = s.bottom3;
        Record();
      }
    };
    auto emit = [&](std::size_t curve, const Point& p) {
      if (curve == 0 && sweep.top) {
        piece_->AddTop(p);
      } else {
        piece_->AddBottom(p);
      }
    };
    WalkCircleStations(walk, start, develop, accept, emit);
  }

  void FlushList(PointList& list, bool top) {
    Point first{}, last{};
    while (list.TakeSegment(first, last) != 0) {
      if (top) {
        piece_->AddTop(last);
      } else {
        piece_->AddBottom(last);
      }
    }
    list.RemoveAll();
  }

  void Flush() {
    FlushList(topList_, true);
    FlushList(bottomList_, false);
  }

  void Split() {
    Flush();
    EmitTransformerPiece(run_, *piece_);
    ++pieces_;
    FlatEdge next = ShiftedEdge({bottomFlat_, topFlat_}, run_.gap);
    bottomFlat_ = next.bottom;
    topFlat_ = next.top;
    piece_ = std::make_unique<TransformerPiece>(next);
    foldPending_ = false;
    atFirstEdge_ = true;
    Record();
  }

  void Record() {
    if (laid_ != nullptr) laid_->push_back({bottomFlat_, topFlat_, bottom3_, top3_, pieces_});
  }

  const TransformerRun& run_;
  const StripPath& path_;
  std::size_t sweeps_ = 0;
  double sweepAngle_ = 0;  // the station the current edge stands on
  std::vector<LaidGenerator>* laid_;
  Point3D bottom3_;
  Point3D top3_;
  Point bottomFlat_{};
  Point topFlat_{};
  PointList topList_;
  PointList bottomList_;
  std::unique_ptr<TransformerPiece> piece_;
  bool foldPending_ = false;
  bool atFirstEdge_ = true;
  int pieces_ = 0;
};

}  // namespace

int LayStripPath(const TransformerRun& run, const StripPath& path, std::vector<LaidGenerator>* laid) {
  StripLayer layer(run, path, laid);
  for (const StripMove& move : path.moves) layer.Apply(move);
  return layer.Finish();
}

}  // namespace korv
