#include "jobqueue/store/program_path.h"

#include <cctype>

#include "platform/fs/win_path.h"

namespace korv {

std::optional<std::filesystem::path> ResolveProgramPath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    return ResolveWinPath(path);
  }
  return std::filesystem::path(path);
}

}  // namespace korv
