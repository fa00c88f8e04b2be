#pragma once
// Paths as the job queue programs name them ("c:\vendrake\system\jobqueue.dat")
// turned into host paths.
#include <filesystem>
#include <optional>
#include <string_view>

namespace korv {

// A path with a drive letter is resolved through the drive map; any other
// text is taken as a host path (tests and the host's own folders).
std::optional<std::filesystem::path> ResolveProgramPath(std::string_view path);

}  // namespace korv
