#pragma once
// The settings the system manager reads once at start-up, the paths built
// from them, and the one key it writes back when it ends.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

class ProfileFile;

inline constexpr const char* kSysManTitle = "Korvaline System Manager";
inline constexpr const char* kSysManVersion = "2.03";

struct SysManSettings {
  std::filesystem::path ConfigIniPath;
  std::string RootDir = "\\vendrake";  // leading backslash, no drive
  std::string HomeDrive = "c:";
  std::string UserNumber = "1";
  std::string CurrentSysManDrive = "c:";
};

// A value read as into a buffer of `size` characters: at most size - 1 of
// them are kept, then NULs and blanks are cleaned off.
std::string ReadProfileBuffer(std::string_view section, std::string_view key, std::string_view defaultValue,
                              const std::filesystem::path& file, std::size_t size);
// The same from a file read once for several keys.
std::string ReadProfileBuffer(std::string_view section, std::string_view key, std::string_view defaultValue,
                              const ProfileFile& file, std::size_t size);

// RootDir and HomeDrive from the configuration file, UserNumber from the
// system settings and CurrentSysManDrive from the user settings, each file
// found through the values read before it.
SysManSettings ReadSysManSettings(const std::filesystem::path& configIni);

// Windows-style paths of the installation.
// The user's folder and settings file (UserFolderPath, UserSettingsPath);
// empty when a setting would lead out of the tree.
std::string UserFolder(const SysManSettings& s);
std::string UserSettingsFile(const SysManSettings& s);

// The host path of a Windows-style path; empty when it cannot be resolved
// (unmapped drive, invalid name).
std::filesystem::path HostPath(std::string_view winPath);

// Stores the first two characters of `drive` as CurrentSysManDrive of the
// user settings; false when the file could not be written.
bool WriteSysManDrive(SysManSettings& s, const std::string& drive);

}  // namespace korv
