#include "design/shapes/transformer_strip.h"

#include <memory>

#include "design/shapes/circle_stations.h"
#include "design/shapes/point_list.h"

namespace korv {

namespace {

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

  // The flat ends a station would give, laid from the current edge: the
  // new top point first, then the new bottom point from it.
  struct Laid {
    Point3D top3, bottom3;
    Point top, bottom;
  };
  Laid LayStation(const StripSweep& sweep, double angle) const {
    Laid s{top3_, bottom3_, topFlat_, bottomFlat_};
    if (sweep.top) {
      s.top3 = sweep.top(angle);
      s.top = TriangleApex(bottomFlat_, topFlat_, Distance3D(s.top3, bottom3_), Distance3D(s.top3, top3_));
    }
    if (sweep.bottom) {
      s.bottom3 = sweep.bottom(angle);
      s.bottom = TriangleApex(bottomFlat_, s.top, Distance3D(s.bottom3, bottom3_), Distance3D(s.bottom3, s.top3));
    }
    return s;
  }

  // A stretch walked with adaptive stations; the curves' edges go to the
  // outline as the walk draws them.
  void Sweep(const StripSweep& sweep) {
    TakePendingFold();
    Flush();
    std::vector<Point> start;
    if (sweep.top) start.push_back(topFlat_);
    if (sweep.bottom) start.push_back(bottomFlat_);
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
