/*
 * Builds the moves and markers of the nest list and keeps the data derived from their order. Gaps
 * between joined entities are filled with rapid moves running from the end of one to the start of
 * the next. Separate passes over the list then mark rapids that run into feed moves and put the
 * last rapid of a run at the start of a group with leads. These passes rely on list order alone,
 * so they have to be run again after it changes.
 */
#include "nest/path/moves.h"

#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"

namespace korv {

namespace {

// Only the component's first element is looked at, and only the low byte of its lead-in type: a
// type of 0x100 counts as none.
bool ComponentHasLeadIn(const Element* component) {
  return component != nullptr && component->kind == kComponentKind && component->cmp.first != nullptr &&
         (component->cmp.first->cmpElem.leadIn.type & 0xFF) != 0;
}

}  // namespace

bool IsMoveJoinedEntity(const Element* e) {
  if (e == nullptr || IsMove(e) || IsAnnotationElement(e)) return false;
  switch (e->kind) {
    case kPlateKind:
      return false;
    case kNestElemKind:
      return e->nestElem.archived == 0 && e->nestElem.enslaved == 0;
    case kStopKind:
    case kStartKind:
      return e->marker.archived == 0;
    default:
      return true;
  }
}

// The move is not yet in the list; the caller inserts it and keeps the count. Without a target it
// has no length.
Element* MakeRapidMove(DesignDatabase& design, Element* from, Element* to) {
  Element* move = AllocateElement(design, kIcmKind);
  move->icm.start = from != nullptr ? Sequence().GetElementEndPoint(from) : Point{};
  move->icm.end = to != nullptr ? Sequence().GetElementStartPoint(to, 0) : move->icm.start;
  move->icm.feed = 0;
  UpdateSegmentNormalForm(move);
  return move;
}

// Appends at the tail, so it has to be called before the element it leads to is added. Setting the
// modified flag is left to the caller.
Element* CreateInterCutMove(DesignDatabase& design, double x, double y, std::uint8_t feed) {
  Element* nest = design.container;
  if (nest == nullptr) return nullptr;
  Element* before = nest->nest.last;
  while (before != nullptr && IsAnnotationElement(before)) before = before->prev;
  Element* move = AllocateElement(design, kIcmKind);
  move->icm.start = before != nullptr ? Sequence().GetElementEndPoint(before) : Point{};
  move->icm.end = {x, y};
  move->icm.feed = feed;
  UpdateSegmentNormalForm(move);
  AppendToContainer(design, move);
  return move;
}

void InsertMissingMoves(DrawSink* dc, DesignDatabase& design) {
  Element* nest = design.container;
  if (nest == nullptr || nest->nest.first == nullptr) return;
  Element* previous = nullptr;
  bool moveSince = false;
  // The first element is never joined, and no move is made ahead of the first entity found. For
  // entities A, B, a move, then C, one move is added between A and B only.
  for (Element* e = nest->nest.first->next; e != nullptr; e = e->next) {
    if (IsMove(e)) {
      moveSince = true;
      continue;
    }
    if (!IsMoveJoinedEntity(e)) continue;
    if (previous != nullptr && !moveSince) {
      Element* move = MakeRapidMove(design, previous, e);
      // Inserting before the current element leaves the walk undisturbed, as its next pointer
      // still leads on.
      InsertBeforeInContainer(design, e, move);
      ++nest->nest.count;
      design.modified = 1;
      if (dc != nullptr) dc->DrawElement(design, *move, kPenByState);
    }
    previous = e;
    moveSince = false;
  }
}

// Walks backwards, so an instance is met before the moves leading to it. Only the nearest rapid
// before it can be flagged: in rapid, feed, part the rapid gets 1, while in rapid, part it gets 0.
void UpdateMoveChainFlags(Element* tail) {
  bool open = false;
  for (Element* e = tail; e != nullptr; e = e->prev) {
    if (IsAnnotationElement(e)) continue;
    if (e->kind == kNestElemKind) {
      open = true;
    } else if (IsMove(e)) {
      e->icm.leadsIntoFeed = 0;
      if (open && e->icm.feed == 0) {
        e->icm.leadsIntoFeed = IsMove(e->next) ? 1 : 0;
        open = false;
      }
    } else {
      open = false;
    }
  }
}

bool IsGroupInstanceWithLeads(const Element* e) {
  if (e == nullptr || e->kind != kNestElemKind || e->nestElem.definition == nullptr) return false;
  const Element* group = e->nestElem.definition;
  if (group->kind != kGroupKind) return false;
  // This flag alone settles it; otherwise one member with a lead-in, its own or its component's,
  // is enough.
  if (group->group.flagC != 0) return true;
  for (const Element* m = group->group.first; m != nullptr; m = m->next) {
    if (m->kind != kNestElemKind) continue;
    if ((m->nestElem.leadIn.type & 0xFF) != 0 || ComponentHasLeadIn(m->nestElem.definition)) return true;
  }
  return false;
}

void SnapMovesToGroupInstances(DesignDatabase& design) {
  Element* nest = design.container;
  if (nest == nullptr) return;
  Element* rapid = nullptr;
  for (Element* e = nest->nest.first; e != nullptr; e = e->next) {
    if (IsMove(e)) {
      // A later rapid replaces an earlier one, and feed moves leave it standing. In rapid, feed,
      // group it is therefore the rapid whose end is set, and the feed move stays as it was.
      if (e->icm.feed == 0) rapid = e;
      continue;
    }
    if (rapid != nullptr && IsGroupInstanceWithLeads(e)) {
      rapid->icm.end = Sequence().GetElementStartPoint(e, 0);
      UpdateSegmentNormalForm(rapid);
    }
    rapid = nullptr;
  }
}

namespace {

Element* MarkerElement(DesignDatabase& design, int kind, const Point& point, double size) {
  Element* marker = AllocateElement(design, kind);
  marker->marker.position = point;
  marker->marker.size = size;
  // Position and size are filled in before the extents are asked for. The cutting-order number is
  // not set here; CreateStopMarker assigns it for its marker.
  GetPlacedExtents(marker);
  AppendToContainer(design, marker);
  return marker;
}

}  // namespace

Element* CreateStopMarkerElement(DesignDatabase& design, const Point& point, double size) {
  return MarkerElement(design, kStopKind, point, size);
}

Element* CreateStartMarkerElement(DesignDatabase& design, const Point& point, double size) {
  return MarkerElement(design, kStartKind, point, size);
}

}  // namespace korv
