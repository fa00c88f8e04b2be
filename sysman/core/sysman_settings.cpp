/*
 * Reads the start-up settings in a chain, where each file is located with the values read before
 * it, and writes the chosen drive back. Both ReadProfileBuffer variants finish in AsBuffered, so
 * values are cut and trimmed alike, defaults included.
 */
#include "sysman/core/sysman_settings.h"

#include "formshared/text_procedures.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/win_path.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace korv {

namespace {

std::string AsBuffered(std::string value, std::size_t size) {
  // The cut comes before the trim: size 3 keeps "c:" of "c:\data", and blanks among the first two
  // characters use up that room. Size 0 means no cut.
  if (size > 0 && value.size() > size - 1) value.resize(size - 1);
  return TrimApiBuffer(value);
}

}  // namespace

std::string ReadProfileBuffer(std::string_view section, std::string_view key, std::string_view defaultValue,
                              const std::filesystem::path& file, std::size_t size) {
  // An unresolved path arrives here empty and yields the default without any file being read.
  return AsBuffered(file.empty() ? std::string(defaultValue) : GetPrivateProfileString(section, key, defaultValue, file),
                    size);
}

std::string ReadProfileBuffer(std::string_view section, std::string_view key, std::string_view defaultValue,
                              const ProfileFile& file, std::size_t size) {
  return AsBuffered(file.String(section, key, defaultValue), size);
}

std::filesystem::path HostPath(std::string_view winPath) {
  std::optional<std::filesystem::path> host = ResolveWinPath(winPath);
  return host ? *host : std::filesystem::path();
}

SysManSettings ReadSysManSettings(const std::filesystem::path& configIni) {
  SysManSettings s;
  s.ConfigIniPath = configIni;
  s.RootDir = ReadProfileBuffer("system", "NestRootDir", "\\vendrake", configIni, 256);
  s.HomeDrive = ReadProfileBuffer("system", "NestHomeDrive", "c:", configIni, 3);
  s.UserNumber = ReadProfileBuffer("UserInfo", "UserNumber", "1", HostPath(SystemFilePath(s.HomeDrive, s.RootDir, "nest.ini")), 3);
  // Must come last: UserSettingsFile needs the home drive, root and user number set above. Without
  // a stored drive the home drive is used.
  s.CurrentSysManDrive =
      ReadProfileBuffer("Quennet", "CurrentSysManDrive", s.HomeDrive, HostPath(UserSettingsFile(s)), 3);
  return s;
}

std::string UserFolder(const SysManSettings& s) { return UserFolderPath(s.HomeDrive, s.RootDir, s.UserNumber); }

std::string UserSettingsFile(const SysManSettings& s) { return UserSettingsPath(UserFolder(s)); }

bool WriteSysManDrive(SysManSettings& s, const std::string& drive) {
  // The setting in memory changes even when the write below fails.
  s.CurrentSysManDrive = drive.substr(0, 2);
  const std::filesystem::path file = HostPath(UserSettingsFile(s));
  if (file.empty()) return false;
  return WritePrivateProfileString("Quennet", "CurrentSysManDrive", s.CurrentSysManDrive, file);
}

}  // namespace korv
