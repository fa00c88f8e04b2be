/*
 * Searches a drive's data tree by moving the process's current directory through it: the folders
 * of the design or production branch are listed, the geometry or nest folder below each is
 * entered, and the files matching the pattern there are collected. SearchDataTrees picks the
 * drives and hands the same result vector to each, so the file limit holds for the whole search.
 * The line functions turn a result into the tab-separated text of the dialog's list and back.
 */
#include "common/filesearch/file_search.h"

#include "common/paths/data_paths.h"
#include "common/paths/dir_lists.h"
#include "common/settings/settings.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/find_file.h"
#include "platform/fs/path_name.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {


// The listing is finished before it is returned, because the caller changes the current directory
// while it goes through the entries.
std::vector<FindData> Entries(std::string_view pattern) {
  std::vector<FindData> entries;
  FileFinder finder;
  FindData data;
  if (!finder.FindFirst(pattern, &data)) return entries;
  do {
    if (data.name != "." && data.name != "..") entries.push_back(data);
  } while (finder.FindNext(&data));
  finder.Close();
  return entries;
}

}  // namespace

const char* DefaultSearchSpec(int kind) {
  if (kind == kDesignFileKind) return "*.des";
  if (kind == kNestFileKind) return "*.nst";
  return "";
}

void SearchDriveTree(std::string_view drive, int kind, std::string_view spec, std::vector<FoundFile>& found) {
  if (drive.size() != 2 || drive[1] != ':' || !IsSafePathPattern(spec)) return;
  if (kind != kDesignFileKind && kind != kNestFileKind) return;
  if (!SetCurrentDrive(drive[0])) return;
  const bool design = kind == kDesignFileKind;
  const std::string_view root = ProgramConfiguration().system.NestRootDir;
  // Each call starts again at the drive and root, so the folder names added for one directory
  // never carry over to the next.
  const auto branch = [&] {
    DataTreePath path(drive, root);
    return design ? path.Design() : path.Production();
  };
  const auto tree = branch().Text();
  if (!tree || !SetCurrentDirectory(*tree)) return;
  const DataFolder kindFolder = design ? DataFolder::Geometry : DataFolder::Nest;
  for (const FindData& folder : Entries("*.*")) {
    const auto folderPath = branch().Directory(folder.name).Folder(kindFolder).Text();
    if (!folderPath) continue;
    // The tree's directory is noted before the kind folder is entered and made current again once
    // its files are listed.
    std::string remembered = GetCurrentDirectory();
    if (!SetCurrentDirectory(*folderPath)) continue;
    for (const FindData& file : Entries(spec)) {
      // Folders and devices in a GEOMETRY or NEST folder are no files to open.
      if (file.attributes & (kFileAttributeDirectory | kFileAttributeSystem)) continue;
      // Past the limit the walk still runs to its end, but further files are dropped.
      if (found.size() < kMaxFoundFiles) found.push_back({std::string(drive), folder.name, file.name});
    }
    if (!remembered.empty()) SetCurrentDirectory(remembered);
  }
}

std::vector<FoundFile> SearchDataTrees(std::string_view scope, const std::vector<std::string>& driveEntries,
                                       int kind, std::string_view spec) {
  std::vector<FoundFile> found;
  if (scope == kAllFixedDrives) {
    for (const std::string& entry : driveEntries) {
      auto drive = DriveOfEntry(entry);
      if (!drive || (*drive)[0] == 'a' || (*drive)[0] == 'b') continue;
      SearchDriveTree(*drive, kind, spec, found);
    }
  } else {
    // An empty or malformed scope ends up here too and finds nothing, since SearchDriveTree
    // accepts just two characters ending in a colon.
    SearchDriveTree(scope, kind, spec, found);
  }
  return found;
}

std::string FoundFileLine(const FoundFile& file) {
  return LowerAscii(file.name) + "\t" + LowerAscii(file.drive) + "\t" + LowerAscii(file.folder);
}

// `file` is written only after both tabs are found, so a failed split leaves it as it was.
// "a.des\tc:\tparts" gives name a.des, drive c: and folder parts; a further tab would stay in the
// folder.
bool SplitFoundFileLine(std::string_view line, FoundFile& file) {
  size_t first = line.find('\t');
  if (first == std::string_view::npos) return false;
  size_t second = line.find('\t', first + 1);
  if (second == std::string_view::npos) return false;
  file.name = std::string(line.substr(0, first));
  file.drive = std::string(line.substr(first + 1, second - first - 1));
  file.folder = std::string(line.substr(second + 1));
  return true;
}

}  // namespace korv
