#pragma once
// What the file dialogs of both CAD programs share: the program's title
// (caption of their message boxes), the main window that owns the dialogs
// they open, and the file patterns remembered until the program ends.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/win/win_types.h"

namespace korv {

struct FileDialogEnvironment {
  HWND mainWindow = nullptr;
  std::string programTitle = "Design";
};

// The program-wide environment, set by each program at start-up.
FileDialogEnvironment& FileDialogs();

// The last pattern used for designs (kind 1), components (kind 2), nests
// (kind 3) and groups (kind 5); other kinds share one slot nobody reads.
std::string& LastFilePattern(int kind);

// Each "%s" of `format` in turn replaced by the next argument.
std::string FillText(std::string_view format, std::initializer_list<std::string_view> args);

// The messages of the data-tree dialogs.
inline constexpr const char kNoDataOnDriveText[] = "Can't find any Korvaline data on drive '%s'";
inline constexpr const char kInvalidFileNameText[] = "'%s' is not a valid filename\nPlease re-enter";
inline constexpr const char kFileMissingText[] = "File '%s' does not exist.\nPlease re-enter name";
inline constexpr const char kOverwriteFileText[] = "Overwrite existing file\n'%s' ?";

}  // namespace korv
