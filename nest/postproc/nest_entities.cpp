#include "nest/postproc/nest_entities.h"

#include "common/model/lead_types.h"

namespace korv {

bool UsesOwnLeads(const Element* instance) {
  const unsigned kind = instance->nestElem.leadIn.type & 0x1FFu;
  if (kind == 0 || kind == kLeadInNone) return false;
  const Element* component = instance->nestElem.definition;
  return component->cmp.first == nullptr || component->cmp.first->cmpElem.role != kRoleMajorWithPreCut;
}

Element* FirstElementOfRole(const Element* component, std::int8_t role) {
  if (component == nullptr || component->kind != kComponentKind) return nullptr;
  for (Element* e = component->cmp.first; e != nullptr; e = e->next) {
    if (e->kind == kComponentElemKind && e->cmpElem.role == role) return e;
  }
  return nullptr;
}

Element* FirstInstanceElementOfRole(const Element* instance, std::int8_t role) {
  if (IsComponentInstance(instance)) return FirstElementOfRole(instance->nestElem.definition, role);
  if (!IsGroupInstance(instance)) return nullptr;
  for (const Element* m = instance->nestElem.definition->group.first; m != nullptr; m = m->next) {
    if (Element* found = FirstInstanceElementOfRole(m, role)) return found;
  }
  return nullptr;
}

Point LoopReferencePoint(const Element* entity) {
  switch (entity->kind) {
    case kNestElemKind:
      if (IsGroupInstance(entity)) {
        const Element* member = entity->nestElem.definition->group.first;
        if (member != nullptr && member->kind == kNestElemKind) return member->nestElem.position;
      }
      return entity->nestElem.position;
    case kStopKind:
    case kStartKind:
      return entity->marker.position;
    case kTextKind:
      return entity->textData.position;
    case kIcmKind:
      return entity->icm.start;
    default:
      return {0, 0};
  }
}

bool GroupHasOwnPath(const Element* groupInstance) {
  return IsGroupInstance(groupInstance) && groupInstance->nestElem.definition->group.flagC != 0;
}

}  // namespace korv
