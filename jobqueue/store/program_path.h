#pragma once
// Paths as the job queue programs name them ("c:\vendrake\system\jobqueue.dat")
// turned into host paths.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/named_file.h"

namespace korv {

// A path with a drive letter is resolved through the drive map; any other
// text is taken as a host path (tests and the host's own folders).
std::optional<std::filesystem::path> ResolveProgramPath(std::string_view path);

// The tape of a job in a production directory, d:<root>\user\prod\<dir>\tape\<file>,
// and in an AVL directory, d:\nest\user\<dir>\tape\<file>; none when the
// drive, root, directory or file could lead out of the tree.
std::optional<std::string> ProductionTapePath(std::string_view drive, std::string_view root, std::string_view directory,
                                              std::string_view file);
std::optional<std::string> AvlTapePath(std::string_view drive, std::string_view directory, std::string_view file);

}  // namespace korv
