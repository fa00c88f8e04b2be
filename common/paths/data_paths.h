#pragma once
// Paths of the data tree: a file kind, a design or production folder and a
// file name turned into a path below the configured drive and root, the
// check of a typed file name, and the splitting of a design path given on
// the command line.
//
// Folder and file names come from users, settings files and directory
// listings; the paths are built by DataTreePath (platform/fs), which refuses
// a name that could step out of its folder and gives none instead.
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// File kinds, numbered as both programs number them.
inline constexpr int kDesignFileKind = 1;
inline constexpr int kComponentFileKind = 2;
inline constexpr int kNestFileKind = 3;
inline constexpr int kTapeFileKind = 4;
inline constexpr int kGroupFileKind = 5;

// Longest file name and folder name the dialogs take.
inline constexpr std::size_t kMaxFileNameLength = 50;

// The index meaning "none" of the list searches.
int GetInvalidIndex();

// ".des", ".cmp", ".nst", ".tap", ".grp"; empty for any other kind.
const char* FileKindExtension(int kind);
// True for kind 1 (the design tree); kinds 2 to 5 lie in the production tree.
inline bool IsDesignKind(int kind) { return kind == kDesignFileKind; }

// Appends the kind's extension when the name holds no ".", is shorter than
// 47 characters and does not end in a blank (which no file name may).
void AppendFileExtension(std::string& name, int kind);

// A name the user may choose: at most 50 characters, a ".", neither "," nor
// "*", and safe in a path (IsSafePathPattern). A "?" passes here (the
// dialogs take a name holding one as a pattern).
bool IsValidFileName(std::string_view name);

// Where in the data tree: the drive ("c:"), the root ("\nest") and the
// design or production folder.
struct DataTreePlace {
  std::string drive;
  std::string root;
  std::string folder;
};

// "%s%s\USER\DESIGN\*.*" (kind 1) or "%s%s\USER\PROD\*.*" of drive and root.
std::string DataFolderPattern(std::string_view drive, std::string_view root, int kind);
// The kind's folder of a design or production folder, e.g.
// "c:\nest\user\prod\job1\comp"; none for an unsafe folder or unknown kind.
std::optional<std::string> DataFolderPath(std::string_view drive, std::string_view root, std::string_view folder,
                                          int kind);
// A file (or pattern) in the kind's folder; none when a part is unsafe.
std::optional<std::string> DataFilePath(const DataTreePlace& place, std::string_view name, int kind);
// "%s%s\USER": the test that a drive holds a data tree.
std::string DataTreeTestPath(std::string_view drive, std::string_view root);
// "%s%s\USER\PROD\%s\COMP\%s", the path the file manager moves and renames
// component files by; none when a part is unsafe.
std::optional<std::string> ComponentMovePath(const DataTreePlace& place, std::string_view name);

// The same on the program's configuration: the root is NestRootDir, the
// drive and folder the current design drive and folder (kind 1) or the
// current production drive and folder (kinds 2 to 5).
DataTreePlace CurrentPlace(int kind);
std::string DataFolderPattern(int kind);
std::optional<std::string> DataFolderPath(std::string_view folder, int kind);
std::optional<std::string> DataFilePath(std::string_view name, int kind);
// "%s %s" of the current drive and folder of the kind's tree; `text` is
// left unchanged for kinds other than 1 to 5.
void CurrentFolderText(std::string& text, int kind);
// The current drive of the kind's tree becomes the text's first character
// and a colon.
void SelectCurrentDrive(std::string_view text, int kind);
// The current folder of the kind's tree becomes the text less one trailing
// backslash. Refused (false, nothing changes) for an unsafe folder name.
bool SelectCurrentFolder(std::string_view text, int kind);

// Whether a program path names an existing folder, an existing plain file,
// or anything at all.
bool IsExistingFolder(std::string_view programPath);
bool IsExistingFile(std::string_view programPath);
// Whether the drive holds a data tree under the configured root.
bool HasDataTree(std::string_view drive);

// Splits a design file path (lower-cased by the caller) into drive, design
// folder and file name: a relative path is taken from the current folder
// (its drive with it), a path without a drive is on the current drive. 1 on
// success; 0 when the path is not a design of the data tree
// (ParseDataTreePath: "...\design\<folder>\geometry\<name>") or the folder or
// name is longer than 50 characters. What stands before "\design\" is
// ignored: the file is opened through the configured root.
int SplitDesignPath(std::string_view path, std::string& drive, std::string& folder, std::string& name);

}  // namespace korv
