#pragma once
// The data tree on a drive: root\USER with its DESIGN and PROD folders and
// the design and production directories below them. Drives are letters;
// the root is a folder with a leading backslash and no drive.
#include <string>
#include <vector>

namespace korv {

// "DESIGN" or "PROD".
inline constexpr const char* kDesignKind = "DESIGN";
inline constexpr const char* kProductionKind = "PROD";
inline constexpr std::size_t kMaxDirectoryNameLength = 50;

// Whether the drive's tree has its USER folder.
bool HasDataTree(char drive, const std::string& rootDir);
// Makes root, root\USER, USER\PROD and USER\DESIGN, in this order; those
// that exist stay. False with *error naming the folder and the cause.
bool MakeDataDriveFolders(char drive, const std::string& rootDir, std::string* error);

// What the kind folder holds, folders and plain files alike, but "." and
// "..": trimmed and lower-cased.
std::vector<std::string> ListDataDirectories(char drive, const std::string& rootDir, const std::string& kind);

// A directory name the tree can take: not longer than 50 characters, no
// ",", and safe in a path (IsSafePathName).
bool IsValidDirectoryName(const std::string& name);

enum class CreateDirResult { Created, Exists, Failed };
// Makes the directory with its folders (GEOMETRY for a design directory;
// COMP, GROUP, NEST and TAPE for a production directory, which also gets a
// copy of `defaultMaterialList` as MATERIAL.DAT). Exists when its folder is
// already there (nothing made); Failed with *error (file and cause) when a
// step could not be done; the steps done before it stay done.
CreateDirResult CreateDataDirectory(char drive, const std::string& rootDir, const std::string& kind,
                                    const std::string& name, const std::string& defaultMaterialList,
                                    std::string* error);

// Deletes the files of the directory's folders and the folders, then its own
// files and itself, passing over whatever cannot be deleted.
void DeleteDataDirectory(char drive, const std::string& rootDir, const std::string& kind, const std::string& name);

}  // namespace korv
