#include "platform/fs/installation_check.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/win_path.h"
#include "platform/fs/windows_dir.h"

namespace korv {

std::optional<std::string> MissingInstallationText(std::initializer_list<const char*> configNames) {
  const std::filesystem::path windowsDir = WindowsDirectory();
  // The first name that stands there as something else (a named pipe, a
  // device, a folder) is what the user is told about: the file is there in
  // name and is no file, which "holds no" would deny.
  const char* standIn = nullptr;
  for (const char* name : configNames) {
    std::error_code ec;
    const auto found = ResolveUnder(windowsDir, name);
    if (!found) continue;
    if (std::filesystem::is_regular_file(*found, ec)) return std::nullopt;
    if (!standIn && std::filesystem::exists(*found, ec)) standIn = name;
  }
  const char* first = configNames.size() ? *configNames.begin() : "";
  const std::string cause =
      standIn ? std::string("its ") + standIn + " is not a file" : std::string("it holds no ") + first;
  return "No installation was found in " + windowsDir.string() + ": " + cause +
         ".\nSet KORVALINE_WINDIR to the windows folder of an installation.";
}

}  // namespace korv
