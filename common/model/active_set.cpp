/*
 * Keeps a document's selection as an array plus a back index in each element, and runs the
 * commands that dissolve or delete what is selected. Adding, removing and clearing must change the
 * entry, the element's activeIndex and the count together, or the selection test and the array
 * disagree. The commands take entries off the end until the set is empty, and each element leaves
 * the set before it is dissolved or released. Deleting moves and placed items can take further
 * members out on the way, so those loops read the count afresh on each pass.
 */
#include "common/model/active_set.h"

#include <new>

#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"

namespace korv {

namespace {

// A missing program and a setting of zero or less both give 256, so the capacity is never 0 and
// doubling it later always makes room.
int ConfiguredCapacity(const DesignDatabase& design) {
  int capacity = design.program != nullptr ? design.program->activeEntities : 0;
  return capacity > 0 ? capacity : 256;
}

// A null sink means no drawing, so the same selection code serves silent callers such as
// ActivateAll; a null element is skipped too.
void DrawNormal(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (dc != nullptr && element != nullptr) dc->DrawElement(design, *element, kPenByState);
}

void Erase(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (dc != nullptr && element != nullptr) dc->DrawElement(design, *element, dc->ErasePen());
}

// An element selected or let go is drawn in its new look where the
// document draws it, among the others: drawn straight over them it would
// cover, where it crosses them, the elements drawn after it (the moves
// after a part, the part above it). Erasing it first has the shell draw
// the area again from the document once the input is handled.
void RedrawInNewLook(DrawSink* dc, DesignDatabase& design, Element* element) {
  Erase(dc, design, element);
  DrawNormal(dc, design, element);
}

// Takes the last entry off the set; null when the entry is empty.
Element* PopLast(DesignDatabase& design) {
  ActiveSet& set = design.activeSet;
  --set.count;
  Element* element = set.entries[set.count];
  set.entries[set.count] = nullptr;
  if (element != nullptr) element->activeIndex = -1;
  return element;
}

Element* AdjacentMove(Element* candidate) {
  return candidate != nullptr && candidate->kind == kIcmKind ? candidate : nullptr;
}

// Exact comparison without a tolerance: points that differ only by rounding count as different.
bool SamePoint(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// Deletes a member of the current container (no-op without one).
void DeleteFromContainer(DesignDatabase& design, Element* element) {
  if (design.container != nullptr) DeleteContainerElement(design, element, false);
}

// Removes an item of the cutting sequence together with the gap it leaves between the moves around
// it. The neighbours are looked up first, while the item is still linked. With a move on both
// sides, A to B and C to D, the first becomes A to D and the second goes; a move on one side only
// goes with the item.
void DeletePlacedItem(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (design.container == nullptr) return;
  Element* prevMove = AdjacentMove(ProfilePrevElement(element));
  Element* nextMove = AdjacentMove(ProfileNextElement(element));
  Erase(dc, design, prevMove);
  Erase(dc, design, nextMove);
  if (prevMove != nullptr && nextMove != nullptr) {
    // The two moves around the removed item become one.
    prevMove->icm.end = nextMove->icm.end;
    // The normal form has to be brought up to date after an end point changes and before the move
    // is drawn again.
    UpdateSegmentNormalForm(prevMove);
    DrawNormal(dc, design, prevMove);
    // Deselect before deleting, so that the set keeps no pointer to a deleted move.
    RemoveFromActiveSet(dc, design, nextMove);
    DeleteFromContainer(design, nextMove);
  } else if (Element* only = prevMove != nullptr ? prevMove : nextMove) {
    RemoveFromActiveSet(dc, design, only);
    DeleteFromContainer(design, only);
  }
  // An insertion point on the item being deleted steps back to its predecessor, which has to
  // happen while element->prev can still be read.
  if (element->kind == kNestElemKind && element->nestElem.enslaved != 0 &&
      design.program->cuttingInsertionPoint == element) {
    design.program->cuttingInsertionPoint = element->prev;
  }
  DeleteFromContainer(design, element);
}

void DeleteStartMarker(DrawSink* dc, DesignDatabase& design, Element* marker) {
  if (design.container == nullptr) return;
  // Deletes the whole run of moves behind the marker: each pass asks again for the marker's next
  // element and stops at the first that is not a move.
  while (Element* move = AdjacentMove(ProfileNextElement(marker))) {
    Erase(dc, design, move);
    DeleteFromContainer(design, move);
  }
  DeleteFromContainer(design, marker);
}

// True for a move right behind the plate or with nothing after it. Such a move does not join two
// items, so it can go without closing a gap.
bool EndsOfSequence(Element* move) {
  Element* before = ProfilePrevElement(move);
  return (before != nullptr && before->kind == kPlateKind) || ProfileNextElement(move) == nullptr;
}

// Deletes a move that has already been popped from the set. Selected moves next to it are handled
// as one run, so the sequence is joined once for the run and not again for each move.
void DeleteMove(DrawSink* dc, DesignDatabase& design, Element* move) {
  if (design.container == nullptr) return;
  // The run of selected moves directly around this one.
  Element* first = move;
  Element* last = move;
  for (Element* p = move->prev; p != nullptr && p->kind == kIcmKind && IsElementActive(p);
       p = p->prev) {
    // Taking the neighbours out of the set here keeps DeleteActiveSet from popping them again
    // later. They stay linked in the list, so the walk can go on.
    RemoveFromActiveSet(dc, design, p);
    first = p;
  }
  for (Element* n = move->next; n != nullptr && n->kind == kIcmKind && IsElementActive(n);
       n = n->next) {
    RemoveFromActiveSet(dc, design, n);
    last = n;
  }

  if (first == last) {
    if (EndsOfSequence(move)) {
      DeleteFromContainer(design, move);
    } else if (move->prev != nullptr && move->prev->kind == kIcmKind) {
      if (SamePoint(move->prev->icm.end, move->icm.start)) {
        DrawNormal(dc, design, move);  // it stays: show it again after the erase
      } else {
        DeleteFromContainer(design, move);
      }
    } else if (move->next != nullptr && move->next->kind == kIcmKind) {
      Element* successor = move->next;
      // Giving the successor this move's start would leave it with equal start and end points, so
      // in that case both moves are kept.
      if (SamePoint(successor->icm.end, move->icm.start)) {
        DrawNormal(dc, design, move);
      } else {
        // The successor takes over the start: with A to B followed by B to C, deleting the first
        // leaves A to C.
        successor->icm.start = move->icm.start;
        UpdateSegmentNormalForm(successor);
        DeleteFromContainer(design, move);
      }
    } else {
      // With no move on either side there is nothing to take over the path, so the move is kept
      // and only loses its selection.
      DrawNormal(dc, design, move);
    }
    return;
  }

  for (Element* m = last; m != nullptr; m = (m == first) ? nullptr : m->prev) Erase(dc, design, m);
  // The last move of the run stands in for all of it: A to B, B to C and C to D become A to D. The
  // others are then deleted backwards as far as first.
  last->icm.start = first->icm.start;
  last->activeIndex = -1;
  UpdateSegmentNormalForm(last);
  DrawNormal(dc, design, last);
  while (last->prev != nullptr && last->prev->kind == kIcmKind) {
    Element* m = last->prev;
    // Compared before the deletion, because m is not to be used afterwards. Stopping at first
    // spares unselected moves in front of the run.
    bool reachedFirst = (m == first);
    Erase(dc, design, m);
    DeleteFromContainer(design, m);
    if (reachedFirst) break;
  }
  // A joined move at either end of the sequence connects nothing, so it goes as well.
  if (EndsOfSequence(last)) {
    Erase(dc, design, last);
    DeleteFromContainer(design, last);
  }
}

}  // namespace

// Only resets the array and the count. Elements still selected would keep their activeIndex, so an
// existing set has to be cleared first.
void CreateActiveSet(DesignDatabase& design) {
  ActiveSet& set = design.activeSet;
  set.capacity = ConfiguredCapacity(design);
  set.entries.assign(static_cast<std::size_t>(set.capacity), nullptr);
  set.count = 0;
}

void FreeActiveSet(DesignDatabase& design) {
  // Has to run while the entries still exist, since it resets each element's activeIndex through
  // them; the null sink keeps it from drawing.
  ClearActiveSet(nullptr, design);
  design.activeSet.entries.clear();
  design.activeSet.entries.shrink_to_fit();
  // Capacity 0 tells AddToActiveSet to create the array again on the next selection.
  design.activeSet.capacity = 0;
  design.activeSet.count = 0;
}

void GrowActiveSet(DesignDatabase& design) {
  ActiveSet& set = design.activeSet;
  try {
    // The capacity changes only after the resize has succeeded, so it matches the array. From 256,
    // six doublings give 16384, enough for the 15001 limit.
    set.entries.resize(static_cast<std::size_t>(set.capacity) * 2, nullptr);
    set.capacity *= 2;
  } catch (const std::bad_alloc&) {
    // When memory runs out the selection is given up: its elements are deselected, an empty set of
    // the configured size replaces it, and the caller still gets the exception.
    FreeActiveSet(design);
    CreateActiveSet(design);
    throw;
  }
}

void AddToActiveSet(DrawSink* dc, DesignDatabase& design, Element* element, bool force) {
  ActiveSet& set = design.activeSet;
  if (element == nullptr || set.count > kActiveSetLimit - 1) return;
  // force skips this test only, not the lock or the limit. A caller using it must know the element
  // is not in the set, or it would get a second entry.
  if (!force && IsElementActive(element)) return;
  if (IsElementLocked(element)) return;
  if (set.capacity == 0) CreateActiveSet(design);
  if (set.count == set.capacity) GrowActiveSet(design);
  set.entries[static_cast<std::size_t>(set.count)] = element;
  element->activeIndex = set.count;
  ++set.count;
  // Lead settings are loaded only when a component becomes the sole entry; adding more components
  // leaves them alone.
  if (set.count == 1 && element->kind == kComponentKind) Hooks(design).LoadLeadSettings(element);
  RedrawInNewLook(dc, design, element);
}

void RemoveFromActiveSet(DrawSink* dc, DesignDatabase& design, Element* element) {
  ActiveSet& set = design.activeSet;
  if (element == nullptr || !IsElementActive(element)) return;
  int index = element->activeIndex;
  if (index < 0 || index >= set.count || set.entries[static_cast<std::size_t>(index)] != element) {
    element->activeIndex = -1;  // not really in this set: only the stale index goes
    return;
  }
  // Closing the gap by shifting keeps the order of selection, which GetFirstActive relies on.
  // Removing B from A, B, C, D leaves A, C, D, and C and D get the indices 1 and 2.
  for (int i = index; i + 1 < set.count; ++i) {
    Element* moved = set.entries[static_cast<std::size_t>(i + 1)];
    set.entries[static_cast<std::size_t>(i)] = moved;
    if (moved != nullptr) moved->activeIndex = i;
  }
  --set.count;
  set.entries[static_cast<std::size_t>(set.count)] = nullptr;
  element->activeIndex = -1;
  RedrawInNewLook(dc, design, element);
}

void ClearActiveSet(DrawSink* dc, DesignDatabase& design) {
  ActiveSet& set = design.activeSet;
  while (set.count > 0) {
    --set.count;
    Element* element = set.entries[static_cast<std::size_t>(set.count)];
    if (element == nullptr) continue;
    // Reset before the redraw, so the element is already unselected when it is drawn.
    element->activeIndex = -1;
    RedrawInNewLook(dc, design, element);
  }
}

void ActivateAll(DesignDatabase& design) {
  StatusSink* status = design.program->status;
  if (status != nullptr) status->SetWaitCursor(true);
  // Empties the set first, which is why the forced additions below cannot create duplicates.
  ClearActiveSet(nullptr, design);
  for (Element* element = design.first; element != nullptr; element = element->next) {
    if (element->hidden == 0) AddToActiveSet(nullptr, design, element, true);
  }
  if (status != nullptr) status->SetWaitCursor(false);
}

bool IsElementActive(const Element* element) { return element->activeIndex != -1; }

bool IsElementLocked(const Element* element) {
  // A lock is a non-zero count of users on a profile or set; other kinds are never locked.
  return (element->kind == kProfileKind && element->profile.users != 0) ||
         (element->kind == kSetKind && element->set.users != 0);
}

int GetActiveCount(const DesignDatabase& design) { return design.activeSet.count; }

Element* GetFirstActive(const DesignDatabase& design, int kind) {
  const ActiveSet& set = design.activeSet;
  for (int i = 0; i < set.count; ++i) {
    Element* element = set.entries[static_cast<std::size_t>(i)];
    if (element != nullptr && (kind == 0 || element->kind == kind)) return element;
  }
  return nullptr;
}

Element* GetFirstActiveLineOrCircle(const DesignDatabase& design) {
  const ActiveSet& set = design.activeSet;
  for (int i = 0; i < set.count; ++i) {
    Element* element = set.entries[static_cast<std::size_t>(i)];
    if (element != nullptr && (element->kind == kLineKind || element->kind == kCircleKind)) {
      return element;
    }
  }
  return nullptr;
}

void DrawActiveSet(DrawSink* dc, DesignDatabase& design, PenRef pen) {
  if (dc == nullptr) return;
  const ActiveSet& set = design.activeSet;
  for (int i = 0; i < set.count; ++i) {
    Element* element = set.entries[static_cast<std::size_t>(i)];
    if (element != nullptr) dc->DrawElement(design, *element, pen);
  }
}

namespace {

// Stops at the first entry that passes the test. Empty entries are skipped, and an empty set gives
// false.
template <typename Test>
bool AnyActive(const DesignDatabase& design, Test test) {
  const ActiveSet& set = design.activeSet;
  for (int i = 0; i < set.count; ++i) {
    const Element* element = set.entries[static_cast<std::size_t>(i)];
    if (element != nullptr && test(*element)) return true;
  }
  return false;
}

bool OnCircle(const Element* profileElement) {
  return profileElement != nullptr && profileElement->pfElem.base != nullptr &&
         profileElement->pfElem.base->kind == kCircleKind;
}

}  // namespace

bool AnyActiveOfKind(const DesignDatabase& design, int kind) {
  return AnyActive(design, [kind](const Element& e) { return e.kind == kind; });
}

bool AllActiveOfKind(const DesignDatabase& design, int kind) {
  // Looks for an entry of another kind, so an empty selection gives true; a caller that needs
  // something selected must check the count too.
  return !AnyActive(design, [kind](const Element& e) { return e.kind != kind; });
}

bool AnyActiveProfileNotOpen(const DesignDatabase& design) {
  return AnyActive(design, [](const Element& e) {
    return e.kind == kProfileKind && (e.profile.flags & kProfileOpen) == 0;
  });
}

bool AnyActiveOpenProfileOfTwo(const DesignDatabase& design) {
  return AnyActive(design, [](const Element& e) {
    return e.kind == kProfileKind && (e.profile.flags & kProfileOpen) != 0 && e.profile.count > 1;
  });
}

bool AnyActiveIncompleteProfile(const DesignDatabase& design) {
  return AnyActive(design, [](const Element& e) {
    return e.kind == kProfileKind && (e.profile.flags & kProfileComplete) == 0 &&
           e.profile.count >= 1;
  });
}

bool AnyActiveProfileClosable(const DesignDatabase& design) {
  return AnyActive(design, [](const Element& e) {
    // No flag at all may be set, not just the open and complete ones.
    if (e.kind != kProfileKind || e.profile.flags != 0) return false;
    if (e.profile.count > 2) return true;
    // One or two elements qualify only if the first or last lies on a circle: a line with an arc
    // passes, two lines do not.
    return e.profile.count >= 1 && (OnCircle(e.profile.first) || OnCircle(e.profile.last));
  });
}

bool AnyActiveIncompleteProfileOfTwo(const DesignDatabase& design) {
  return AnyActive(design, [](const Element& e) {
    return e.kind == kProfileKind && (e.profile.flags & kProfileComplete) == 0 &&
           e.profile.count >= 2;
  });
}

bool AnyActiveProfileOfTwo(const DesignDatabase& design) {
  return AnyActive(design,
                   [](const Element& e) { return e.kind == kProfileKind && e.profile.count >= 2; });
}

void DissolveActiveProfiles(DrawSink* dc, DesignDatabase& design) {
  while (design.activeSet.count > 0) {
    Element* element = PopLast(design);
    if (element == nullptr) continue;
    if (element->kind == kProfileKind) {
      Erase(dc, design, element);
      // The base elements are drawn while the profile's list can still be walked, before
      // DissolveProfile is called.
      for (Element* pe = element->profile.first; pe != nullptr; pe = pe->next) {
        if (IsProfileElementKind(pe->kind)) DrawNormal(dc, design, pe->pfElem.base);
      }
      DissolveProfile(design, element);
    } else {
      DrawNormal(dc, design, element);
    }
  }
}

void DissolveActiveComponents(DrawSink* dc, DesignDatabase& design, bool keep) {
  while (design.activeSet.count > 0) {
    Element* element = PopLast(design);
    if (element == nullptr) continue;
    if (element->kind == kComponentKind) {
      Erase(dc, design, element);
      // As with profiles, the parts are drawn from the component's own list before it is
      // dissolved.
      for (Element* ce = element->cmp.first; ce != nullptr; ce = ce->next) {
        DrawNormal(dc, design, ce->cmpElem.target);
      }
      DissolveComponent(design, element, keep);
    } else {
      DrawNormal(dc, design, element);
    }
  }
}

void DeleteActiveSet(DrawSink* dc, DesignDatabase& design) {
  while (design.activeSet.count > 0) {
    Element* element = PopLast(design);
    if (element == nullptr) continue;
    Erase(dc, design, element);
    switch (element->kind) {
      case kPointKind:
      case kLineKind:
      case kCircleKind:
        // Geometry that is still in use is only hidden, so its users keep a valid element;
        // ActivateAll passes over hidden ones.
        if (element->useCount > 0) {
          element->hidden = 1;
        } else {
          ReleaseElement(design, element);
        }
        break;
      case kProfileKind:
        DeleteProfile(design, element);
        break;
      case kComponentKind:
        DeleteComponent(design, element);
        break;
      case kSetKind:
        DeleteSet(design, dc, element);
        break;
      case kTextKind:
      case kHeadSpacingKind:
      case kDimLineKind:
      case kDimRadiusKind:
      case kDimAngleKind:
      case kDimDiameterKind:
        // Without a current container these kinds are released from the design directly; otherwise
        // they are deleted as members of the container.
        if (design.container == nullptr) {
          ReleaseElement(design, element);
        } else {
          DeleteFromContainer(design, element);
        }
        break;
      case kNestElemKind:
      case kStopKind:
        DeletePlacedItem(dc, design, element);
        break;
      case kStartKind:
        DeleteStartMarker(dc, design, element);
        break;
      case kIcmKind:
        DeleteMove(dc, design, element);
        break;
      default:
        break;
    }
  }
  design.modified = 1;
}

}  // namespace korv
