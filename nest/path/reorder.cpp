#include "nest/path/reorder.h"

#include <algorithm>
#include <unordered_set>

#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/program/program_state.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

namespace {

bool IsLineMarkingText(const Element* e) {
  return IsMarkingText(e) && e->textData.archived == 0;
}

bool HasLeadIn(const Element* instance) {
  if ((instance->nestElem.leadIn.type & 0xFF) != 0) return true;
  const Element* definition = instance->nestElem.definition;
  return definition != nullptr && definition->kind == kComponentKind && definition->cmp.first != nullptr &&
         (definition->cmp.first->cmpElem.leadIn.type & 0xFF) != 0;
}

// Passed over by the list helpers.
bool IsPassedOver(const Element* e) {
  return IsMove(e) || ((IsAnnotationElement(e) || IsSkeletonElement(e)) && !IsLineMarkingText(e));
}

void ShowErrorId(DesignDatabase& design, int id) {
  if (design.program != nullptr && design.program->status != nullptr) design.program->status->ShowError(id);
}

void Draw(DrawSink* dc, DesignDatabase& design, Element* e) {
  if (dc != nullptr) dc->DrawElement(design, *e, kPenByState);
}

bool Picked(const Element* e) {
  const auto& picks = ReorderPicks().picks;
  return std::find(picks.begin(), picks.end(), e) != picks.end();
}

bool Full() { return ReorderPicks().picks.size() >= ReorderPicks().capacity; }

void Append(DrawSink* dc, DesignDatabase& design, Element* e) {
  ReorderPicks().picks.push_back(e);
  Draw(dc, design, e);
}

Element* Plate(DesignDatabase& design) {
  return design.container != nullptr ? design.container->nest.first : nullptr;
}

// Deletes the moves met by `step` from `element` for as long as there are any.
template <typename Step>
void DeleteMoves(DesignDatabase& design, Element* element, Step step) {
  for (Element* move = step(element); move != nullptr; move = step(element)) {
    DeleteContainerElement(design, move, false);
  }
}

}  // namespace

ReorderState& ReorderPicks() { return ProgramMember<ReorderState>(); }

bool IsReorderCuttable(const Element* e) {
  if (e == nullptr) return false;
  switch (e->kind) {
    case kNestElemKind: {
      const NestElemData& n = e->nestElem;
      if (n.enslaved != 0 || n.archived != 0 || n.definition == nullptr) return false;
      return n.definition->kind == kGroupKind || HasLeadIn(e);
    }
    case kTextKind:
      return IsLineMarkingText(e);
    case kStartKind:
    case kStopKind:
      return e->marker.archived == 0;
    default:
      return false;
  }
}

Element* NextReorderElement(Element* e) {
  while (e != nullptr && IsPassedOver(e)) e = e->next;
  return e;
}

Element* PreviousReorderElement(Element* e) {
  while (e != nullptr && IsPassedOver(e)) e = e->prev;
  return e;
}

Element* MoveAfter(Element* element) {
  Element* e = element != nullptr ? element->next : nullptr;
  while (e != nullptr && IsAnnotationElement(e)) e = e->next;
  return IsMove(e) ? e : nullptr;
}

Element* MoveBefore(Element* element) {
  Element* e = element != nullptr ? element->prev : nullptr;
  while (e != nullptr && IsAnnotationElement(e)) e = e->prev;
  return IsMove(e) ? e : nullptr;
}

std::vector<Element*> FixedReorderEntries(Element* header) {
  std::vector<Element*> fixed;
  if (header == nullptr || header->nest.first == nullptr) return fixed;
  Element* start = nullptr;
  for (Element* e = header->nest.first->next; e != nullptr; e = e->next) {
    if (IsMove(e)) continue;
    if (!IsReorderCuttable(e)) {
      fixed.push_back(e);
    } else if (start == nullptr && e->kind == kStartKind) {
      start = e;
    }
  }
  if (start != nullptr) fixed.push_back(start);
  return fixed;
}

int BeginReorder(Element* header) {
  EndReorder();
  if (header == nullptr || header->nest.first == nullptr) return 1;
  ReorderState& s = ReorderPicks();
  std::size_t others = 0;
  for (Element* e = header->nest.first; e != nullptr; e = e->next) others += IsMove(e) ? 0 : 1;
  s.running = true;
  s.capacity = others - 1;
  s.picks.reserve(s.capacity);
  for (Element* e : FixedReorderEntries(header)) s.picks.push_back(e);
  s.fixed = s.picks.size();
  return 1;
}

int IsReorderEntry(const Element* element) {
  return ReorderPicks().running && element != nullptr && Picked(element) ? 1 : 0;
}

int PickNextInOrder(DrawSink* dc, DesignDatabase& design) {
  ReorderState& s = ReorderPicks();
  if (!s.running || Full()) return 0;
  Element* plate = Plate(design);
  if (plate == nullptr) return 0;
  const bool beyondFixed = s.picks.size() > s.fixed;
  Element* from = beyondFixed ? s.picks.back()->next : plate->next;
  for (int pass = 0; pass < 2; ++pass) {
    for (Element* e = NextReorderElement(from); e != nullptr; e = NextReorderElement(e->next)) {
      if (IsReorderCuttable(e) && !Picked(e)) {
        Append(dc, design, e);
        return 1;
      }
    }
    if (!beyondFixed) break;
    from = plate->next;
  }
  return 0;
}

int PickForReorder(DrawSink* dc, DesignDatabase& design, Element* e, int upTo) {
  ReorderState& s = ReorderPicks();
  if (!s.running) return 0;
  const bool offered = e != nullptr && (e->kind == kNestElemKind || e->kind == kStopKind || e->kind == kTextKind);
  if (!offered || !IsReorderCuttable(e)) {
    ShowErrorId(design, kErrorNoComponent);
    return 0;
  }
  if (upTo == 0) {
    if (Full() || Picked(e)) {
      ShowErrorId(design, kErrorAlreadyPicked);
      return 0;
    }
    Append(dc, design, e);
    return 1;
  }
  // The first click of the double click picked the entity itself: it goes
  // again, and everything from the pick before it up to it comes instead.
  if (s.picks.size() > s.fixed && s.picks.back() == e) {
    s.picks.pop_back();
    Draw(dc, design, e);
  }
  while (s.picks.empty() || s.picks.back() != e) {
    if (PickNextInOrder(dc, design) == 0) break;
  }
  return 1;
}

int UndoLastPick(DrawSink* dc, DesignDatabase& design) {
  ReorderState& s = ReorderPicks();
  if (!s.running) return 0;
  if (s.picks.size() <= s.fixed) {
    ShowErrorId(design, kErrorCannotUndo);
    return 0;
  }
  Element* last = s.picks.back();
  s.picks.pop_back();
  Draw(dc, design, last);
  return 1;
}

int IsReorderComplete() {
  const ReorderState& s = ReorderPicks();
  return s.capacity < s.picks.size() + 2 ? 1 : 0;
}

int FinishReorder(DrawSink* /*dc*/, DesignDatabase& design, Element* header) {
  ReorderState& s = ReorderPicks();
  if (!s.running || s.picks.empty() || s.capacity == 0 || header == nullptr || header->nest.first == nullptr) {
    EndReorder();
    return 0;
  }
  RebuildNestInOrder(design, header, s.picks);
  EndReorder();
  return 1;
}

void RebuildNestInOrder(DesignDatabase& design, Element* header, const std::vector<Element*>& picks) {
  Element* plate = header->nest.first;
  const std::size_t n = picks.size();
  // The plate heads the list: the first entry has nothing before it.
  auto previousOf = [plate](Element* e) {
    Element* p = PreviousReorderElement(e->prev);
    return p == plate ? nullptr : p;
  };
  std::vector<bool> breaks(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    Element* next = i + 1 < n ? picks[i + 1] : nullptr;
    if (next != NextReorderElement(picks[i]->next)) {
      breaks[i] = true;
      DeleteMoves(design, picks[i], MoveAfter);
    }
    Element* previous = i > 0 ? picks[i - 1] : nullptr;
    if (previous != previousOf(picks[i])) DeleteMoves(design, picks[i], MoveBefore);
  }
  Element* remembered = NextReorderElement(picks[n - 1]->next);

  // The runs in entry order, each with what lay between its entries; an
  // element already placed by an earlier run is not taken twice.
  std::vector<Element*> order;
  std::unordered_set<const Element*> taken;
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!breaks[i] && i + 1 < n) continue;
    for (Element* e = picks[runStart];; e = e->next) {
      if (taken.insert(e).second) order.push_back(e);
      if (e == picks[i] || e->next == nullptr) break;
    }
    runStart = i + 1;
  }
  // What was not picked follows in its old order; moves left at its head
  // lead nowhere when its first entity is not the one after the last pick.
  std::vector<Element*> rest;
  for (Element* e = plate->next; e != nullptr; e = e->next) {
    if (taken.count(e) == 0) rest.push_back(e);
  }
  std::size_t head = 0;
  Element* restFirst = nullptr;
  for (Element* e : rest) {
    if (!IsPassedOver(e)) {
      restFirst = e;
      break;
    }
  }
  if (restFirst != remembered) {
    while (head < rest.size() && (IsMove(rest[head]) || IsAnnotationElement(rest[head]))) {
      if (IsMove(rest[head])) {
        DeleteContainerElement(design, rest[head], false);
        rest[head] = nullptr;
      }
      ++head;
    }
  }
  for (Element* e : rest) {
    if (e != nullptr) order.push_back(e);
  }
  Element* previous = plate;
  for (Element* e : order) {
    previous->next = e;
    e->prev = previous;
    previous = e;
  }
  previous->next = nullptr;
  header->nest.last = previous;
  design.modified = 1;
}

void EndReorder() { ReorderPicks() = {}; }

}  // namespace korv
