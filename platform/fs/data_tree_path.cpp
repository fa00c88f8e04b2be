/*
 * Builds backslash paths one part at a time and reads such paths back from their last folder. A
 * builder object carries the text, the spelling and a refusal flag: the constructor checks drive
 * and root, and each later step appends its part even when the check fails. The flag is never
 * cleared, so a chain of calls needs one test, at Text(). The free functions turn a refusal into
 * an empty string, which Below refuses again, so a bad user number passes through UserFolderPath
 * and UserSettingsPath as empty text. The parser shares the folder words with the builder.
 */
#include "platform/fs/data_tree_path.h"

#include "platform/fs/path_name.h"
#include "platform/text/ansi_case.h"

#include <utility>
#include <vector>

namespace korv {
namespace {

// The root is configured, yet a path built on it must stay inside the
// drive all the same: every folder of it is a safe name. Empty folders (a
// doubled or trailing "\") climb nowhere and are let through as written.
bool IsSafeRoot(std::string_view root) {
  // With an empty root the tree's folders stand directly below the drive, as in "c:\USER".
  if (root.empty()) return true;
  if (root.front() != '\\') return false;
  std::size_t start = 1;
  // After a trailing backslash start equals the size, which substr still accepts. For "\nest\"
  // (size 6) the second pass begins at 6, sees an empty folder and moves start to 7, ending the
  // loop.
  while (start <= root.size()) {
    std::size_t end = root.find('\\', start);
    if (end == std::string_view::npos) end = root.size();
    const std::string_view folder = root.substr(start, end - start);
    if (!folder.empty() && !IsSafePathName(folder)) return false;
    start = end + 1;
  }
  return true;
}

// The tree's own folder words, as the builder writes them in capitals.
constexpr const char* kUserWord = "USER";
constexpr const char* kDesignWord = "DESIGN";
constexpr const char* kProductionWord = "PROD";
constexpr const char* kSystemWord = "SYSTEM";
constexpr const char* kNetworkWord = "NETWORK";

constexpr const char* kUserFolderPrefix = "user";
constexpr const char* kUserSettingsFileName = "nestuser.ini";

// FolderOfWord searches this list, so a DataFolder left out of it could still be built by Folder()
// but would not be recognised by the parser.
constexpr DataFolder kDataFolders[] = {DataFolder::Geometry, DataFolder::Comp, DataFolder::Group, DataFolder::Nest,
                                       DataFolder::Tape,     DataFolder::Gtl,  DataFolder::Offcut};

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

std::optional<DataFolder> FolderOfWord(std::string_view word) {
  for (DataFolder folder : kDataFolders) {
    if (EqualsAsciiNoCase(word, FolderWord(folder))) return folder;
  }
  return std::nullopt;
}

// The folders of an absolute path (it begins with a backslash), each with
// the offset of the backslash before it.
struct PathFolders {
  // Views into the path given to FoldersOf, valid only as long as that text lives.
  std::vector<std::string_view> names;
  std::vector<std::size_t> offsets;
};

// "\nest\SYSTEM\a.ini" gives the names nest, SYSTEM and a.ini at offsets 0, 5 and 12. There is
// always at least one name, and a trailing backslash adds an empty last one.
PathFolders FoldersOf(std::string_view path) {
  PathFolders folders;
  std::size_t slash = 0;
  while (slash != std::string_view::npos) {
    const std::size_t next = path.find('\\', slash + 1);
    const std::size_t end = next == std::string_view::npos ? path.size() : next;
    folders.names.push_back(path.substr(slash + 1, end - slash - 1));
    folders.offsets.push_back(slash);
    slash = next;
  }
  return folders;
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

// Drive and root are not checked again here; only an empty text sets the refusal.
DataTreePath DataTreePath::Below(std::string_view builtFolder, TreeSpelling spelling) {
  return DataTreePath(std::string(builtFolder), spelling, builtFolder.empty());
}

DataTreePath DataTreePath::AvlTree(std::string_view drive, TreeSpelling spelling) {
  // The constructor keeps a root as written and the spelling reaches only what Word appends, so
  // the default root is put in capitals here.
  const std::string root =
      spelling == TreeSpelling::Capitals ? UpperAnsi(kDefaultTreeRoot) : std::string(kDefaultTreeRoot);
  DataTreePath tree(drive, root, spelling);
  // USER is already in place, so Directory comes next; Design() or Production() would append a
  // second USER.
  tree.User();
  return tree;
}

DataTreePath& DataTreePath::Word(std::string_view capitals) {
  path_ += '\\';
  path_ += spelling_ == TreeSpelling::Capitals ? std::string(capitals) : LowerAnsi(capitals);
  return *this;
}

// A refused name is still appended, so that AsWritten can show it in a message.
DataTreePath& DataTreePath::Name(std::string_view name, bool safe) {
  if (!safe) refused_ = true;
  path_ += '\\';
  path_ += name;
  return *this;
}

DataTreePath& DataTreePath::User() { return Word(kUserWord); }
DataTreePath& DataTreePath::Design() { return User().Word(kDesignWord); }
DataTreePath& DataTreePath::Production() { return User().Word(kProductionWord); }
DataTreePath& DataTreePath::System() { return Word(kSystemWord); }
DataTreePath& DataTreePath::Network() { return Word(kNetworkWord); }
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

std::string UserFolderPath(std::string_view drive, std::string_view root, std::string_view userNumber) {
  return DataTreePath(drive, root, TreeSpelling::Small)
      .Network()
      .Directory(kUserFolderPrefix + std::string(userNumber))
      .Text()
      .value_or(std::string());
}

std::string UserSettingsPath(std::string_view userFolder) {
  return DataTreePath::Below(userFolder, TreeSpelling::Small)
      .File(kUserSettingsFileName)
      .Text()
      .value_or(std::string());
}

std::optional<DataTreeParts> ParseDataTreePath(std::string_view path) {
  DataTreeParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    if (!IsDriveSpec(parts.drive)) return std::nullopt;
    path.remove_prefix(2);
  }
  if (path.empty() || path.front() != '\\') return std::nullopt;
  const PathFolders folders = FoldersOf(path);
  const std::size_t count = folders.names.size();
  // The folder `back` places from the end, and whether it is the given word.
  const auto at = [&](std::size_t back) { return folders.names[count - back]; };
  // The count is tested first because at() does not check it, and count - back would wrap around
  // on a short path.
  const auto is = [&](std::size_t back, const char* word) { return count >= back && EqualsAsciiNoCase(at(back), word); };
  // The root ends where the branch's folder (`back` places from the end) begins.
  const auto rootBefore = [&](std::size_t back) { return std::string(path.substr(0, folders.offsets[count - back])); };

  parts.name = std::string(at(1));
  // The first match decides. USER four from the end is tested before NETWORK three from the end,
  // so in "\nest\USER\NETWORK\COMP\x" NETWORK is read as a directory name.
  if (is(4, kDesignWord) || is(4, kProductionWord)) {
    parts.area = is(4, kDesignWord) ? TreeArea::Design : TreeArea::Production;
    parts.branch = is(5, kUserWord) ? TreeBranch::User : TreeBranch::None;
    // In "\nest\USER\DESIGN\d1\GEOMETRY\p" USER is fifth from the end at offset 5, so the root is
    // "\nest". Without USER the root ends before DESIGN or PROD.
    parts.root = rootBefore(parts.branch == TreeBranch::User ? 5 : 4);
  } else if (is(4, kUserWord)) {
    parts.branch = TreeBranch::User;
    parts.root = rootBefore(4);
  } else if (is(3, kNetworkWord)) {
    parts.branch = TreeBranch::Network;
    parts.root = rootBefore(3);
    parts.directory = std::string(at(2));
  } else if (is(2, kSystemWord)) {
    parts.branch = TreeBranch::System;
    parts.root = rootBefore(2);
  } else {
    return std::nullopt;
  }
  // Branch None gets here only through DESIGN or PROD. Each way in has matched a word four from
  // the end, so at(2) and at(3) exist.
  if (parts.branch == TreeBranch::None || parts.branch == TreeBranch::User) {
    parts.folder = FolderOfWord(at(2));
    if (!parts.folder) return std::nullopt;
    parts.directory = std::string(at(3));
  }
  // A SYSTEM path has no directory, so its empty field must skip this check.
  if (parts.branch != TreeBranch::System && !IsSafePathName(parts.directory)) return std::nullopt;
  if (!IsSafePathName(parts.name)) return std::nullopt;
  return parts;
}

}  // namespace korv
