#include "common/files/part_files.h"

#include "platform/fs/win_path.h"

namespace korv {

bool IsSafePathName(std::string_view name, std::size_t maxLength) {
  if (name.empty() || name.size() > maxLength) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '\\' || c == '/' || c == ':' || u == 0x7F) return false;
  }
  return true;
}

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
    if (!IsSafePathName(root.substr(start, end - start), 260)) return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> DataTreePath(std::string_view drive, std::string_view root, const char* area,
                                        std::string_view directory, const char* folder,
                                        std::string_view name) {
  if (!IsSafeDrive(drive) || !IsSafeRoot(root) || !IsSafePathName(directory, kDocumentTextLength) ||
      !IsSafePathName(name, kDocumentTextLength + 4)) {  // room for an added extension
    return std::nullopt;
  }
  std::string path;
  path.append(drive).append(root).append("\\user\\").append(area).append("\\");
  path.append(directory).append("\\").append(folder).append("\\").append(name);
  return path;
}

}  // namespace

std::optional<std::string> DesignFilePath(std::string_view drive, std::string_view root,
                                          std::string_view directory, std::string_view name) {
  return DataTreePath(drive, root, "design", directory, "geometry", name);
}

std::optional<std::string> ComponentFilePath(std::string_view drive, std::string_view root,
                                             std::string_view directory, std::string_view name) {
  return DataTreePath(drive, root, "prod", directory, "comp", name);
}

std::optional<std::filesystem::path> HostFileFor(const std::string& programPath) {
  return ResolveWinPath(programPath);
}

void ShowStatusText(PartFileContext& context, const std::string& text) {
  if (context.statusText != nullptr) context.statusText->ShowStatusText(text);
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
