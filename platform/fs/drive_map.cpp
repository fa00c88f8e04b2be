/*
 * Answers each question about drives and devices from a fresh read of the map, so nothing is kept
 * between calls. ReadMap turns the text into one sorted table in which drive letters and device
 * names stand side by side, and IsDriveName tells them apart by their form. Lookups by letter go
 * through DriveRootFor; the listings walk the whole table, whose order is what sorts the letters.
 */
#include "platform/fs/drive_map.h"

#include "platform/fs/whole_file_read.h"
#include "platform/fs/windows_dir.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv {
namespace {

bool IsDriveName(std::string_view name) {
  return name.size() == 2 && name[0] >= 'A' && name[0] <= 'Z' && name[1] == ':';
}

// Upper-cased name -> value, the first line for a name winning.
std::map<std::string, std::string> ReadMap() {
  std::map<std::string, std::string> entries;
  // All of the map or none of it: a map read in part would send a drive's
  // paths to the default folder.
  std::string bytes;
  ReadWholeFile(WindowsDirectory() / kDriveMapFileName, bytes);
  std::istringstream in(bytes);
  std::string raw;
  while (std::getline(in, raw)) {
    std::string_view line = TrimBlanks(raw, kWhiteSpace);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    // The first '=' ends the name, so a host path may hold more of them: "D:=/srv/a=b" gives "D:"
    // and "/srv/a=b".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string name = UpperAnsi(TrimBlanks(line.substr(0, eq), kWhiteSpace));
    std::string_view value = TrimBlanks(line.substr(eq + 1), kWhiteSpace);
    if (name.empty() || value.empty()) continue;
    if (value.front() != '/') continue;  // only absolute host paths
    entries.emplace(std::move(name), std::string(value));
  }
  // Tested after the loop, so a "C:" line dropped for an empty or relative path gets the default
  // too.
  if (!entries.count("C:")) entries.emplace("C:", (HomeDirectory() / "korvaline" / "c").string());
  return entries;
}

}  // namespace

std::optional<std::filesystem::path> DriveRootFor(char letter) {
  letter = UpperAnsiChar(letter);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  auto entries = ReadMap();
  auto it = entries.find(std::string{letter, ':'});
  if (it == entries.end()) return std::nullopt;
  return std::filesystem::path(it->second);
}

std::vector<std::filesystem::path> MappedDriveFolders() {
  std::vector<std::filesystem::path> folders;
  for (const auto& [name, value] : ReadMap())
    if (IsDriveName(name)) folders.emplace_back(value);
  return folders;
}

std::vector<char> GetLogicalDriveLetters() {
  std::vector<char> letters;
  for (const auto& [name, value] : ReadMap())
    if (IsDriveName(name)) letters.push_back(name[0]);
  return letters;
}

DriveType GetDriveType(char letter) {
  auto root = DriveRootFor(letter);
  std::error_code ec;
  // The error_code form keeps is_directory from throwing; a folder that cannot be looked at counts
  // as no root.
  if (!root || !std::filesystem::is_directory(*root, ec)) return DriveType::NoRootDir;
  return DriveType::Fixed;
}

std::optional<std::string> LookupDeviceMapping(std::string_view device) {
  std::string name = UpperAnsi(TrimBlanks(device, kWhiteSpace));
  // A drive name such as "c:" is turned away, so a drive's folder is not given out as a device
  // path.
  if (name.empty() || IsDriveName(name)) return std::nullopt;
  auto entries = ReadMap();
  auto it = entries.find(name);
  if (it == entries.end()) return std::nullopt;
  return it->second;
}

}  // namespace korv
