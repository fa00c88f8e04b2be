#pragma once
// The nest file: the plate, the placed components and groups, texts,
// markers, dimensions, moves, skeleton parameters and the nest's options,
// as a 203-byte header and 29-byte records with MBF reals. Version 5 is
// written; versions -1 to 5 are read.
//
// The nest's file stays held, without sharing, from the moment it is read
// or saved until the nest is closed or saved under another name, through
// the shared data file: no other user can open it meanwhile. A save writes
// a complete new file beside it and renames it over the old one, so a
// failed save never leaves half a nest behind.
#include <optional>
#include <string>
#include <string_view>

#include "common/files/part_files.h"
#include "common/model/design_database.h"

namespace korv {

inline constexpr const char kOpenNestCaption[] = "Open Nest";
inline constexpr const char kSaveNestCaption[] = "Save Nest";
inline constexpr const char kLoadedNestText[] = "Loaded nest file - %s";
// Start markers made for a file's datum are this many pixels big.
inline constexpr int kDatumMarkerPixels = 10;

// "<drive><root>\user\prod\<directory>\nest\<name>" in upper case; none
// when a part of it could leave its folder.
std::optional<std::string> NestFilePath(const Element* header, const PartFileContext& files);

// The file's bytes for the nest: the chain marks brought up to date, the
// kerf taken off around the records and put back, changed group files
// written on the way. `view` is the view window stored in the header.
std::string BuildNestFileBytes(DesignDatabase& design, Element* header, PartFileContext& files,
                               const ViewWindow& view);

// Writes the nest's file and holds it; 1 written (the modified flag is
// cleared), 0 after the user gave up or a failed write was reported (the
// old file and the modified flag stay).
int WriteNestFile(DesignDatabase& design, Element* header, PartFileContext& files);

// Reads the nest the document's header names into the document; 1 read
// (the file is then held), 0 when the user gave up, a missing part file's
// question was cancelled or the file is no nest file.
int ReadNestFile(DrawSink* dc, DesignDatabase& design, PartFileContext& files);

// Reads nest file bytes into the document's (empty) nest; 1 read, 0 when
// cancelled. `versionRefused` is set for a version the reader does not know
// (nothing is then read).
int LoadNestFileBytes(DrawSink* dc, DesignDatabase& design, std::string_view bytes, PartFileContext& files,
                      bool* versionRefused = nullptr);

// Lets go of the held nest file.
void CloseNestFile();
// Holds the nest's own file again (an open that failed or was cancelled
// has let it go); false when it cannot be held.
bool HoldNestFile(const Element* header, const PartFileContext& files);

}  // namespace korv
