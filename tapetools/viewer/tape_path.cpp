#include "tapetools/viewer/tape_path.h"

#include <cctype>
#include <system_error>

#include "platform/fs/win_path.h"

namespace korv {
namespace {

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

}  // namespace

std::optional<std::filesystem::path> TapeHostPath(const std::string& tapeSpec) {
  if (tapeSpec.empty()) return std::nullopt;
  if (!HasDriveLetter(tapeSpec) && tapeSpec.find('\\') == std::string::npos) {
    std::error_code error;
    std::filesystem::path host = std::filesystem::absolute(tapeSpec, error);
    if (!error && std::filesystem::is_regular_file(host, error)) return host;
  }
  return ResolveWinPath(tapeSpec);
}

}  // namespace korv
