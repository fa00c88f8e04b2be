#pragma once
// Group definitions (kind 30): a set of nest entities stored once, in its
// own group file, and placed on plates by name, with an optional cutting
// path of its own (kind-31 segments, coordinates relative to the group's
// origin). Here are their constructors and the queries and chain marks the
// files, the commands and the cutting path use.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/model/design_database.h"

namespace korv {

// A group definition with its four texts (the description cut at 79
// bytes), empty lists, held at angle 0 and not mirrored, its kerf width
// half the open nest's nozzle size. It sits in the document's element list,
// in no container.
Element* CreateGroupDefinition(DesignDatabase& design, const std::string& drive, const std::string& directory,
                               const std::string& name, const std::string& description, std::int32_t material);

// 1 when the nest list holds a placed group.
int NestHasGroups(const Element* header);

// A new segment appended to the group's own cutting path; the group is
// then marked changed and as having a path.
Element* CreateGroupPathSegment(DesignDatabase& design, Element* group);

// Appends an element to the group's member list.
void AppendGroupMember(Element* group, Element* element);

// Chain bytes of the group's placed members, from its tail: an active
// member reached from the next one through feed moves only gets 1.
void MarkGroupChains(Element* group);

}  // namespace korv
