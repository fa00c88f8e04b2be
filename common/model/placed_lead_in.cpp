/*
 * Looks for a lead-in on the instance first, then on its component's first element, testing only
 * the low byte of each type.
 */
#include "common/model/placed_lead_in.h"

namespace korv {

bool PlacedComponentHasLeadIn(const Element* instance) {
  if (!IsPlacedInstance(instance)) return false;
  if ((instance->nestElem.leadIn.type & 0xFF) != 0) return true;
  const Element* component = instance->nestElem.definition;
  if (component->kind != kComponentKind || component->cmp.first == nullptr) return false;
  return (component->cmp.first->cmpElem.leadIn.type & 0xFF) != 0;
}

}  // namespace korv
