#pragma once
// The one builder of paths in the data tree of a drive:
//   <drive><root>\USER\DESIGN\<directory>\GEOMETRY\<file>
//   <drive><root>\USER\PROD\<directory>\COMP|GROUP|NEST|TAPE\<file>
//   <drive><root>\SYSTEM\<file>
// and of the older tree <drive>\NEST\USER\<directory>\... the AVL tapes
// live in; and the one parser that takes such a path apart again, so what
// the tree looks like is written here alone. Directory and file names come from users, settings, part and
// nest files, queue lines and machines: each must pass IsSafePathName (a
// pattern IsSafePathPattern), the drive must be a letter and a colon and the
// root empty or folders each led by "\", or the path is none. The tree's own
// folder words are written in capitals or in small letters, as the text the
// path is shown in or stored in has them; the caller's names keep their case.
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// The root of the data tree where the configuration names none, and the
// root the older AVL tree always has.
inline constexpr const char* kDefaultTreeRoot = "\\nest";

enum class TreeSpelling { Capitals, Small };

// The folders of a design directory (GEOMETRY), of a production directory,
// and the two only a directory of the AVL tree has (GTL, OFFCUT).
enum class DataFolder { Geometry, Comp, Group, Nest, Tape, Gtl, Offcut };

class DataTreePath {
 public:
  DataTreePath(std::string_view drive, std::string_view root, TreeSpelling spelling = TreeSpelling::Capitals);

  // Goes on below a folder this builder made earlier and a caller kept as
  // text (an upload folder, a production directory); an empty text is a
  // path that was refused, and stays refused.
  static DataTreePath Below(std::string_view builtFolder, TreeSpelling spelling = TreeSpelling::Capitals);
  // <drive>\NEST\USER: the AVL tree, below the default root whatever the
  // configured root is.
  static DataTreePath AvlTree(std::string_view drive, TreeSpelling spelling = TreeSpelling::Capitals);

  DataTreePath& User();                             // \USER
  DataTreePath& Design();                           // \USER\DESIGN
  DataTreePath& Production();                       // \USER\PROD
  DataTreePath& System();                           // \SYSTEM
  DataTreePath& Network();                          // \NETWORK
  DataTreePath& Directory(std::string_view name);   // \<name>
  DataTreePath& Folder(DataFolder folder);          // \COMP, ...
  DataTreePath& File(std::string_view name);        // \<name>
  DataTreePath& Pattern(std::string_view pattern);  // \<pattern>, wildcards allowed

  // The path built so far; none once the drive, the root or a name was refused.
  std::optional<std::string> Text() const;
  // The path as written, refused or not: only for a text that names the
  // file (a message about a file that could not be opened, a report line).
  const std::string& AsWritten() const { return path_; }

 private:
  DataTreePath(std::string path, TreeSpelling spelling, bool refused);
  DataTreePath& Word(std::string_view capitals);
  DataTreePath& Name(std::string_view name, bool safe);

  std::string path_;
  TreeSpelling spelling_;
  bool refused_ = false;
};

// <drive><root>\system\<name> (the installation's own files: settings,
// tables, the job queue); empty when the drive, root or name is refused.
std::string SystemFilePath(std::string_view drive, std::string_view root, std::string_view name,
                           TreeSpelling spelling = TreeSpelling::Small);

// <drive><root>\network\user<n>, the folder of user n's own files, and
// <userFolder>\nestuser.ini, the settings of the user the folder belongs to;
// empty when the drive, root, number or folder is refused.
std::string UserFolderPath(std::string_view drive, std::string_view root, std::string_view userNumber);
std::string UserSettingsPath(std::string_view userFolder);

// A drive as the tree takes it: a letter and a colon.
bool IsDriveSpec(std::string_view drive);

// The folder of the tree right below the root; None when a design or
// production path was written without its USER.
enum class TreeBranch { None, User, System, Network };
// The folder below USER; None in the AVL tree, whose directories stand right
// below USER.
enum class TreeArea { None, Design, Production };

// A path of the data tree taken apart. Drive, root, directory and name are
// as written; the tree's own words are read whatever their case.
struct DataTreeParts {
  std::string drive;  // "c:"; empty when the path names no drive
  std::string root;   // what stands between the drive and the branch, unchecked
  TreeBranch branch = TreeBranch::None;
  TreeArea area = TreeArea::None;
  std::string directory;             // empty below SYSTEM
  std::optional<DataFolder> folder;  // none below SYSTEM and NETWORK
  std::string name;
};

// Takes apart, from its end, a path of one of the forms the builder makes:
//   <drive><root>[\USER]\DESIGN|PROD\<directory>\<folder>\<name>
//   <drive><root>\USER\<directory>\<folder>\<name>    (the AVL tree)
//   <drive><root>\NETWORK\<directory>\<name>
//   <drive><root>\SYSTEM\<name>
// The path must be absolute, a drive (if any) must pass IsDriveSpec, the
// folder must be one of DataFolder, and the directory and the name must each
// pass IsSafePathName; otherwise the path is none.
std::optional<DataTreeParts> ParseDataTreePath(std::string_view path);

}  // namespace korv
