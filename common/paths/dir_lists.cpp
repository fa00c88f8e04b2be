#include "common/paths/dir_lists.h"

#include "common/paths/data_paths.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/find_file.h"
#include "platform/fs/path_name.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

template <typename Take>
void Walk(std::string_view pattern, Take take) {
  FileFinder finder;
  FindData data;
  if (!finder.FindFirst(pattern, &data)) return;
  do {
    take(data);
  } while (finder.FindNext(&data));
  finder.Close();
}

}  // namespace

std::string DriveEntry(char letter) { return std::string("[-") + LowerAnsiChar(letter) + "-]"; }

std::vector<std::string> ListDriveEntries() {
  std::vector<std::string> entries;
  for (char letter : GetLogicalDriveLetters()) entries.push_back(DriveEntry(letter));
  return entries;
}

std::vector<std::string> ListFolderEntries(std::string_view pattern) {
  std::vector<std::string> entries;
  Walk(pattern, [&](const FindData& data) {
    if (!(data.attributes & kFileAttributeDirectory) || data.name == "." || data.name == "..") return;
    if (!IsSafePathName(data.name)) return;
    entries.push_back("[" + data.name + "]");
  });
  return entries;
}

std::vector<std::string> ListFileEntries(std::string_view pattern) {
  std::vector<std::string> entries;
  constexpr std::uint32_t kSkipped = kFileAttributeHidden | kFileAttributeSystem | kFileAttributeDirectory;
  Walk(pattern, [&](const FindData& data) {
    if (data.attributes & kSkipped) return;
    entries.push_back(data.name);
  });
  return entries;
}

std::optional<std::string> DriveOfEntry(std::string_view entry) {
  if (entry.size() != 5 || entry.substr(0, 2) != "[-" || entry.substr(3) != "-]") return std::nullopt;
  char letter = LowerAnsiChar(entry[2]);
  if (letter < 'a' || letter > 'z') return std::nullopt;
  return std::string{letter, ':'};
}

std::optional<std::string> FolderOfEntry(std::string_view entry) {
  if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']' || DriveOfEntry(entry)) return std::nullopt;
  return std::string(entry.substr(1, entry.size() - 2)) + "\\";
}

}  // namespace korv
