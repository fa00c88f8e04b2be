#include "common/holes/hole_place_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/holes/hole_set.h"
#include "common/model/tolerances.h"

namespace korv {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr double kCellWidth = 2 * kSameHoleTolerance;
// Far beyond any coordinate a reader lets in; a larger one, or one that is
// not a number, shares the cell at the edge, where the places themselves
// still tell the holes apart.
constexpr double kFarthestCell = 4e15;

std::int64_t CellIndex(double coordinate) {
  const double cell = std::floor(coordinate / kCellWidth);
  if (!(cell > -kFarthestCell)) return static_cast<std::int64_t>(-kFarthestCell);
  return static_cast<std::int64_t>(std::min(cell, kFarthestCell));
}

}  // namespace

std::size_t HolePlaceIndex::CellHash::operator()(const Cell& c) const {
  const std::uint64_t x = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
  const std::uint64_t y = static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(x ^ (y >> 29) ^ (y << 35));
}

HolePlaceIndex::Cell HolePlaceIndex::CellOf(const Point& at) { return {CellIndex(at.x), CellIndex(at.y)}; }

void HolePlaceIndex::Add(const Point& at, std::size_t id) {
  const auto [last, added] = last_.try_emplace(CellOf(at), entries_.size());
  entries_.push_back({at, id, added ? kNone : last->second});
  last->second = entries_.size() - 1;
}

void HolePlaceIndex::VisitAt(const Point& at, const std::function<void(std::size_t id)>& visit) const {
  const Cell centre = CellOf(at);
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      const auto cell = last_.find({centre.x + dx, centre.y + dy});
      if (cell == last_.end()) continue;
      for (std::size_t e = cell->second; e != kNone; e = entries_[e].next) {
        if (IsSameHolePlace(entries_[e].at, at)) visit(entries_[e].id);
      }
    }
  }
}

void HolePlaceIndex::Clear() {
  last_.clear();
  entries_.clear();
}

}  // namespace korv
