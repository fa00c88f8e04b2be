#pragma once
// Where a tape named to the viewer lies on this host. The programs that
// start the viewer name tapes by their Windows-style paths on the configured
// drives; a person at a terminal names them by host paths, absolute or
// relative to the folder the viewer was started in.
#include <filesystem>
#include <optional>
#include <string>

namespace korv {

// The host path of `tapeSpec`: a path with a drive letter or with
// backslashes is a Windows-style path; any other is a host path when a file
// lies there, else a Windows-style path relative to the current drive's
// folder. None when the path cannot name a file on this host.
std::optional<std::filesystem::path> TapeHostPath(const std::string& tapeSpec);

}  // namespace korv
