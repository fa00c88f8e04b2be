/*
 * Finds the host file for a tape name, trying host paths first unless a drive letter or backslash
 * marks the name as Windows-style.
 */
#include "tapetools/viewer/tape_path.h"

#include <system_error>

#include "platform/fs/win_path.h"

namespace korv {

std::optional<std::filesystem::path> TapeHostPath(const std::string& tapeSpec) {
  if (tapeSpec.empty()) return std::nullopt;
  if (!HasDriveLetter(tapeSpec) && tapeSpec.find('\\') == std::string::npos) {
    // Failures land in error instead of being thrown, and the name then goes to ResolveWinPath.
    std::error_code error;
    std::filesystem::path host = std::filesystem::absolute(tapeSpec, error);
    if (!error && std::filesystem::is_regular_file(host, error)) return host;
  }
  return ResolveWinPath(tapeSpec);
}

}  // namespace korv
