// The excluded list of a regular set: sixteen 1-based hole indexes in
// ascending order, ended by the first 0.
#include "common/holes/hole_set.h"
#include "common/instances/extents.h"
#include "common/model/containers.h"

namespace korv {

namespace {

constexpr int kExcludedSlots = 16;

int CountExcluded(const Element* set) {
  int n = 0;
  while (n < kExcludedSlots && set->set.excluded[n] != 0) ++n;
  return n;
}

}  // namespace

int IsHoleExcluded(const Element* set, int index) {
  for (int slot = 0; slot < kExcludedSlots; ++slot) {
    const int value = set->set.excluded[slot];
    if (value == 0 || value > index) return 0;
    if (value == index) return 1;
  }
  return 0;
}

void TrimExcludedList(Element* set, int count) {
  for (int slot = 0; slot < kExcludedSlots; ++slot) {
    const int value = set->set.excluded[slot];
    if (value == 0 || value > count || slot >= count - 1) {
      for (int rest = slot; rest < kExcludedSlots; ++rest) set->set.excluded[rest] = 0;
      return;
    }
  }
}

namespace {

ExclusionToggle ToggleRandomSet(DesignDatabase& design, DrawSink* dc, Element* set, Element* picked) {
  if (picked->kind == kPointKind || picked->kind == kCircleKind) {
    const Point at = picked->kind == kPointKind ? picked->point.position : picked->circle.centre;
    AddSetHole(design, dc, set, 0, at, 0.0, picked);
    if (dc != nullptr) dc->DrawElement(design, *set, kPenByState);
    design.modified = 1;
    return ExclusionToggle::Absorbed;
  }
  if (GetSetHoleIndex(set, picked) == 0 || CountSetHoles(set) < 2) return ExclusionToggle::NotInSet;
  if (dc != nullptr) dc->DrawElement(design, *set, dc->ErasePen());
  ExplodeSetHole(design, dc, set, picked);
  UpdateSetExtents(set);
  if (dc != nullptr) dc->DrawElement(design, *set, kPenByState);
  design.modified = 1;
  return ExclusionToggle::Released;
}

}  // namespace

ExclusionToggle ToggleHoleExclusion(DesignDatabase& design, DrawSink* dc, Element* set, Element* picked) {
  if (set->set.params.setKind == kRandomSet) return ToggleRandomSet(design, dc, set, picked);
  Element* hole = picked;
  const int index = GetSetHoleIndex(set, hole);
  if (index == 0) return ExclusionToggle::NotInSet;
  const int count = CountSetHoles(set);
  std::int32_t* list = set->set.excluded;
  const int used = CountExcluded(set);

  if (IsHoleExcluded(set, index) != 0) {
    int slot = 0;
    while (list[slot] != index) ++slot;
    for (; slot + 1 < kExcludedSlots; ++slot) list[slot] = list[slot + 1];
    list[kExcludedSlots - 1] = 0;
    hole->setElem.excluded = 0;
    design.modified = 1;
    if (dc != nullptr) dc->DrawElement(design, *hole, kPenByState);
    return ExclusionToggle::Included;
  }

  const bool limit = count < 2 || (count <= 17 && used >= count - 1) ||
                     (count > 17 && used >= kExcludedSlots);
  if (limit) {
    if (design.program->status != nullptr) design.program->status->ShowError(kExcludeLimitError);
    return ExclusionToggle::LimitReached;
  }
  int slot = 0;
  while (slot < used && list[slot] < index) ++slot;
  for (int move = used; move > slot; --move) list[move] = list[move - 1];
  list[slot] = index;
  hole->setElem.excluded = 1;
  design.modified = 1;
  if (dc != nullptr) dc->DrawElement(design, *hole, kPenByState);
  return ExclusionToggle::Excluded;
}

}  // namespace korv
