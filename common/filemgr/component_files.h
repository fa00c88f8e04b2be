#pragma once
// File-level work of the component and group file manager: the description
// and plate type read from a file's header, the questions asked before a
// component file is overwritten or used on another plate type, and moving
// and renaming component files with the document's components following.
//
// Questions go through a MessageSink (the dialog shows them as message
// boxes; tests answer them). Files are found in the current production
// folder of the program's configuration.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/files/part_files.h"
#include "common/model/services.h"
#include "common/paths/file_dialogs.h"

namespace korv {

struct DesignDatabase;

// The longest description the file manager shows.
inline constexpr std::size_t kChoiceDescriptionLength = 77;

// Texts of the questions and refusals.
inline constexpr const char kOverwriteDefinedText[] = "%s already exists - defined in\n%s\\%s\\%s\nOverwrite?";
inline constexpr const char kComponentPlateText[] = "The component '%s' was defined\nfor plate type '%s'\nUse anyway?";
inline constexpr const char kGroupPlateText[] = "The group '%s' was defined\nfor plate type '%s'\nUse anyway?";
inline constexpr const char kMoveOverwriteText[] = "%s already exists in %s\nOverwrite";
inline constexpr const char kMoveFileCaption[] = "Move File";

// Message box styles and answers used here (the window layer's values).
inline constexpr unsigned kFileMbYesNo = 0x0004;
inline constexpr unsigned kFileMbAbortRetryIgnore = 0x0002;
inline constexpr unsigned kFileMbIconStop = 0x0010;
inline constexpr unsigned kFileMbIconQuestion = 0x0020;
inline constexpr unsigned kFileMbIconExclamation = 0x0030;
inline constexpr unsigned kFileMbTaskModal = 0x2000;
inline constexpr int kFileIdAbort = 3;
inline constexpr int kFileIdYes = 6;

struct FileHeaderInfo {
  std::string description;
  std::int32_t plateType = 0;
};

// The description (77 characters at most, trailing blanks kept) and plate
// type of a component file's first header block; false (empty, 0) when the
// block is short or its plate-type field holds two spaces.
bool ParseComponentHeaderInfo(std::string_view block1, FileHeaderInfo& info);
// The plate type at byte 3 and the 77-character description at byte 29 of
// a group file header; false when the header is short.
bool ParseGroupHeaderInfo(std::string_view header, FileHeaderInfo& info);

// The design that defined a component file: from block 1 below version 3,
// from block 2 from version 3 on. Trailing blanks removed.
struct DefiningDesign {
  std::string drive;
  std::string directory;
  std::string name;
};
DefiningDesign ParseDefiningDesign(std::string_view header);

// Reads the header of the component (kind 2) or group (kind 5) file `name`
// of the current production folder. 1 when it gave its information; 0 with
// an empty description and plate type 0 otherwise (no message).
int ReadComponentFileInfo(std::string_view name, FileHeaderInfo& info);
int ReadGroupFileInfo(std::string_view name, FileHeaderInfo& info);

// Asked before a new component's file replaces an existing one: 1 to go on
// (no file, or Yes), 0 to stay (No, or Abort while the file cannot be read).
int ConfirmComponentOverwrite(std::string_view name, MessageSink& ui, const std::string& title);
// Asked before a component or group made for another plate type is used:
// 1 to go on, 0 to stay.
int ConfirmPlateType(std::string_view name, std::int32_t plateType, bool group, MessageSink& ui,
                     const std::string& title);

// Moves component file `name` from the current production folder to
// `targetFolder`: 0 on success, 1 on failure. An existing target is only
// replaced after Yes to the question; the source is removed only once the
// target holds all of its bytes, so a failed move loses nothing.
int MoveComponentFile(std::string_view targetFolder, std::string_view name, MessageSink& ui);
// Renames a component file of the current production folder: 1 on success,
// 0 on failure. An existing file of the new name is never replaced.
int RenameComponentFile(std::string_view oldName, std::string_view newName);

// Every component of the document named `oldName` (any case) takes the new
// name, or the folder as its directory; the document is marked modified
// when any did.
void RenameDocumentComponents(std::string_view oldName, std::string_view newName, DesignDatabase& design);
void SetComponentDirectory(std::string_view name, std::string_view folder, DesignDatabase& design);

}  // namespace korv
