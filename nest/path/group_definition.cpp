/*
 * Builds group definitions and keeps their two linked lists, the placed members and the group's
 * own cutting path. Both lists grow only at the tail, and each append sets flagM, the mark that
 * the group file must be written again. The chain marks are worked out afterwards from the
 * finished member list, so they must be set again when members or the moves between them change.
 */
#include "nest/path/group_definition.h"

#include "common/model/cutting_sequence.h"

namespace korv {

Element* CreateGroupDefinition(DesignDatabase& design, const std::string& drive, const std::string& directory,
                               const std::string& name, const std::string& description, std::int32_t material) {
  Element* group = AppendElement(design, kGroupKind);
  group->drive = drive.substr(0, kDocumentTextLength);
  group->directory = directory.substr(0, kDocumentTextLength);
  group->name = name.substr(0, kDocumentTextLength);
  group->description = description.substr(0, 79);
  GroupData& g = group->group;
  g.materialNumber = material;
  g.mirror = 1;
  g.angle = 0.0;
  // With no nest open the half width stays 0; with a nest kerf of 3.0 it becomes 1.5.
  const Element* nest = design.container;
  g.kerfWidth = nest != nullptr && nest->kind == kNestKind ? nest->nest.kerf / 2.0 : 0.0;
  return group;
}

int NestHasGroups(const Element* header) {
  if (header == nullptr) return 0;
  for (const Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (IsGroupInstance(e)) return 1;
  }
  return 0;
}

// The segment comes back linked but without geometry, which the caller fills in. flagC is raised
// here and has to be cleared by whoever removes the last segment.
Element* CreateGroupPathSegment(DesignDatabase& design, Element* group) {
  Element* segment = AllocateElement(design, kGroupPathKind);
  GroupData& g = group->group;
  segment->prev = g.pathLast;
  segment->next = nullptr;
  if (g.pathLast != nullptr) g.pathLast->next = segment;
  g.pathLast = segment;
  if (g.pathFirst == nullptr) g.pathFirst = segment;
  g.flagM = 1;
  g.flagC = 1;
  return segment;
}

// The element's old links are overwritten, so it must already be out of any other list.
void AppendGroupMember(Element* group, Element* element) {
  GroupData& g = group->group;
  element->prev = g.last;
  element->next = nullptr;
  if (g.last != nullptr) g.last->next = element;
  g.last = element;
  if (g.first == nullptr) g.first = element;
  // The member list changed: the group file must be written again (a
  // reader that appends clears the mark once the file is in).
  g.flagM = 1;
}

// Walking from the tail, chain tells whether the member just passed can be reached by feed alone.
// For A, feed move, B, rapid, C: C gets 0, the rapid clears the carry so B gets 0, the feed move
// leaves it standing and A gets 1. An archived or enslaved member, a stop or a text also breaks
// the chain.
void MarkGroupChains(Element* group) {
  std::int8_t chain = 0;
  for (Element* e = group->group.last; e != nullptr; e = e->prev) {
    if (e->kind == kNestElemKind) {
      if (e->nestElem.enslaved != 0 || e->nestElem.archived != 0) {
        e->nestElem.chain = 0;
        chain = 0;
      } else {
        e->nestElem.chain = chain;
        chain = 1;
      }
    } else if (e->kind == kIcmKind && e->icm.feed != 0) {
      continue;
    } else {
      chain = 0;
    }
  }
}

}  // namespace korv
