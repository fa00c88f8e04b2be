/*
 * Turns a path as the programs write it into a filesystem path, and separately builds the text of
 * tape file paths in the data tree.
 */
#include "jobqueue/store/program_path.h"

#include <cctype>

#include "platform/fs/data_tree_path.h"
#include "platform/fs/win_path.h"

namespace korv {

std::optional<std::filesystem::path> ResolveProgramPath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  // Only a letter and a colon in front, as in "c:\nest", send the path through ResolveWinPath;
  // "/tmp/a" is taken as it stands. The cast keeps isalpha defined for bytes above 127.
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    return ResolveWinPath(path);
  }
  return std::filesystem::path(path);
}

std::optional<std::string> ProductionTapePath(std::string_view drive, std::string_view root, std::string_view directory,
                                              std::string_view file) {
  return DataTreePath(drive, root, TreeSpelling::Small)
      .Production()
      .Directory(directory)
      .Folder(DataFolder::Tape)
      .File(file)
      .Text();
}

// The AVL tapes keep the tree of the older installations, always below \nest.
std::optional<std::string> AvlTapePath(std::string_view drive, std::string_view directory, std::string_view file) {
  return DataTreePath::AvlTree(drive, TreeSpelling::Small)
      .Directory(directory)
      .Folder(DataFolder::Tape)
      .File(file)
      .Text();
}

}  // namespace korv
