#include "design/exchange/dstv_hole_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/model/tolerances.h"

namespace korv {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr double kSizeCellWidth = 2 * kCoincidenceTolerance;
// Beyond any size a reader lets in; a larger one, or one that is not a
// number, shares the cell at the edge.
constexpr double kFarthestSizeCell = 4e15;

bool Near(double a, double b) { return std::fabs(a - b) <= kCoincidenceTolerance; }

// The sizes that tell one set's holes from another's, by kind; how many.
int SizesOf(const HoleSetParams& p, double sizes[4]) {
  switch (p.holeKind) {
    case kRoundHole:
      sizes[0] = p.hole.round.diameter;
      sizes[1] = p.hole.round.countersinkDiameter;
      sizes[2] = p.hole.round.countersinkDepth;
      sizes[3] = p.hole.round.depth;
      return 4;
    case kSlotHole:
      sizes[0] = p.hole.slot.centreDistance;
      sizes[1] = p.hole.slot.width;
      sizes[2] = p.hole.slot.angle;
      return 3;
    case kRectangleHole:
      sizes[0] = p.hole.rectangle.length;
      sizes[1] = p.hole.rectangle.height;
      sizes[2] = p.hole.rectangle.cornerSize;
      sizes[3] = p.hole.rectangle.angle;
      return 4;
    default:
      return 0;
  }
}

std::int64_t SizeCellIndex(double size) {
  const double cell = std::floor(size / kSizeCellWidth);
  if (!(cell > -kFarthestSizeCell)) return static_cast<std::int64_t>(-kFarthestSizeCell);
  return static_cast<std::int64_t>(std::min(cell, kFarthestSizeCell));
}

}  // namespace

bool SameDstvHoles(const HoleSetParams& a, const HoleSetParams& b) {
  if (a.holeKind != b.holeKind) return false;
  switch (a.holeKind) {
    case kRoundHole:
      return Near(a.hole.round.diameter, b.hole.round.diameter) &&
             Near(a.hole.round.countersinkDiameter, b.hole.round.countersinkDiameter) &&
             Near(a.hole.round.countersinkDepth, b.hole.round.countersinkDepth) &&
             Near(a.hole.round.depth, b.hole.round.depth) &&
             a.hole.round.tapped == b.hole.round.tapped && a.hole.round.countersink == b.hole.round.countersink &&
             a.hole.round.markOnly == b.hole.round.markOnly;
    case kSlotHole:
      return Near(a.hole.slot.centreDistance, b.hole.slot.centreDistance) && Near(a.hole.slot.width, b.hole.slot.width) &&
             Near(a.hole.slot.angle, b.hole.slot.angle);
    case kRectangleHole:
      return Near(a.hole.rectangle.length, b.hole.rectangle.length) &&
             Near(a.hole.rectangle.height, b.hole.rectangle.height) &&
             Near(a.hole.rectangle.cornerSize, b.hole.rectangle.cornerSize) &&
             Near(a.hole.rectangle.angle, b.hole.rectangle.angle) &&
             a.hole.rectangle.cornerType == b.hole.rectangle.cornerType;
    default:
      return false;
  }
}

double DrilledDiameter(const HoleSetParams& p) {
  if (p.holeKind != kRoundHole || p.hole.round.markOnly != 0) return 0;
  return p.hole.round.diameter > 0 ? p.hole.round.diameter : p.hole.round.countersinkDiameter;
}

std::size_t DstvHoleIndex::SizeCellHash::operator()(const SizeCell& cell) const {
  std::uint64_t h = static_cast<std::uint64_t>(cell.holeKind);
  for (std::int64_t size : cell.sizes) h = (h ^ static_cast<std::uint64_t>(size)) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h ^ (h >> 31));
}

Element* DstvHoleIndex::FindSet(const HoleSetParams& params) const {
  double sizes[4] = {};
  const int count = SizesOf(params, sizes);
  if (count == 0) return nullptr;
  SizeCell centre;
  centre.holeKind = params.holeKind;
  for (int i = 0; i < count; ++i) centre.sizes[i] = SizeCellIndex(sizes[i]);
  // Every cell within one of the centre's in each size: 3^count of them.
  std::size_t first = kNone;
  int steps = 1;
  for (int i = 0; i < count; ++i) steps *= 3;
  for (int step = 0; step < steps; ++step) {
    SizeCell cell = centre;
    for (int i = 0, rest = step; i < count; ++i, rest /= 3) cell.sizes[i] += rest % 3 - 1;
    const auto found = setsBySize_.find(cell);
    if (found == setsBySize_.end()) continue;
    for (std::size_t order : found->second) {
      if (order < first && SameDstvHoles(sets_[order]->set.params, params)) first = order;
    }
  }
  return first == kNone ? nullptr : sets_[first];
}

void DstvHoleIndex::AddSet(Element* set) {
  const std::size_t order = sets_.size();
  sets_.push_back(set);
  setOrder_[set] = order;
  double sizes[4] = {};
  const int count = SizesOf(set->set.params, sizes);
  if (count == 0) return;
  SizeCell cell;
  cell.holeKind = set->set.params.holeKind;
  for (int i = 0; i < count; ++i) cell.sizes[i] = SizeCellIndex(sizes[i]);
  setsBySize_[cell].push_back(order);
}

const Element* DstvHoleIndex::FindHoleAt(const Element* set, const Point& at) const {
  const auto order = setOrder_.find(set);
  if (order == setOrder_.end()) return nullptr;
  std::size_t first = kNone;
  places_.VisitAt(at, [&](std::size_t id) {
    if (holes_[id].set == order->second) first = std::min(first, id);
  });
  return first == kNone ? nullptr : holes_[first].hole;
}

DstvHoleIndex::SetHole DstvHoleIndex::FindOtherDiameterAt(double diameter, const Point& at) const {
  std::size_t firstSet = kNone;
  std::size_t first = kNone;
  places_.VisitAt(at, [&](std::size_t id) {
    const std::size_t set = holes_[id].set;
    if (set > firstSet || (set == firstSet && id > first)) return;
    const double other = DrilledDiameter(sets_[set]->set.params);
    if (other <= 0 || Near(other, diameter)) return;
    firstSet = set;
    first = id;
  });
  if (first == kNone) return {};
  return {sets_[firstSet], holes_[first].hole};
}

void DstvHoleIndex::AddHole(const Element* set, const Element* hole) {
  const auto order = setOrder_.find(set);
  if (order == setOrder_.end()) return;
  places_.Add(hole->setElem.position, holes_.size());
  holes_.push_back({order->second, hole});
}

void DstvHoleIndex::Clear() {
  sets_.clear();
  setOrder_.clear();
  setsBySize_.clear();
  holes_.clear();
  places_.Clear();
}

}  // namespace korv
