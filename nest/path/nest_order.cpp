#include "nest/path/nest_order.h"

#include "common/model/containers.h"

namespace korv {

namespace {

// Numbers one list from `counter` on; returns the counter after it.
std::int32_t NumberList(Element* first, std::int32_t counter) {
  for (Element* e = first; e != nullptr; e = e->next) {
    e->order = 0;
    if (e->kind == kNestElemKind) {
      const NestElemData& p = e->nestElem;
      if (p.enslaved != 0 || p.archived != 0 || p.definition == nullptr) continue;
      if (p.definition->kind == kGroupKind) {
        e->order = static_cast<std::uint32_t>(counter - 1);
        counter += NumberNestEntities(p.definition);
      } else {
        e->order = static_cast<std::uint32_t>(counter++);
      }
    } else if ((e->kind == kStartKind || e->kind == kStopKind) && e->marker.archived == 0) {
      e->order = static_cast<std::uint32_t>(counter++);
    }
  }
  return counter;
}

}  // namespace

bool IsFixedRunEntity(const Element* e) {
  return (e->kind == kNestElemKind && e->nestElem.enslaved != 0) || IsArchivedElement(e);
}

bool IsArchivedElement(const Element* e) {
  switch (e->kind) {
    case kNestElemKind:
      return e->nestElem.archived != 0;
    case kTextKind:
      return e->textData.archived != 0;
    case kHeadSpacingKind:
      return e->headSpacing.archived != 0;
    case kStopKind:
    case kStartKind:
      return e->marker.archived != 0;
    case kIcmKind:
      return e->icm.archived != 0;
    default:
      return false;
  }
}

void MoveArchivedToFront(DesignDatabase& design) {
  Element* nest = design.container;
  if (nest == nullptr || nest->nest.first == nullptr) return;
  Element* insertion = nest->nest.first;
  bool passedOther = false;
  Element* e = insertion->next;
  while (e != nullptr) {
    Element* next = e->next;
    if (IsFixedRunEntity(e)) {
      if (passedOther) {
        UnlinkFromContainer(design, e);
        InsertAfterInContainer(design, insertion, e);
      }
      insertion = e;
    } else {
      passedOther = true;
    }
    e = next;
  }
  design.program->cuttingInsertionPoint = insertion;
}

std::int32_t NumberNestEntities(Element* group) {
  if (group == nullptr || group->kind != kGroupKind) return 0;
  return NumberList(group->group.first, 1) - 1;
}

void RenumberNest(DesignDatabase& design) {
  Element* nest = design.container;
  if (nest == nullptr) return;
  design.program->nextCuttingOrder = NumberList(nest->nest.first, 1);
}

}  // namespace korv
