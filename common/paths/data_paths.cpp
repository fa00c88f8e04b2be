#include "common/paths/data_paths.h"

#include <filesystem>
#include <system_error>

#include "common/settings/settings.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

// The kind's folder below a design or production folder.
const char* KindFolder(int kind) {
  switch (kind) {
    case kDesignFileKind: return "geometry";
    case kComponentFileKind: return "comp";
    case kNestFileKind: return "nest";
    case kTapeFileKind: return "tape";
    case kGroupFileKind: return "group";
    default: return nullptr;
  }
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
  if (name.find('.') == std::string::npos && name.size() < 47) name += FileKindExtension(kind);
}

bool IsSafeFileComponent(std::string_view name) {
  if (name.empty() || name.size() > kMaxFileNameLength) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

bool IsSafeFolderName(std::string_view folder) { return IsSafeFileComponent(folder); }

bool IsValidFileName(std::string_view name) {
  if (!IsSafeFileComponent(name)) return false;
  if (name.find_first_of(",*") != std::string_view::npos) return false;
  return name.find('.') != std::string_view::npos;
}

std::string DataFolderPattern(std::string_view drive, std::string_view root, int kind) {
  return std::string(drive) + std::string(root) + (IsDesignKind(kind) ? "\\USER\\DESIGN\\*.*" : "\\USER\\PROD\\*.*");
}

std::optional<std::string> DataFolderPath(std::string_view drive, std::string_view root, std::string_view folder,
                                          int kind) {
  if (!IsKnownKind(kind) || !IsSafeFolderName(folder)) return std::nullopt;
  return std::string(drive) + std::string(root) + (IsDesignKind(kind) ? "\\user\\design\\" : "\\user\\prod\\") +
         std::string(folder) + "\\" + KindFolder(kind);
}

std::optional<std::string> DataFilePath(const DataTreePlace& place, std::string_view name, int kind) {
  if (!IsSafeFileComponent(name)) return std::nullopt;
  auto folder = DataFolderPath(place.drive, place.root, place.folder, kind);
  if (!folder) return std::nullopt;
  return *folder + "\\" + std::string(name);
}

std::string DataTreeTestPath(std::string_view drive, std::string_view root) {
  return std::string(drive) + std::string(root) + "\\USER";
}

std::optional<std::string> ComponentMovePath(const DataTreePlace& place, std::string_view name) {
  if (!IsSafeFolderName(place.folder) || !IsSafeFileComponent(name)) return std::nullopt;
  return place.drive + place.root + "\\USER\\PROD\\" + place.folder + "\\COMP\\" + std::string(name);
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
  if (!IsSafeFolderName(text)) return false;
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
  std::string full;
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    drive = std::string(path.substr(0, 2));
    rest.remove_prefix(2);
  } else {
    drive = std::string{LowerAnsiChar(GetCurrentDrive()), ':'};
  }
  if (rest.empty() || rest.front() != '\\') {
    // A relative path is taken from the current folder of the current drive;
    // the drive it named is lost with it.
    std::string cwd = LowerAnsi(GetCurrentDirectory());
    drive = cwd.substr(0, 2);
    full = cwd;
    if (full.empty() || full.back() != '\\') full += '\\';
    full += rest;
  } else {
    full = std::string(rest);
  }
  drive = LowerAnsi(drive);
  const std::string designMark = "\\design\\";
  const std::string geometryMark = "\\geometry\\";
  size_t design = full.find(designMark);
  size_t geometry = full.find(geometryMark);
  if (design == std::string::npos || geometry == std::string::npos) return 0;
  size_t folderStart = design + designMark.size();
  folder = geometry >= folderStart ? full.substr(folderStart, geometry - folderStart) : std::string();
  name = full.substr(geometry + geometryMark.size());
  bool driveOk = drive.size() == 2 && drive[1] == ':' && drive[0] >= 'a' && drive[0] <= 'z';
  if (!driveOk || (!folder.empty() && !IsSafeFolderName(folder)) || !IsSafeFileComponent(name)) return 0;
  return 1;
}

}  // namespace korv
