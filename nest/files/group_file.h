#pragma once
// The group file: a group definition's members (as nest file records,
// relative to the group's origin, held at angle 0 and not mirrored) and its
// own cutting path, beside the nests of its production directory. Group
// files are opened for each read or write and closed again; a save writes a
// new file and renames it over the old one. The older group layout is read
// as a plain component for the placements that still name one.
#include <string>

#include "common/files/part_files.h"
#include "common/model/design_database.h"

namespace korv {

struct NestLoadState;

inline constexpr const char kSaveGroupCaption[] = "Save Group";
// A group file that places its own group, directly or through others.
inline constexpr const char kGroupPlacesItselfText[] = "Group places itself\n%s";
inline constexpr const char kCantOpenFileBoxText[] = "%s\n%s";
inline constexpr const char kCantOpenFileWord[] = "Can't open file";
inline constexpr const char kCantWriteFileText[] = "Can't write %s!";

// The group file's bytes (the members turned back to the group's own
// orientation first, kerf taken off and put back around the members).
std::string BuildGroupFileBytes(DesignDatabase& design, Element* group, PartFileContext& files);
// Writes the group's file; 1 written, 0 when the user gave up or the write
// failed (the old file is then kept). Clears the group's changed mark.
int WriteGroupFile(DesignDatabase& design, Element* group, PartFileContext& files);

// Fills a group that holds only its drive, directory and name from its
// file; 1 read, 0 not (the load state says whether the user cancelled).
int LoadGroupDefinition(DesignDatabase& design, Element* group, PartFileContext& files, NestLoadState& state);
// The same outside a nest load.
int LoadGroupDefinition(DesignDatabase& design, Element* group, PartFileContext& files);

// Fills a component from a group file of the older layout; 1 read, 0 when
// the user gave up.
int ReadLegacyGroupFile(DesignDatabase& design, Element* component, PartFileContext& files);
// The same from the file's bytes; 0 when they do not hold together.
int ReadLegacyGroupBytes(DesignDatabase& design, Element* component, std::string_view bytes);

// The group file's path in the data tree, upper case; none when a part of
// it could leave its folder.
std::optional<std::string> GroupFilePath(const std::string& drive, const std::string& root,
                                         const std::string& directory, const std::string& name);

}  // namespace korv
