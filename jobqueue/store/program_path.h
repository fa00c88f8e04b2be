#pragma once
// Paths as the job queue programs name them ("c:\vendrake\system\jobqueue.dat")
// turned into host paths.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// A path with a drive letter is resolved through the drive map; any other
// text is taken as a host path (tests and the host's own folders).
std::optional<std::filesystem::path> ResolveProgramPath(std::string_view path);

// A path from outside that must stay on the drives: a tape's path as a job
// line holds it ("d:\...\x.tap"), where anyone who can write the job queue
// file may have put any text, and the folders of the post box. Only a path
// from the root of a mapped drive is one, resolved through the drive map. A
// host path ("/etc/passwd"), a path relative to the process's folder
// ("REL.TAP"), a drive-relative one ("c:x.tap"), a name with a colon that
// is no drive ("drop:\x") or an unmapped drive give none.
std::optional<std::filesystem::path> ResolveDrivePath(std::string_view path);

// The tape of a job in a production directory, d:<root>\user\prod\<dir>\tape\<file>,
// and in an AVL directory, d:\nest\user\<dir>\tape\<file>; none when the
// drive, root, directory or file could lead out of the tree.
std::optional<std::string> ProductionTapePath(std::string_view drive, std::string_view root, std::string_view directory,
                                              std::string_view file);
std::optional<std::string> AvlTapePath(std::string_view drive, std::string_view directory, std::string_view file);

}  // namespace korv
