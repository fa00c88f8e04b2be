#pragma once
// A group definition whose members are placed instances of one definition,
// side by side along x, as the tests of groups build them.
#include <initializer_list>

#include "nest/path/group_definition.h"

namespace korv::testing {

inline Element* GroupAlongX(DesignDatabase& design, const char* name, Element* definition,
                            std::initializer_list<double> xs) {
  Element* group = CreateGroupDefinition(design, "c:", "job1", name, "", 0);
  for (double x : xs) {
    Element* member = AllocateElement(design, kNestElemKind);
    member->nestElem.definition = definition;
    member->nestElem.mirror = 1;
    member->nestElem.position = {x, 0};
    AppendGroupMember(group, member);
  }
  return group;
}

}  // namespace korv::testing
