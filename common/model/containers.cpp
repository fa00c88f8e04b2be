/*
 * Edits the member list of the design's current container and takes apart records that own lists
 * of their own. Deletion runs downwards: the container gives up its members, a placed member its
 * definition, a component its hole sets and profiles. Those last two can be shared, so a component
 * first lowers the target's users, and the target's own delete does nothing while users remain.
 * Placed definitions carry no such count; without force, a search of the container by name decides
 * whether one is still needed. The insert and unlink operations require design.container to be
 * set.
 */
#include "common/model/containers.h"

#include "common/model/active_set.h"
#include "platform/text/ansi_case.h"

namespace korv {

namespace {

// Unlinks a record from a list given by its first and last pointers.
void UnlinkFromList(Element*& first, Element*& last, Element* element) {
  // An end pointer moves only when it names this element, so a record with null links that is not
  // in the list leaves both ends as they are.
  if (element->prev != nullptr) {
    element->prev->next = element->next;
  } else if (first == element) {
    first = element->next;
  }
  if (element->next != nullptr) {
    element->next->prev = element->prev;
  } else if (last == element) {
    last = element->prev;
  }
  // A caller that needs the old neighbours must read them before this; the loops below start again
  // from the list's first record instead.
  element->next = nullptr;
  element->prev = nullptr;
}

// Gives back one use of a shared hole set or profile and ignores other kinds. It deletes nothing;
// callers decide that afterwards from the lowered count.
void LowerUsers(Element* target) {
  if (target == nullptr) return;
  if (target->kind == kSetKind) {
    --target->set.users;
  } else if (target->kind == kProfileKind) {
    --target->profile.users;
  }
}

// The insertion point of the cutting sequence never stays on a member that
// is about to go: it moves to the member's predecessor. Called before the
// member is unlinked.
void ForgetInsertionPoint(DesignDatabase& design, Element* member) {
  if (design.program->cuttingInsertionPoint == member) {
    design.program->cuttingInsertionPoint = member->prev;
  }
}

// Deletes the definition of a placed instance, whatever its kind.
void DeleteDefinition(DesignDatabase& design, Element* definition, bool force) {
  if (definition == nullptr) return;
  if (definition->kind == kGroupKind) {
    DeleteGroup(design, definition, force);
  } else if (definition->kind == kComponentKind) {
    DeleteComponent(design, definition);
  }
}

}  // namespace

// Needs a current container. Unlike the two inserts below, it raises the member count itself.
void AppendToContainer(DesignDatabase& design, Element* element) {
  Element* nest = design.container;
  element->next = nullptr;
  element->prev = nest->nest.last;
  if (nest->nest.last != nullptr) {
    nest->nest.last->next = element;
  } else {
    nest->nest.first = element;
  }
  nest->nest.last = element;
  ++nest->nest.count;
  design.modified = 1;
}

void InsertAfterInContainer(DesignDatabase& design, Element* after, Element* element) {
  Element* nest = design.container;
  element->prev = after;
  // The old follower is read here before after->next is overwritten; the other way round, the rest
  // of the list would be lost.
  element->next = after->next;
  if (after->next != nullptr) {
    after->next->prev = element;
  } else {
    nest->nest.last = element;
  }
  after->next = element;
  design.modified = 1;
}

void InsertBeforeInContainer(DesignDatabase& design, Element* before, Element* element) {
  Element* nest = design.container;
  element->next = before;
  element->prev = before->prev;
  if (before->prev != nullptr) {
    before->prev->next = element;
  } else {
    nest->nest.first = element;
  }
  before->prev = element;
  design.modified = 1;
}

// The record stays allocated and the member count unchanged; DeleteContainerElement and
// ReleaseContainerRecord see to both after calling this.
void UnlinkFromContainer(DesignDatabase& design, Element* element) {
  Element* nest = design.container;
  UnlinkFromList(nest->nest.first, nest->nest.last, element);
  design.modified = 1;
}

Element* FindGroupByName(DesignDatabase& design, std::string_view name) {
  Element* nest = design.container;
  if (nest == nullptr) return nullptr;
  for (Element* member = nest->nest.last; member != nullptr; member = member->prev) {
    if (member->kind != kNestElemKind) continue;
    Element* definition = member->nestElem.definition;
    if (definition == nullptr) continue;
    if (definition->kind == kGroupKind) {
      if (EqualsAsciiNoCase(definition->name, name)) return member;
      // A match here returns the inner placement, which lies in the group's list, not the
      // container's. If the last member places group A holding part B, a search for "b" returns
      // that inner B even when an earlier member places B directly.
      for (Element* inner = definition->group.first; inner != nullptr; inner = inner->next) {
        if (inner->kind == kNestElemKind && inner->nestElem.definition != nullptr &&
            EqualsAsciiNoCase(inner->nestElem.definition->name, name)) {
          return inner;
        }
      }
    } else if (definition->kind == kComponentKind && EqualsAsciiNoCase(definition->name, name)) {
      return member;
    }
  }
  return nullptr;
}

// Searches the design's element list, not the container, so a listed group that is placed nowhere
// is found too.
Element* FindGroupDefinition(DesignDatabase& design, std::string_view name) {
  // From the tail: of two definitions of one name, the one loaded last wins.
  for (Element* element = design.last; element != nullptr; element = element->prev) {
    if (element->kind == kGroupKind && EqualsAsciiNoCase(element->name, name)) return element;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Profiles

void ReleaseProfileElement(DesignDatabase& design, Element* profile, Element* element,
                           bool deleteGeometry) {
  if (IsProfileElementKind(element->kind)) {
    Element* geometry = element->pfElem.base;
    if (geometry != nullptr) {
      if (geometry->useCount > 0) --geometry->useCount;
      // Dissolving shows the geometry again at once. Deleting frees it only if it is hidden and
      // this was its last use: with a use count of 2, the first release leaves 1 and the geometry
      // stays, and the second reaches 0 and frees it.
      if (!deleteGeometry) {
        geometry->hidden = 0;
      } else if (geometry->hidden != 0 && geometry->useCount == 0) {
        ReleaseElement(design, geometry);
      }
    }
  }
  UnlinkFromList(profile->profile.first, profile->profile.last, element);
  FreeElementRecord(design, element);
  --profile->profile.count;
}

void DeleteProfile(DesignDatabase& design, Element* profile) {
  if (profile == nullptr || profile->profile.users >= 1) return;
  while (profile->profile.first != nullptr) {
    ReleaseProfileElement(design, profile, profile->profile.first, true);
  }
  ReleaseElement(design, profile);
}

Element* DissolveProfile(DesignDatabase& design, Element* profile) {
  if (profile == nullptr) return nullptr;
  // A profile in use is left whole, and its follower is returned so that a walk over the element
  // list can go on.
  if (profile->profile.users > 0) return profile->next;
  while (profile->profile.first != nullptr) {
    ReleaseProfileElement(design, profile, profile->profile.first, false);
  }
  return ReleaseElement(design, profile);
}

// ---------------------------------------------------------------------------
// Components

void ReleaseComponentElement(DesignDatabase& design, Element* component, Element* element,
                             bool fromKerfChain) {
  // Only the main list is counted in cmp.count. The element's target is not touched here, so
  // callers lower its users first, while the element can still be read.
  if (fromKerfChain) {
    UnlinkFromList(component->cmp.kerfFirst, component->cmp.kerfLast, element);
  } else {
    UnlinkFromList(component->cmp.first, component->cmp.last, element);
    --component->cmp.count;
  }
  FreeElementRecord(design, element);
}

void ReleaseDescription(DesignDatabase& design, Element* description) {
  if (description == nullptr) return;
  FreeElementRecord(design, description);
}

Element* DeleteComponent(DesignDatabase& design, Element* component) {
  if (component == nullptr) return nullptr;
  // Other kinds can come through here with the same element lists, but only a component has its
  // description released.
  if (component->kind == kComponentKind) {
    ReleaseDescription(design, component->cmp.description);
    component->cmp.description = nullptr;
  }
  while (Element* element = component->cmp.first) {
    Element* target = element->cmpElem.target;
    // Users must drop before the delete, which refuses a target still in use. For a profile shared
    // by two components, the first deletion takes users from 2 to 1 and keeps it; the second
    // reaches 0 and deletes it.
    if (target != nullptr && element->cmpElem.role == kRoleHoleSet) {
      LowerUsers(target);
      DeleteSet(design, nullptr, target);
    } else if (target != nullptr) {
      LowerUsers(target);
      DeleteProfile(design, target);
    }
    ReleaseComponentElement(design, component, element, false);
  }
  while (Element* element = component->cmp.kerfFirst) {
    Element* target = element->cmpElem.target;
    // Hole sets in the kerf chain are passed over with their users unchanged, as in
    // DissolveComponent.
    if (target != nullptr && target->kind != kSetKind) {
      LowerUsers(target);
      DeleteProfile(design, target);
    }
    ReleaseComponentElement(design, component, element, true);
  }
  return ReleaseElement(design, component);
}

Element* DissolveComponent(DesignDatabase& design, Element* component, bool keep) {
  if (component == nullptr) return nullptr;
  while (Element* element = component->cmp.first) {
    Element* target = element->cmpElem.target;
    if (target != nullptr && element->cmpElem.role == kRoleHoleSet) {
      LowerUsers(target);
      // The set outlives the component and becomes visible once no user is left.
      if (target->set.users == 0) target->hidden = 0;
    } else if (target != nullptr) {
      LowerUsers(target);
      // Profiles in other roles survive with one user fewer; DeleteProfile still spares this one
      // if another user remains.
      if (element->cmpElem.role == 4) DeleteProfile(design, target);
    }
    ReleaseComponentElement(design, component, element, false);
  }
  while (Element* element = component->cmp.kerfFirst) {
    Element* target = element->cmpElem.target;
    if (target != nullptr && target->kind != kSetKind) LowerUsers(target);
    ReleaseComponentElement(design, component, element, true);
  }
  // Taken only now: dissolving may have freed the records that followed.
  Element* next = component->next;
  // The plate record that DeleteContainer passes in lies in the container's list, so it must leave
  // through the container operations; keep has no effect on it.
  if (component->kind != kComponentKind) {
    ReleaseContainerRecord(design, component);
    return next;
  }
  // A kept component stays in the element list with its description but without elements.
  if (keep) return next;
  ReleaseDescription(design, component->cmp.description);
  component->cmp.description = nullptr;
  return ReleaseElement(design, component);
}

// ---------------------------------------------------------------------------
// Drill hole sets

void ExplodeSetHole(DesignDatabase& design, DrawSink* dc, Element* set, Element* hole) {
  Element* made = nullptr;
  // The geometry is copied into a new top-level element before the hole is freed. A hole of
  // another geometry kind is freed without a replacement.
  if (hole->setElem.geometryKind == 1) {
    made = AppendElement(design, kPointKind);
    made->point = hole->setElem.geometry.point;
  } else if (hole->setElem.geometryKind == 3) {
    made = AppendElement(design, kCircleKind);
    made->circle = hole->setElem.geometry.circle;
  }
  if (made != nullptr && dc != nullptr) dc->DrawElement(design, *made, kPenByState);
  UnlinkFromList(set->set.first, set->set.last, hole);
  FreeElementRecord(design, hole);
}

Element* DeleteSet(DesignDatabase& design, DrawSink* dc, Element* set) {
  if (set == nullptr) return nullptr;
  if (set->set.users > 0) return set->next;
  while (set->set.first != nullptr) ExplodeSetHole(design, dc, set, set->set.first);
  // The follower is read after the holes have been appended, so for a set at the end of the list
  // it is the first new point or circle, and a walk goes on to visit those.
  Element* next = ReleaseElement(design, set);
  --design.setCount;
  design.modified = 1;
  return next;
}

// ---------------------------------------------------------------------------
// Groups and the container

Element* DeleteGroup(DesignDatabase& design, Element* group, bool force) {
  if (group == nullptr) return nullptr;
  while (Element* member = group->group.first) {
    ForgetInsertionPoint(design, member);
    // Unlinking comes before the searches below, so this member cannot be found as a remaining use
    // of its own definition.
    UnlinkFromList(group->group.first, group->group.last, member);
    if (member->kind == kNestElemKind) {
      Element* definition = member->nestElem.definition;
      // For a group placing A, B and A again, the first A sees the later one and keeps the
      // definition; the decision to delete falls to the last A.
      bool usedLater = false;
      for (Element* later = group->group.first; later != nullptr; later = later->next) {
        if (later->kind == kNestElemKind && later->nestElem.definition == definition) {
          usedLater = true;
          break;
        }
      }
      // A definition still used by a later member is kept even with force, so
      // it is never deleted twice.
      bool keepDefinition =
          definition == nullptr || usedLater ||
          (!force && FindGroupByName(design, definition->name) != nullptr);
      if (!keepDefinition) DeleteDefinition(design, definition, force);
    }
    // Texts, stops, moves and any other member go with their record.
    FreeElementRecord(design, member);
  }
  while (Element* path = group->group.pathFirst) {
    UnlinkFromList(group->group.pathFirst, group->group.pathLast, path);
    FreeElementRecord(design, path);
  }
  return ReleaseElement(design, group);
}

void DeleteContainerElement(DesignDatabase& design, Element* element, bool force) {
  Element* nest = design.container;
  ForgetInsertionPoint(design, element);
  UnlinkFromContainer(design, element);
  if (element->kind == kNestElemKind) {
    Element* definition = element->nestElem.definition;
    // The element is already unlinked, so the search sees only the remaining placements. With two
    // placements of one part, deleting the first keeps the definition and deleting the second
    // removes it. Force skips the search.
    if (definition != nullptr &&
        (force || FindGroupByName(design, definition->name) == nullptr)) {
      DeleteDefinition(design, definition, force);
    }
  }
  FreeElementRecord(design, element);
  --nest->nest.count;
}

// Removes the member alone: unlike DeleteContainerElement, it leaves a placed definition
// untouched.
void ReleaseContainerRecord(DesignDatabase& design, Element* element) {
  Element* nest = design.container;
  ForgetInsertionPoint(design, element);
  UnlinkFromContainer(design, element);
  FreeElementRecord(design, element);
  if (nest != nullptr) --nest->nest.count;
}

Element* DeleteContainer(DesignDatabase& design) {
  Element* nest = design.container;
  if (nest == nullptr) return nullptr;
  // The first member is the plate record, which is dissolved; any other
  // first member is deleted like the rest.
  Element* first = nest->nest.first;
  if (first != nullptr && first->kind == kPlateKind) {
    DissolveComponent(design, first, false);
  }
  while (nest->nest.first != nullptr) DeleteContainerElement(design, nest->nest.first, false);
  // By now the member list is empty. Freeing the header also clears design.container, which
  // ReleaseElement does when the two match.
  return ReleaseElement(design, nest);
}

}  // namespace korv
