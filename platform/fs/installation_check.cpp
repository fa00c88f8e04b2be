#include "platform/fs/installation_check.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/win_path.h"
#include "platform/fs/windows_dir.h"

namespace korv {

std::optional<std::string> MissingInstallationText(std::initializer_list<const char*> configNames) {
  const std::filesystem::path windowsDir = WindowsDirectory();
  for (const char* name : configNames) {
    std::error_code ec;
    if (auto found = ResolveUnder(windowsDir, name); found && std::filesystem::is_regular_file(*found, ec)) {
      return std::nullopt;
    }
  }
  const char* first = configNames.size() ? *configNames.begin() : "";
  return "No installation was found in " + windowsDir.string() + ": it holds no " + first +
         ".\nSet KORVALINE_WINDIR to the windows folder of an installation.";
}

}  // namespace korv
