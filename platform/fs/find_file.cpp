/*
 * Reads a folder's matching entries into a sorted list in one go and then hands them out one at a
 * time. FindFirst splits the pattern, resolves the folder, filters the names and fills each entry
 * through GetFileAttributesOf; FindNext only moves an index over that list. Files made or deleted
 * after FindFirst therefore do not change a running search.
 */
#include "platform/fs/find_file.h"

#include "platform/fs/drive_map.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/wildcard.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace korv {
namespace {

// Name order without regard to case; names equal but for case in byte order.
bool NameLess(const FindData& a, const FindData& b) {
  const int order = CompareNoCase(a.name, b.name);
  return order != 0 ? order < 0 : a.name < b.name;
}

}  // namespace

std::uint32_t GetFileAttributesOf(const std::filesystem::path& hostPath, FindData* data) {
  struct stat st;
  // A link is described by what it leads to; when that cannot be reached, the second look
  // describes the link itself, which then ends up as a system entry.
  if (StatBeneathDrive(hostPath, &st, LastLink::Follow) != 0 && StatBeneathDrive(hostPath, &st, LastLink::Keep) != 0)
    return 0;
  std::uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= kFileAttributeDirectory;
  } else if (!S_ISREG(st.st_mode)) {
    attributes |= kFileAttributeSystem;
  } else if ((st.st_mode & S_IWUSR) == 0) {
    attributes |= kFileAttributeReadOnly;
  }
  std::string name = hostPath.filename().string();
  if (name.size() > 1 && name.front() == '.' && name != "..") attributes |= kFileAttributeHidden;
  // Zero tells callers the path is missing, so an existing plain file needs a bit of its own.
  if (attributes == 0) attributes = kFileAttributeNormal;
  if (data) {
    data->attributes = attributes;
    data->size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    data->lastWriteTime = st.st_mtime;
  }
  return attributes;
}

bool FileFinder::FindFirst(std::string_view winPattern, FindData* data) {
  Close();
  size_t cut = winPattern.find_last_of("\\/");
  std::string_view pattern = cut == std::string_view::npos ? winPattern : winPattern.substr(cut + 1);
  // The folder keeps its separator: "c:\*.des" gives "c:\", the root, where "c:" alone would mean
  // the drive's current folder.
  std::string folderPath(cut == std::string_view::npos ? std::string_view() : winPattern.substr(0, cut + 1));
  if (cut == std::string_view::npos && winPattern.size() >= 2 && winPattern[1] == ':') {
    folderPath = winPattern.substr(0, 2);  // "c:*.des": the current folder of drive C
    pattern = winPattern.substr(2);
  }
  if (pattern.empty()) return false;
  if (folderPath.empty()) folderPath = ".";
  auto folder = ResolveWinPath(folderPath);
  if (!folder) return false;

  // A drive root lists no "." and "..".
  bool atRoot = false;
  std::string driveText = folderPath.size() >= 2 && folderPath[1] == ':' ? folderPath.substr(0, 1)
                                                                          : std::string(1, GetCurrentDrive());
  if (auto root = DriveRootFor(driveText[0])) atRoot = folder->lexically_normal() == root->lexically_normal();

  DIR* dir = OpenFolderListing(*folder);
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (atRoot && (name == "." || name == "..")) continue;
    if (!MatchesWildcard(pattern, name)) continue;
    FindData found;
    found.name = name;
    // An entry deleted since readdir named it has no attributes and is left out.
    if (GetFileAttributesOf(*folder / name, &found) == 0) continue;
    entries_.push_back(std::move(found));
  }
  ::closedir(dir);
  std::sort(entries_.begin(), entries_.end(), NameLess);
  // The first entry comes out the same way as the later ones, so an empty list gives false and
  // leaves data untouched.
  return FindNext(data);
}

bool FileFinder::FindNext(FindData* data) {
  if (next_ >= entries_.size()) return false;
  *data = entries_[next_++];
  return true;
}

void FileFinder::Close() {
  entries_.clear();
  next_ = 0;
}

}  // namespace korv
