#pragma once
// The hole sets a DSTV import has made and their holes, found by a hole's
// sizes and by its place in time that does not grow with how many there
// are, as the import of a plate of 80,000 holes needs: looked up among all
// those before it, each new hole cost the import a minute over such a
// plate. A hole joins the first set made whose sizes are its own within
// kCoincidenceTolerance, and is one with the first hole of that set within
// kSameHoleTolerance of it (IsSameHolePlace).
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/holes/hole_place_index.h"
#include "common/model/design_database.h"
#include "common/model/hole_sets.h"

namespace korv {

// Whether holes of these two parameter blocks are holes of one size: the
// same kind and flags, each size within kCoincidenceTolerance.
bool SameDstvHoles(const HoleSetParams& a, const HoleSetParams& b);
// The diameter a round hole is drilled or sunk with; 0 for a punch mark and
// the other hole kinds.
double DrilledDiameter(const HoleSetParams& params);

class DstvHoleIndex {
 public:
  // The first set made (in the order made) whose holes are holes of
  // `params`'s size (SameDstvHoles), or null.
  Element* FindSet(const HoleSetParams& params) const;
  // A set just made, after those made before it.
  void AddSet(Element* set);
  // The first hole of `set` at that place, or null.
  const Element* FindHoleAt(const Element* set, const Point& at) const;
  // The first hole at that place of the first set made whose holes are
  // drilled with a diameter other than `diameter` (DrilledDiameter, both
  // above 0), with its set; both null when there is none.
  struct SetHole {
    const Element* set = nullptr;
    const Element* hole = nullptr;
  };
  SetHole FindOtherDiameterAt(double diameter, const Point& at) const;
  // A hole just added to `set`, one of the sets made.
  void AddHole(const Element* set, const Element* hole);
  void Clear();

 private:
  // A set's sizes, each cut into cells twice the tolerance wide: sizes
  // within the tolerance of another's lie in its cells or the neighbours.
  struct SizeCell {
    std::int8_t holeKind = 0;
    std::int64_t sizes[4] = {};
    bool operator==(const SizeCell&) const = default;
  };
  struct SizeCellHash {
    std::size_t operator()(const SizeCell& cell) const;
  };
  struct Hole {
    std::size_t set = 0;  // its set's place in sets_
    const Element* hole = nullptr;
  };

  std::vector<Element*> sets_;  // in the order made
  std::unordered_map<const Element*, std::size_t> setOrder_;
  std::unordered_map<SizeCell, std::vector<std::size_t>, SizeCellHash> setsBySize_;
  std::vector<Hole> holes_;  // in the order added
  HolePlaceIndex places_;    // by their place in holes_
};

}  // namespace korv
