#include "nest/edit/inner_parts_first.h"

#include <queue>
#include <unordered_set>

#include "common/instances/refresh.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "nest/edit/part_openings.h"
#include "nest/model/nest_model.h"
#include "nest/path/moves.h"
#include "nest/path/nest_order.h"
#include "nest/path/reorder.h"

namespace korv {

namespace {

// Whether a definition has an opening: a closed minor profile of the
// component, or of a component a group holds.
bool HasOpenings(const Element* definition) {
  if (definition == nullptr) return false;
  if (definition->kind == kComponentKind) {
    for (const Element* e = definition->cmp.first; e != nullptr; e = e->next) {
      if (e->kind == kComponentElemKind && e->cmpElem.role == kRoleMinor && IsClosedProfile(e->cmpElem.target)) {
        return true;
      }
      if (e == definition->cmp.last) break;
    }
    return false;
  }
  if (definition->kind != kGroupKind) return false;
  for (const Element* m = definition->group.first; m != nullptr; m = m->next) {
    if (m->kind == kNestElemKind && HasOpenings(m->nestElem.definition)) return true;
    if (m == definition->group.last) break;
  }
  return false;
}

// The entities the cutting order is made of, after the fixed entries: the
// cut entities in list order.
std::vector<Element*> CutEntities(Element* header, const std::vector<Element*>& fixed) {
  const std::unordered_set<const Element*> entered(fixed.begin(), fixed.end());
  std::vector<Element*> cut;
  for (Element* e = NextReorderElement(header->nest.first->next); e != nullptr; e = NextReorderElement(e->next)) {
    if (IsReorderCuttable(e) && entered.count(e) == 0) cut.push_back(e);
  }
  return cut;
}

// For each entity, the entities whose openings it lies in.
std::vector<std::vector<std::size_t>> HostsOf(const std::vector<Element*>& entities) {
  const std::size_t n = entities.size();
  std::vector<std::vector<std::size_t>> hosts(n);
  std::vector<std::size_t> withOpenings;
  for (std::size_t i = 0; i < n; ++i) {
    if (IsPlacedInstance(entities[i]) && HasOpenings(entities[i]->nestElem.definition)) withOpenings.push_back(i);
  }
  if (withOpenings.empty()) return hosts;
  std::vector<OutlineBox> boxes(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (IsPlacedInstance(entities[i])) boxes[i] = PlacedExtents(entities[i]);
  }
  std::vector<std::vector<PartSolid>> solids(n);
  std::vector<bool> taken(n, false);
  auto solidsOf = [&](std::size_t i) -> const std::vector<PartSolid>& {
    if (!taken[i]) solids[i] = SolidsOf(entities[i]);
    taken[i] = true;
    return solids[i];
  };
  for (std::size_t h : withOpenings) {
    for (std::size_t i = 0; i < n; ++i) {
      if (i == h || !IsPlacedInstance(entities[i]) || !boxes[i].Overlaps(boxes[h], 0)) continue;
      if (LiesInOpeningOf(solidsOf(i), solidsOf(h))) hosts[i].push_back(h);
    }
  }
  return hosts;
}

}  // namespace

std::vector<std::size_t> InnerPartsFirstOrder(const std::vector<std::vector<std::size_t>>& hostsOf) {
  const std::size_t n = hostsOf.size();
  // Built from the back: an entity may go last once every host it has is
  // placed after it, and of those the latest in the given order goes.
  std::vector<std::size_t> pending(n, 0);
  std::vector<std::vector<std::size_t>> innersOf(n);
  for (std::size_t i = 0; i < n; ++i) {
    pending[i] = hostsOf[i].size();
    for (std::size_t h : hostsOf[i]) innersOf[h].push_back(i);
  }
  std::priority_queue<std::size_t> ready;
  for (std::size_t i = 0; i < n; ++i) {
    if (pending[i] == 0) ready.push(i);
  }
  std::vector<bool> placed(n, false);
  std::vector<std::size_t> backwards;
  backwards.reserve(n);
  while (backwards.size() < n) {
    std::size_t next = n;
    while (!ready.empty() && next == n) {
      if (!placed[ready.top()]) next = ready.top();
      ready.pop();
    }
    if (next == n) {
      // Parts lying in each other's openings: the latest goes as it stands.
      for (std::size_t i = n; i-- > 0;) {
        if (!placed[i]) {
          next = i;
          break;
        }
      }
    }
    placed[next] = true;
    backwards.push_back(next);
    for (std::size_t i : innersOf[next]) {
      if (pending[i] > 0 && --pending[i] == 0 && !placed[i]) ready.push(i);
    }
  }
  return {backwards.rbegin(), backwards.rend()};
}

bool KeepInnerPartsFirst(DesignDatabase& design) {
  Element* header = CurrentNestHeader(design);
  if (header == nullptr || header->nest.first == nullptr) return false;
  std::vector<Element*> picks = FixedReorderEntries(header);
  const std::vector<Element*> cut = CutEntities(header, picks);
  const std::vector<std::size_t> order = InnerPartsFirstOrder(HostsOf(cut));
  bool changed = false;
  for (std::size_t i = 0; i < order.size(); ++i) changed = changed || order[i] != i;
  if (!changed) return false;
  for (std::size_t i : order) picks.push_back(cut[i]);
  RebuildNestInOrder(design, header, picks);
  InsertMissingMoves(nullptr, design);
  MarkInstanceChains(design, true);
  RenumberNest(design);
  return true;
}

}  // namespace korv
