#include "design/shapes/transformer_strip.h"

#include <memory>

#include "design/shapes/point_list.h"

namespace korv {

namespace {

class StripLayer {
 public:
  StripLayer(const TransformerRun& run, const StripPath& path, std::vector<LaidGenerator>* laid)
      : run_(run), laid_(laid), bottom3_(path.bottom), top3_(path.top) {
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
    }
  }

  int Finish() {
    Flush();
    EmitTransformerPiece(run_, *piece_);
    return pieces_ + 1;
  }

 private:
  void Advance(const StripMove& move) {
    if (foldPending_ && !atFirstEdge_) {
      Flush();
      piece_->Fold(bottomFlat_, topFlat_);
    }
    foldPending_ = false;
    atFirstEdge_ = false;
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
