/*
 * Looks for the configuration file under its current name, then under its old one, and returns a
 * path in either case.
 */
#include "formshared/config_ini.h"

#include <optional>
#include <system_error>

#include "platform/fs/win_path.h"
#include "platform/fs/windows_dir.h"

namespace korv {

std::filesystem::path LocateConfigIni() {
  const std::filesystem::path windowsDir = WindowsDirectory();
  // File names in the Windows directory are matched without regard to case.
  std::optional<std::filesystem::path> config = ResolveUnder(windowsDir, kConfigIniName);
  std::error_code ec;
  if (config && std::filesystem::is_regular_file(*config, ec)) {
    // The size itself is not needed: the call sets ec when it fails, and then the old name is
    // tried.
    const auto size = std::filesystem::file_size(*config, ec);
    (void)size;
    if (!ec) return *config;
  }
  std::optional<std::filesystem::path> old = ResolveUnder(windowsDir, kOldConfigIniName);
  return old ? *old : windowsDir / kOldConfigIniName;
}

}  // namespace korv
