// The holes at a place (IsSameHolePlace, hole_set.h) among many, found in
// time that does not grow with how many there are: a reader that looked
// each new hole up among all those before it took a minute over a plate of
// 80,000 holes. The holes are kept in square cells twice the same-place
// tolerance wide, so that a hole within the tolerance of a place lies in
// the place's own cell or one of its eight neighbours, on whichever side
// of a cell's border either of them falls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "common/model/point.h"

namespace korv {

class HolePlaceIndex {
 public:
  // Notes a hole at `at` under the caller's number for it.
  void Add(const Point& at, std::size_t id);
  // Calls `visit` with the number of every hole noted at that place, in no
  // particular order.
  void VisitAt(const Point& at, const std::function<void(std::size_t id)>& visit) const;
  void Clear();

 private:
  struct Cell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const;
  };
  struct Entry {
    Point at;
    std::size_t id = 0;
    std::size_t next = 0;  // the cell's entry noted before it, or kNone
  };
  static Cell CellOf(const Point& at);

  std::unordered_map<Cell, std::size_t, CellHash> last_;  // a cell's last entry
  std::vector<Entry> entries_;
};

}  // namespace korv
