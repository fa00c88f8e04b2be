#include "common/files/part_files.h"

#include "common/paths/data_paths.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/win_path.h"

namespace korv {

namespace {

// DataTreePath checks the drive and root too: the root is the configured
// one, the drive comes from the document.
std::optional<std::string> FilePath(std::string_view drive, std::string_view root, std::string_view directory,
                                    std::string_view name, int kind) {
  return DataFilePath(DataTreePlace{std::string(drive), std::string(root), std::string(directory)}, name, kind);
}

}  // namespace

bool OpenPartFileToRead(SharedFile& file, const std::filesystem::path& host, const PartFileContext& context) {
  return file.OpenWithin(host, FileAccess::Read, FileShare::Read, FileDisposition::OpenExisting,
                         context.heldFileWaitMs, context.whileWaiting);
}

std::optional<std::string> DesignFilePath(std::string_view drive, std::string_view root,
                                          std::string_view directory, std::string_view name) {
  return FilePath(drive, root, directory, name, kDesignFileKind);
}

std::optional<std::string> ComponentFilePath(std::string_view drive, std::string_view root,
                                             std::string_view directory, std::string_view name) {
  return FilePath(drive, root, directory, name, kComponentFileKind);
}

std::string ShownDesignFilePath(std::string_view drive, std::string_view root, std::string_view directory,
                                std::string_view name) {
  return DataTreePath(drive, root, TreeSpelling::Small)
      .Design()
      .Directory(directory)
      .Folder(DataFolder::Geometry)
      .File(name)
      .AsWritten();
}

std::string ShownComponentFilePath(std::string_view drive, std::string_view root, std::string_view directory,
                                   std::string_view name) {
  return DataTreePath(drive, root, TreeSpelling::Small)
      .Production()
      .Directory(directory)
      .Folder(DataFolder::Comp)
      .File(name)
      .AsWritten();
}

std::optional<std::filesystem::path> HostFileFor(const std::string& programPath) {
  return ResolveWinPath(programPath);
}

std::string CannotWriteReason(const std::string& programPath, std::string_view systemError) {
  // A drive the map does not name, or names a folder that is not there,
  // is the cause whatever else fails below it.
  if (std::string drive = DriveProblemText(programPath); !drive.empty()) return drive;
  const std::optional<std::filesystem::path> host = ResolveWinPath(programPath);
  if (!host) return "It is not a file of the data tree.";
  // What to do about a link or a folder at the file's name.
  if (const std::string told = WithLinkOrNotAFileLine("", *host); !told.empty()) return told.substr(1);
  const std::string folder = programPath.substr(0, programPath.rfind('\\'));
  const std::optional<std::filesystem::path> hostFolder = ResolveWinPath(folder);
  std::error_code ec;
  if (hostFolder && !std::filesystem::is_directory(*hostFolder, ec)) {
    return FormatText("The folder %s does not exist.", folder);
  }
  if (systemError.empty()) return {};
  const std::size_t colon = systemError.rfind(": ");
  return "Writing it failed: " + std::string(systemError.substr(colon == std::string_view::npos ? 0 : colon + 2)) +
         ".";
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
