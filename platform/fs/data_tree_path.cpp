#include "platform/fs/data_tree_path.h"

#include "platform/fs/path_name.h"
#include "platform/text/ansi_case.h"

#include <utility>

namespace korv {
namespace {

// The root is configured, yet a path built on it must stay inside the
// drive all the same: every folder of it is a safe name. Empty folders (a
// doubled or trailing "\") climb nowhere and are let through as written.
bool IsSafeRoot(std::string_view root) {
  if (root.empty()) return true;
  if (root.front() != '\\') return false;
  std::size_t start = 1;
  while (start <= root.size()) {
    std::size_t end = root.find('\\', start);
    if (end == std::string_view::npos) end = root.size();
    const std::string_view folder = root.substr(start, end - start);
    if (!folder.empty() && !IsSafePathName(folder)) return false;
    start = end + 1;
  }
  return true;
}

const char* FolderWord(DataFolder folder) {
  switch (folder) {
    case DataFolder::Geometry: return "GEOMETRY";
    case DataFolder::Comp: return "COMP";
    case DataFolder::Group: return "GROUP";
    case DataFolder::Nest: return "NEST";
    case DataFolder::Tape: return "TAPE";
    case DataFolder::Gtl: return "GTL";
    case DataFolder::Offcut: return "OFFCUT";
  }
  return "";
}

}  // namespace

bool IsDriveSpec(std::string_view drive) {
  if (drive.size() != 2 || drive[1] != ':') return false;
  const char c = drive[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

DataTreePath::DataTreePath(std::string_view drive, std::string_view root, TreeSpelling spelling)
    : path_(std::string(drive) + std::string(root)), spelling_(spelling) {
  refused_ = !IsDriveSpec(drive) || !IsSafeRoot(root);
}

DataTreePath::DataTreePath(std::string path, TreeSpelling spelling, bool refused)
    : path_(std::move(path)), spelling_(spelling), refused_(refused) {}

DataTreePath DataTreePath::Below(std::string_view builtFolder, TreeSpelling spelling) {
  return DataTreePath(std::string(builtFolder), spelling, builtFolder.empty());
}

DataTreePath& DataTreePath::Word(std::string_view capitals) {
  path_ += '\\';
  path_ += spelling_ == TreeSpelling::Capitals ? std::string(capitals) : LowerAnsi(capitals);
  return *this;
}

DataTreePath& DataTreePath::Name(std::string_view name, bool safe) {
  if (!safe) refused_ = true;
  path_ += '\\';
  path_ += name;
  return *this;
}

DataTreePath& DataTreePath::User() { return Word("USER"); }
DataTreePath& DataTreePath::Design() { return User().Word("DESIGN"); }
DataTreePath& DataTreePath::Production() { return User().Word("PROD"); }
DataTreePath& DataTreePath::System() { return Word("SYSTEM"); }
DataTreePath& DataTreePath::Folder(DataFolder folder) { return Word(FolderWord(folder)); }
DataTreePath& DataTreePath::Directory(std::string_view name) { return Name(name, IsSafePathName(name)); }
DataTreePath& DataTreePath::File(std::string_view name) { return Name(name, IsSafePathName(name)); }
DataTreePath& DataTreePath::Pattern(std::string_view pattern) { return Name(pattern, IsSafePathPattern(pattern)); }

std::optional<std::string> DataTreePath::Text() const {
  if (refused_) return std::nullopt;
  return path_;
}

std::string SystemFilePath(std::string_view drive, std::string_view root, std::string_view name,
                           TreeSpelling spelling) {
  return DataTreePath(drive, root, spelling).System().File(name).Text().value_or(std::string());
}

}  // namespace korv
