#include "common/paths/data_paths.h"

#include <filesystem>
#include <system_error>

#include "common/settings/settings.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/path_name.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

// The kind's folder below a design or production folder.
std::optional<DataFolder> KindFolder(int kind) {
  switch (kind) {
    case kDesignFileKind: return DataFolder::Geometry;
    case kComponentFileKind: return DataFolder::Comp;
    case kNestFileKind: return DataFolder::Nest;
    case kTapeFileKind: return DataFolder::Tape;
    case kGroupFileKind: return DataFolder::Group;
    default: return std::nullopt;
  }
}

DataTreePath BranchOf(std::string_view drive, std::string_view root, int kind, TreeSpelling spelling) {
  DataTreePath path(drive, root, spelling);
  return IsDesignKind(kind) ? path.Design() : path.Production();
}

bool IsKnownKind(int kind) { return kind >= kDesignFileKind && kind <= kGroupFileKind; }

std::string& CurrentDriveOf(UserSettings& user, int kind) {
  return IsDesignKind(kind) ? user.CurrentDesignDrive : user.CurrentProdDrive;
}
std::string& CurrentFolderOf(UserSettings& user, int kind) {
  return IsDesignKind(kind) ? user.CurrentDesignDir : user.CurrentProdDir;
}

std::optional<std::filesystem::path> HostOf(std::string_view programPath) {
  return ResolveWinPath(programPath);
}

}  // namespace

int GetInvalidIndex() { return -1; }

const char* FileKindExtension(int kind) {
  switch (kind) {
    case kDesignFileKind: return ".des";
    case kComponentFileKind: return ".cmp";
    case kNestFileKind: return ".nst";
    case kTapeFileKind: return ".tap";
    case kGroupFileKind: return ".grp";
    default: return "";
  }
}

void AppendFileExtension(std::string& name, int kind) {
  // A name typed with a blank last stays as typed, so the name rule refuses
  // it as the post refuses it, instead of its being saved as "name .des".
  if (name.find('.') == std::string::npos && name.size() < 47 && (name.empty() || name.back() != ' ')) {
    name += FileKindExtension(kind);
  }
}

bool IsValidFileName(std::string_view name) {
  if (name.size() > kMaxFileNameLength || !IsSafePathPattern(name)) return false;
  if (name.find_first_of(",*") != std::string_view::npos) return false;
  return name.find('.') != std::string_view::npos;
}

std::string DataFolderPattern(std::string_view drive, std::string_view root, int kind) {
  return BranchOf(drive, root, kind, TreeSpelling::Capitals).Pattern("*.*").Text().value_or(std::string());
}

std::optional<std::string> DataFolderPath(std::string_view drive, std::string_view root, std::string_view folder,
                                          int kind) {
  const auto kindFolder = KindFolder(kind);
  if (!kindFolder) return std::nullopt;
  return BranchOf(drive, root, kind, TreeSpelling::Small).Directory(folder).Folder(*kindFolder).Text();
}

std::optional<std::string> DataFilePath(const DataTreePlace& place, std::string_view name, int kind) {
  const auto kindFolder = KindFolder(kind);
  if (!kindFolder) return std::nullopt;
  return BranchOf(place.drive, place.root, kind, TreeSpelling::Small)
      .Directory(place.folder)
      .Folder(*kindFolder)
      .Pattern(name)
      .Text();
}

std::string DataTreeTestPath(std::string_view drive, std::string_view root) {
  return DataTreePath(drive, root).User().Text().value_or(std::string());
}

std::optional<std::string> ComponentMovePath(const DataTreePlace& place, std::string_view name) {
  return DataTreePath(place.drive, place.root)
      .Production()
      .Directory(place.folder)
      .Folder(DataFolder::Comp)
      .File(name)
      .Text();
}

DataTreePlace CurrentPlace(int kind) {
  Configuration& config = ProgramConfiguration();
  return {CurrentDriveOf(config.user, kind), config.system.NestRootDir, CurrentFolderOf(config.user, kind)};
}

std::string DataFolderPattern(int kind) {
  DataTreePlace place = CurrentPlace(kind);
  return DataFolderPattern(place.drive, place.root, kind);
}

std::optional<std::string> DataFolderPath(std::string_view folder, int kind) {
  DataTreePlace place = CurrentPlace(kind);
  return DataFolderPath(place.drive, place.root, folder, kind);
}

std::optional<std::string> DataFilePath(std::string_view name, int kind) {
  return DataFilePath(CurrentPlace(kind), name, kind);
}

void CurrentFolderText(std::string& text, int kind) {
  if (!IsKnownKind(kind)) return;
  DataTreePlace place = CurrentPlace(kind);
  text = place.drive + " " + place.folder;
}

void SelectCurrentDrive(std::string_view text, int kind) {
  if (text.empty()) return;
  CurrentDriveOf(ProgramConfiguration().user, kind) = std::string{text.front(), ':'};
}

bool SelectCurrentFolder(std::string_view text, int kind) {
  if (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  if (!IsSafePathName(text)) return false;
  CurrentFolderOf(ProgramConfiguration().user, kind) = std::string(text);
  return true;
}

bool IsExistingFolder(std::string_view programPath) {
  auto host = HostOf(programPath);
  std::error_code ec;
  return host && std::filesystem::is_directory(*host, ec);
}

bool IsExistingFile(std::string_view programPath) {
  auto host = HostOf(programPath);
  std::error_code ec;
  return host && std::filesystem::is_regular_file(*host, ec);
}

bool HasDataTree(std::string_view drive) {
  return IsExistingFolder(DataTreeTestPath(drive, ProgramConfiguration().system.NestRootDir));
}

int SplitDesignPath(std::string_view path, std::string& drive, std::string& folder, std::string& name) {
  std::string full;  // the path with its drive
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    drive = std::string(path.substr(0, 2));
    rest.remove_prefix(2);
  } else {
    drive = std::string{LowerAsciiChar(GetCurrentDrive()), ':'};
  }
  if (rest.empty() || rest.front() != '\\') {
    // A relative path is taken from the current folder of the current drive;
    // the drive it named is lost with it.
    std::string cwd = LowerAscii(GetCurrentDirectory());
    drive = cwd.substr(0, 2);
    full = cwd;
    if (full.empty() || full.back() != '\\') full += '\\';
    full += rest;
  } else {
    full = drive + std::string(rest);
  }
  drive = LowerAscii(drive);
  // Whatever stands before the design branch is not looked at: the file is
  // opened through the configured root.
  const std::optional<DataTreeParts> parts = ParseDataTreePath(full);
  if (!parts || parts->drive.empty() || parts->area != TreeArea::Design || parts->folder != DataFolder::Geometry) {
    return 0;
  }
  // The design keeps both in fields of 50 characters.
  if (parts->directory.size() > kMaxFileNameLength || parts->name.size() > kMaxFileNameLength) return 0;
  folder = parts->directory;
  name = parts->name;
  return 1;
}

}  // namespace korv
