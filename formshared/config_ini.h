#pragma once
// Where the system configuration file is: dedever32.ini in the Windows
// directory, or its older name zovazer.ini when that file is missing.
#include <filesystem>

namespace korv {

inline constexpr const char* kConfigIniName = "dedever32.ini";
inline constexpr const char* kOldConfigIniName = "zovazer.ini";

// The full host path of the configuration file. Never fails: when
// dedever32.ini cannot be found, the path names zovazer.ini whether or not
// that file exists.
std::filesystem::path LocateConfigIni();

}  // namespace korv
