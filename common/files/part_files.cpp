#include "common/files/part_files.h"

#include "common/paths/data_paths.h"
#include "platform/fs/win_path.h"

namespace korv {

bool IsSafeDrive(std::string_view drive) {
  if (drive.size() != 2 || drive[1] != ':') return false;
  const char c = drive[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

namespace {

// The root is the configured one; it is checked all the same, because a
// path built on it must stay inside the data tree.
bool IsSafeRoot(std::string_view root) {
  if (root.empty() || root.front() != '\\' || root.back() == '\\') return false;
  std::size_t start = 1;
  while (start <= root.size()) {
    std::size_t end = root.find('\\', start);
    if (end == std::string_view::npos) end = root.size();
    if (!IsSafeFolderName(root.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> FilePath(std::string_view drive, std::string_view root, std::string_view directory,
                                    std::string_view name, int kind) {
  if (!IsSafeDrive(drive) || !IsSafeRoot(root)) return std::nullopt;
  return DataFilePath(DataTreePlace{std::string(drive), std::string(root), std::string(directory)}, name, kind);
}

}  // namespace

std::optional<std::string> DesignFilePath(std::string_view drive, std::string_view root,
                                          std::string_view directory, std::string_view name) {
  return FilePath(drive, root, directory, name, kDesignFileKind);
}

std::optional<std::string> ComponentFilePath(std::string_view drive, std::string_view root,
                                             std::string_view directory, std::string_view name) {
  return FilePath(drive, root, directory, name, kComponentFileKind);
}

std::optional<std::filesystem::path> HostFileFor(const std::string& programPath) {
  return ResolveWinPath(programPath);
}

void ShowStatusText(DesignDatabase& design, const std::string& text) {
  if (design.program->status != nullptr) design.program->status->ShowStatusText(text);
}

std::string FormatText(std::string_view format, std::string_view a, std::string_view b) {
  std::string out;
  int used = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      out.append(used == 0 ? a : b);
      ++used;
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

}  // namespace korv
