#include "design/exchange/dxf_heights.h"

#include <algorithm>
#include <cmath>

namespace korv {

void DxfHeights::Add(const Point& at, double height) {
  if (!any_) {
    any_ = true;
    first_ = at;
    firstHeight_ = height;
    lowest_ = highest_ = height;
  } else {
    Segment(last_, lastHeight_, at, height);
    differ_ = differ_ || DxfHeightsDiffer(height, firstHeight_);
    lowest_ = std::min(lowest_, height);
    highest_ = std::max(highest_, height);
  }
  last_ = at;
  lastHeight_ = height;
}

void DxfHeights::Close() {
  if (any_) Segment(last_, lastHeight_, first_, firstHeight_);
}

void DxfHeights::Segment(const Point& from, double fromHeight, const Point& to, double toHeight) {
  const double plan = std::hypot(to.x - from.x, to.y - from.y);
  const double rise = toHeight - fromHeight;
  // The true length less the plan's, written so that a small rise over a
  // long segment loses nothing to cancellation. A length that is not a
  // number makes the sum none, which no tolerance takes.
  shortfall_ += rise == 0.0 ? 0.0 : rise * rise / (std::hypot(plan, rise) + plan);
}

DxfFlatness DxfHeights::Flatness() const {
  if (!differ_) return DxfFlatness::Level;
  return shortfall_ <= kLayFlatTolerance ? DxfFlatness::LaidFlat : DxfFlatness::Steep;
}

}  // namespace korv
