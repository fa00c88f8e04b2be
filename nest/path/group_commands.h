#pragma once
// Group/Create and Group/Dissolve: the selected placed parts, texts, stop
// markers and the moves between them become a group placed at the plate's
// origin (its file written at once), and a selected placed group goes back
// to nest entities where it was shown.
#include <string>

#include "common/files/part_files.h"
#include "common/model/design_database.h"

namespace korv {

// The placed group made from the selection, or none when nothing selected
// could go into it.
Element* CreateGroupFromSelection(DesignDatabase& design, const std::string& drive, const std::string& directory,
                                  const std::string& name, const std::string& description, PartFileContext& files);

// Every selected placed group is replaced by copies of its members, turned
// and mirrored as the group was and moved by its position; a group no
// longer placed anywhere is deleted.
void DissolveGroups(DesignDatabase& design);

}  // namespace korv
