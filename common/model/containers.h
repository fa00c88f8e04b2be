// Container primitives and the delete and dissolve operations of the kinds
// that own other records: profiles, components, drill hole sets, groups and
// the nest container.
//
// Operations that remove a record return the record that followed it in its
// list, so callers can walk a list while removing from it. Every one sets the
// document's modified flag. A DrawSink argument draws new elements; null
// draws nothing.
#pragma once

#include <string_view>

#include "common/model/design_database.h"

namespace korv {

// Member list of the current container. The caller of the insert and unlink
// operations keeps the member count.
void AppendToContainer(DesignDatabase& design, Element* element);
void InsertAfterInContainer(DesignDatabase& design, Element* after, Element* element);
void InsertBeforeInContainer(DesignDatabase& design, Element* before, Element* element);
void UnlinkFromContainer(DesignDatabase& design, Element* element);

// Searches the container from its last member for a placed instance whose
// definition is named `name` (case-insensitive), looking one level into
// placed groups of another name.
Element* FindGroupByName(DesignDatabase& design, std::string_view name);
// The first group definition (kind 30) of the element list named `name`.
Element* FindGroupDefinition(DesignDatabase& design, std::string_view name);

// Profiles.
void DeleteProfile(DesignDatabase& design, Element* profile);
Element* DissolveProfile(DesignDatabase& design, Element* profile);
void ReleaseProfileElement(DesignDatabase& design, Element* profile, Element* element,
                           bool deleteGeometry);

// Components.
Element* DeleteComponent(DesignDatabase& design, Element* component);
Element* DissolveComponent(DesignDatabase& design, Element* component, bool keep);
void ReleaseComponentElement(DesignDatabase& design, Element* component, Element* element,
                             bool fromKerfChain);
void ReleaseDescription(DesignDatabase& design, Element* description);

// Drill hole sets. Deleting a set leaves its holes as free points and circles.
Element* DeleteSet(DesignDatabase& design, DrawSink* dc, Element* set);
void ExplodeSetHole(DesignDatabase& design, DrawSink* dc, Element* set, Element* hole);

// Groups and the container.
Element* DeleteGroup(DesignDatabase& design, Element* group, bool force);
Element* DeleteContainer(DesignDatabase& design);
void DeleteContainerElement(DesignDatabase& design, Element* element, bool force);
void ReleaseContainerRecord(DesignDatabase& design, Element* element);

}  // namespace korv
