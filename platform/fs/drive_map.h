#pragma once
// Drive letters and device names mapped to host paths. The map is the file
// "drives.map" in the Windows directory, one mapping a line:
//
//   C:=/home/ann/korvaline/c
//   D:=/srv/shop
//   COM1=/dev/ttyUSB0
//
// Names are matched without regard to case; blank lines and lines starting
// with ';' or '#' are ignored, and so are lines whose host path is not
// absolute. Without a "C:" line, drive C is ~/korvaline/c. The file is
// read on every call, so a changed map takes effect at once.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

inline constexpr const char* kDriveMapFileName = "drives.map";

// Host folder of a drive letter (either case), when the letter is mapped.
std::optional<std::filesystem::path> DriveRootFor(char letter);

// The host folders of every mapped drive letter, read from the map once.
std::vector<std::filesystem::path> MappedDriveFolders();

// Mapped drive letters, upper case, in alphabetical order.
std::vector<char> GetLogicalDriveLetters();

// The values of the system's drive type codes.
enum class DriveType { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

// Every mapped drive whose folder exists is a fixed drive; anything else has
// no root folder.
DriveType GetDriveType(char letter);

// The host path a device name such as "COM1" is mapped to, when it is.
std::optional<std::string> LookupDeviceMapping(std::string_view device);

}  // namespace korv
