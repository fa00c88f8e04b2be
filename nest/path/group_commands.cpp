/*
 * Turns the selected parts, texts and stop markers of the open nest into a group, and turns placed
 * groups back into nest entities. Creation moves the records themselves from the nest's list to
 * the group's member list, links and marks them there, then places the new group and writes its
 * file. Dissolving copies the members instead, because other placements may still share the
 * definition. Both walk the nest list while changing it, so the successor is read before an entity
 * is touched, and both finish by filling in missing moves and renumbering.
 */
#include "nest/path/group_commands.h"

#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "nest/files/group_file.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/path/nest_order.h"

namespace korv {

namespace {

bool IsPartOrStop(const Element* e) { return e->kind == kNestElemKind || e->kind == kStopKind; }

// An activeIndex of -1 means not selected; 0 is already a valid place in the active set.
bool IsSelected(const Element* e) { return e->activeIndex >= 0; }

// Whether the next placed component or stop marker after `from` is
// selected (placed groups are passed over).
bool NextIsSelected(const Element* from) {
  for (const Element* e = from->next; e != nullptr; e = e->next) {
    if (e->kind == kStopKind || (e->kind == kNestElemKind && !IsGroupInstance(e))) return IsSelected(e);
  }
  return false;
}

void Deselect(DesignDatabase& design, Element* e) {
  if (IsSelected(e)) RemoveFromActiveSet(nullptr, design, e);
}

// The insertion point steps back to the predecessor before the unlink, while e->prev still names
// the neighbour in the nest. The record is kept, so the caller must either append it to a group or
// free it.
void TakeOut(DesignDatabase& design, Element* e) {
  if (design.program->cuttingInsertionPoint == e) design.program->cuttingInsertionPoint = e->prev;
  UnlinkFromContainer(design, e);
  --design.container->nest.count;
}

// Moves count as not cuttable here because LinkMembers handles them as links between members, not
// as members to be linked.
bool IsCuttableMember(const Element* e) {
  if (e->kind == kIcmKind) return false;
  if (e->kind == kNestElemKind) return e->nestElem.archived == 0 && e->nestElem.enslaved == 0;
  if (e->kind == kStopKind || e->kind == kStartKind) return e->marker.archived == 0;
  if (e->kind == kTextKind) return e->textData.archived == 0;
  return true;
}

// The group's last pointer needs no update, since the new element always has a member after it.
void InsertMemberBefore(Element* group, Element* before, Element* e) {
  e->next = before;
  e->prev = before->prev;
  if (before->prev != nullptr) {
    before->prev->next = e;
  } else {
    group->group.first = e;
  }
  before->prev = e;
}

// Between two cuttable members with nothing but other entities between
// them, a rapid move.
void LinkMembers(DesignDatabase& design, Element* group) {
  Element* previous = nullptr;
  bool moveSince = false;
  for (Element* e = group->group.first; e != nullptr; e = e->next) {
    if (e->kind == kIcmKind) {
      moveSince = true;
      continue;
    }
    if (!IsCuttableMember(e) || IsAnnotationElement(e)) continue;
    if (previous != nullptr && !moveSince) InsertMemberBefore(group, e, MakeRapidMove(design, previous, e));
    previous = e;
    moveSince = false;
  }
}

// The whole record is copied first and then everything that ties it to the original is reset: its
// number, links, place in the active set and lead list. The position moves by the group's
// position, because members are stored relative to the group's origin.
Element* CopyMember(DesignDatabase& design, const Element* member, const Point& by) {
  Element* copy = AllocateElement(design, member->kind);
  const std::uint32_t number = copy->number;
  *copy = *member;
  copy->number = number;
  copy->next = copy->prev = copy->copyNext = copy->copyPrev = nullptr;
  copy->activeIndex = -1;
  const auto move = [&by](Point& p) {
    p.x += by.x;
    p.y += by.y;
  };
  switch (copy->kind) {
    case kNestElemKind:
      copy->nestElem.leadFirst = copy->nestElem.leadLast = nullptr;
      move(copy->nestElem.position);
      break;
    case kTextKind:
      move(copy->textData.position);
      break;
    case kStopKind:
      move(copy->marker.position);
      break;
    case kIcmKind:
      move(copy->icm.start);
      move(copy->icm.end);
      // The normal form depends on the end points, so it is derived again once both have moved.
      UpdateSegmentNormalForm(copy);
      break;
    default:
      break;
  }
  return copy;
}

}  // namespace

Element* CreateGroupFromSelection(DesignDatabase& design, const std::string& drive, const std::string& directory,
                                  const std::string& name, const std::string& description, PartFileContext& files) {
  Element* nest = CurrentNestHeader(design);
  if (nest == nullptr || GetActiveCount(design) == 0) return nullptr;
  // The definition is made before it is known whether anything can go into it; it is released
  // again below if its member list stays empty, as when only moves were selected.
  Element* group = CreateGroupDefinition(design, drive, directory, name, description, nest->nest.materialNumber);
  group->group.flagM = 1;
  std::uint32_t rest = 1;
  std::uint32_t inGroup = 1;
  bool previousMoved = false;
  // Gives moves that stand before the first part a right-hand neighbour; they have no left-hand
  // one, so previousMoved starts false.
  bool nextMoved = NextIsSelected(nest->nest.first);
  for (Element* e = nest->nest.first; e != nullptr;) {
    Element* next = e->next;
    if (IsPartOrStop(e)) {
      const bool selected = IsSelected(e);
      previousMoved = selected;
      nextMoved = NextIsSelected(e);
      if (selected) {
        Deselect(design, e);
        TakeOut(design, e);
        AppendGroupMember(group, e);
        e->order = inGroup++;
      } else {
        e->order = rest++;
      }
    } else if (e->kind == kTextKind && IsSelected(e)) {
      Deselect(design, e);
      TakeOut(design, e);
      AppendGroupMember(group, e);
    } else if (e->kind == kIcmKind) {
      Deselect(design, e);
      // A move follows its two neighbours. With A and B selected out of A, B, C, D, the move A-B
      // goes into the group, B-C is freed because its ends part, and C-D stays in the nest. The
      // orders become A 1, B 2 in the group and C 1, D 2 in the nest, so the placed group gets 3.
      if (previousMoved && nextMoved) {
        TakeOut(design, e);
        AppendGroupMember(group, e);
      } else if (previousMoved != nextMoved) {
        TakeOut(design, e);
        FreeElementRecord(design, e);
      }
    }
    e = next;
  }
  if (group->group.first == nullptr) {
    ReleaseElement(design, group);
    return nullptr;
  }
  // The rapids must be in before the chain marks are set, because two members standing side by
  // side without a move between them would be marked as chained.
  LinkMembers(design, group);
  MarkGroupChains(group);
  // Closes the gaps left in the nest. The second call, after the group is placed, links the new
  // instance as well.
  InsertMissingMoves(nullptr, design);
  // Placed at the origin, unturned and unmirrored, so the members keep the plate coordinates they
  // had as nest entities.
  Element* placed = CreatePlacedInstance(design, group, {0, 0}, 0, 1, 0, 0, 0);
  placed->order = rest++;
  InsertMissingMoves(nullptr, design);
  WriteGroupFile(design, group, files);
  RenumberNest(design);
  return placed;
}

void DissolveGroups(DesignDatabase& design) {
  Element* nest = CurrentNestHeader(design);
  if (nest == nullptr) return;
  for (Element* e = nest->nest.first; e != nullptr;) {
    Element* next = e->next;
    if (!IsSelected(e)) {
      e = next;
      continue;
    }
    Deselect(design, e);
    if (!IsGroupInstance(e)) {
      e = next;
      continue;
    }
    Element* group = e->nestElem.definition;
    // The members stand as the group is shown: turned and mirrored with it.
    RefreshInstance(e);
    const Point by = e->nestElem.position;
    // The predecessor is read before the group is taken out; the copies are then inserted one
    // behind the other from there, so X, group, Y becomes X, A, move, B, Y with the cutting order
    // kept.
    Element* after = e->prev;
    TakeOut(design, e);
    std::vector<Element*> copies;
    for (const Element* m = group->group.first; m != nullptr; m = m->next) {
      if (m->kind != kNestElemKind && m->kind != kTextKind && m->kind != kStopKind && m->kind != kIcmKind) continue;
      Element* copy = CopyMember(design, m, by);
      InsertAfterInContainer(design, after, copy);
      ++nest->nest.count;
      after = copy;
      copies.push_back(copy);
    }
    FreeElementRecord(design, e);
    // A second pass, so that each copy's neighbours are already in the list when its adjacent
    // moves are updated.
    for (Element* copy : copies) {
      if (copy->kind == kNestElemKind) RefreshInstance(copy);
      if (copy->kind == kNestElemKind || copy->kind == kStopKind) {
        if (copy->kind == kStopKind) GetPlacedExtents(copy);
        UpdateAdjacentMoves(nullptr, design, copy);
      }
    }
    // Asked only after the instance has left the nest, otherwise it would itself keep the
    // definition in use.
    if (FindGroupByName(design, group->name) == nullptr) DeleteGroup(design, group, false);
    e = next;
  }
  InsertMissingMoves(nullptr, design);
  RenumberNest(design);
  design.modified = 1;
}

}  // namespace korv
