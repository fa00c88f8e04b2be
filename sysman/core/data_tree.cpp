/*
 * Makes, lists and deletes the design and production directories of one drive's tree. Paths stay
 * DataTreePath values until the file system is reached; there HostOf turns them into host paths,
 * and an empty one marks a path that was refused. Creation runs from the top down through
 * MakeTreeFolder and stops at the first failure with its message. Deletion runs from the bottom up
 * through EmptyAndRemove and reports nothing. No state is kept between calls, so each function
 * builds its paths anew from drive, root and kind.
 */
#include "sysman/core/data_tree.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <system_error>

#include "formshared/text_procedures.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/find_file.h"
#include "platform/fs/new_file_rights.h"
#include "platform/fs/path_name.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"
#include "sysman/core/sysman_settings.h"

namespace korv {
namespace {

std::string DriveText(char drive) { return std::string(1, drive) + ":"; }

DataTreePath TreeOf(char drive, const std::string& rootDir) { return DataTreePath(DriveText(drive), rootDir); }

// The kind folder, USER\DESIGN or USER\PROD.
DataTreePath KindFolder(char drive, const std::string& rootDir, const std::string& kind) {
  DataTreePath path = TreeOf(drive, rootDir);
  // The match is exact: every kind other than "DESIGN" selects the production folder.
  return kind == kDesignKind ? path.Design() : path.Production();
}

// Two refusals end in the same empty path: a tree path without text, and a text HostPath cannot
// resolve. Callers test empty() before they touch the disk.
std::filesystem::path HostOf(const DataTreePath& path) {
  const std::optional<std::string> text = path.Text();
  return text ? HostPath(*text) : std::filesystem::path();
}

// Makes one folder, with the rights its folder gives (a production folder
// made here is every programmer's); true when it was made or already stood
// there.
bool MakeTreeFolder(const DataTreePath& path, bool* existed, std::string* error) {
  // Cleared first, so that a failed call also leaves it false.
  if (existed) *existed = false;
  const std::string& winPath = path.AsWritten();
  const std::filesystem::path host = HostOf(path);
  if (host.empty()) {
    if (error) *error = "Can not create " + winPath + ": the path is not valid.";
    return false;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(host, ec)) {
    if (existed) *existed = true;
    return true;
  }
  // Reached only when the name is not a folder, so whatever exists here blocks the new one.
  // Testing it before MakeFolder gives a message with the real cause instead of a system error
  // text.
  if (std::filesystem::exists(host, ec)) {
    if (error) *error = "Can not create " + winPath + ": a file of that name exists.";
    return false;
  }
  if (!MakeFolder(host)) {
    if (error) *error = "Can not create " + winPath + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool CopyFileWhole(const std::string& fromWin, const DataTreePath& toPath, std::string* error) {
  const std::filesystem::path from = HostPath(fromWin);
  const std::string& toWin = toPath.AsWritten();
  const std::filesystem::path to = HostOf(toPath);
  std::error_code ec;
  // The source is tested before the target, so a missing default list is reported even when the
  // target path is invalid too.
  if (from.empty() || !std::filesystem::is_regular_file(from, ec)) {
    if (error) *error = "Can not copy " + fromWin + ": the file is not found.";
    return false;
  }
  if (to.empty()) {
    if (error) *error = "Can not create " + toWin + ": the path is not valid.";
    return false;
  }
  // The copy replaces the target whole, as every shared file is written:
  // no program ever finds half a material list there.
  std::string bytes;
  // Preset for a failed read: the && then skips the write, the target stays untouched and this
  // text goes into the message. A failed write can put its own cause here.
  std::string why = "the file cannot be read.";
  if (ReadWholeFile(from, bytes) && WriteFileAtomically(to, bytes, &why)) return true;
  if (error) *error = "Can not copy " + fromWin + " to " + toWin + ": " + why;
  return false;
}

// Removes every entry of a folder that is not a folder itself, then the
// folder when it is empty; failures are passed over.
void EmptyAndRemove(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate code for each entry: the loop ends when ec is set, so a file that cannot be
    // removed must not report through ec.
    std::error_code sec;
    // symlink_status does not follow links, so a link to a folder does not count as a folder here
    // and goes to removal like a file. Real subfolders are left alone with all they hold.
    if (it->symlink_status(sec).type() == std::filesystem::file_type::directory) continue;
    RemoveBeneathDrive(it->path(), sec);
  }
  RemoveBeneathDrive(folder, ec);
}

}  // namespace

// Looks for an entry inside USER instead of testing the folder itself. A refused path gives no
// pattern and so the answer false.
bool HasDataTree(char drive, const std::string& rootDir) {
  FileFinder finder;
  FindData data;
  const auto pattern = DataTreePath(DriveText(drive), UpperAscii(rootDir)).User().Pattern("*.*").Text();
  bool found = pattern && finder.FindFirst(*pattern, &data);
  finder.Close();
  return found;
}

bool MakeDataDriveFolders(char drive, const std::string& rootDir, std::string* error) {
  // Parents come before their children because MakeTreeFolder makes one folder at a time. Running
  // it again on a partly made tree fills in what is missing.
  for (const DataTreePath& folder : {TreeOf(drive, rootDir), TreeOf(drive, rootDir).User(),
                                     TreeOf(drive, rootDir).Production(), TreeOf(drive, rootDir).Design()}) {
    if (!MakeTreeFolder(folder, nullptr, error)) return false;
  }
  return true;
}

std::vector<std::string> ListDataDirectories(char drive, const std::string& rootDir, const std::string& kind) {
  std::vector<std::string> names;
  FileFinder finder;
  FindData data;
  const auto pattern = KindFolder(drive, UpperAscii(rootDir), kind).Pattern("*.*").Text();
  // Without a pattern the search never starts and the list comes back empty, the same as for a
  // folder without entries. Names keep the order in which the finder gives them.
  for (bool more = pattern && finder.FindFirst(*pattern, &data); more; more = finder.FindNext(&data)) {
    if (data.name == "." || data.name == "..") continue;
    names.push_back(LowerAscii(TrimApiBuffer(data.name)));
  }
  finder.Close();
  return names;
}

bool IsValidDirectoryName(const std::string& name) {
  // The limit is inclusive: 50 characters pass, 51 do not.
  return name.size() <= kMaxDirectoryNameLength && IsSafePathName(name) && name.find(',') == std::string::npos;
}

CreateDirResult CreateDataDirectory(char drive, const std::string& rootDir, const std::string& kind,
                                    const std::string& name, const std::string& defaultMaterialList,
                                    std::string* error) {
  const DataTreePath directory = KindFolder(drive, rootDir, kind).Directory(name);
  bool existed = false;
  if (!MakeTreeFolder(directory, &existed, error)) return CreateDirResult::Failed;
  // A directory that already stands is left as it is: no folder is added and its MATERIAL.DAT is
  // not overwritten.
  if (existed) return CreateDirResult::Exists;
  if (kind == kDesignKind) {
    // Design directories finish here, so defaultMaterialList is not used for them.
    return MakeTreeFolder(DataTreePath(directory).Folder(DataFolder::Geometry), nullptr, error)
               ? CreateDirResult::Created
               : CreateDirResult::Failed;
  }
  for (DataFolder folder : {DataFolder::Comp, DataFolder::Group, DataFolder::Nest, DataFolder::Tape}) {
    if (!MakeTreeFolder(DataTreePath(directory).Folder(folder), nullptr, error)) return CreateDirResult::Failed;
  }
  // The list is copied last, after the four folders are made, so a failure in any of them means no
  // copy is tried.
  if (!CopyFileWhole(defaultMaterialList, DataTreePath(directory).File("MATERIAL.DAT"), error)) {
    return CreateDirResult::Failed;
  }
  return CreateDirResult::Created;
}

void DeleteDataDirectory(char drive, const std::string& rootDir, const std::string& kind, const std::string& name) {
  // The name decides what gets deleted, so one that fails the check ends the call before any path
  // is built from it.
  if (!IsValidDirectoryName(name)) return;
  const DataTreePath directory = KindFolder(drive, rootDir, kind).Directory(name);
  const std::filesystem::path host = HostOf(directory);
  if (host.empty()) return;
  if (kind == kDesignKind) {
    EmptyAndRemove(HostOf(DataTreePath(directory).Folder(DataFolder::Geometry)));
  } else {
    for (DataFolder folder : {DataFolder::Comp, DataFolder::Nest, DataFolder::Tape, DataFolder::Group}) {
      EmptyAndRemove(HostOf(DataTreePath(directory).Folder(folder)));
    }
  }
  // Must come after the subfolders, since a folder goes only once it is empty. This pass also
  // removes files directly in the directory, such as MATERIAL.DAT; a subfolder not handled above
  // keeps the directory in place.
  EmptyAndRemove(host);
}

}  // namespace korv
