#include "sysman/core/data_tree.h"

#include <system_error>

#include "formshared/text_procedures.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/find_file.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"
#include "sysman/core/sysman_settings.h"

namespace korv {
namespace {

std::string DriveText(char drive) { return std::string(1, drive) + ":"; }

// Makes one folder; true when it was made or already stood there.
bool MakeFolder(const std::string& winPath, bool* existed, std::string* error) {
  if (existed) *existed = false;
  const std::filesystem::path host = HostPath(winPath);
  if (host.empty()) {
    if (error) *error = "Can not create " + winPath + ": the path is not valid.";
    return false;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(host, ec)) {
    if (existed) *existed = true;
    return true;
  }
  if (std::filesystem::exists(host, ec)) {
    if (error) *error = "Can not create " + winPath + ": a file of that name exists.";
    return false;
  }
  if (!std::filesystem::create_directory(host, ec)) {
    if (error) *error = "Can not create " + winPath + ": " + ec.message();
    return false;
  }
  return true;
}

bool CopyFileWhole(const std::string& fromWin, const std::string& toWin, std::string* error) {
  const std::filesystem::path from = HostPath(fromWin);
  const std::filesystem::path to = HostPath(toWin);
  std::error_code ec;
  if (from.empty() || !std::filesystem::is_regular_file(from, ec)) {
    if (error) *error = "Can not copy " + fromWin + ": the file is not found.";
    return false;
  }
  if (to.empty()) {
    if (error) *error = "Can not create " + toWin + ": the path is not valid.";
    return false;
  }
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    if (error) *error = "Can not copy " + fromWin + " to " + toWin + ": " + ec.message();
    return false;
  }
  return true;
}

// Removes every entry of a folder that is not a folder itself, then the
// folder when it is empty; failures are passed over.
void EmptyAndRemove(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (it->symlink_status(sec).type() == std::filesystem::file_type::directory) continue;
    std::filesystem::remove(it->path(), sec);
  }
  std::filesystem::remove(folder, ec);
}

}  // namespace

std::string DataUserFolder(char drive, const std::string& rootDir) {
  return DriveText(drive) + UpperAnsi(rootDir) + "\\USER";
}

std::string DataDirectoryPath(char drive, const std::string& rootDir, const std::string& kind,
                              const std::string& name) {
  return DriveText(drive) + rootDir + "\\USER\\" + kind + "\\" + name;
}

bool HasDataTree(char drive, const std::string& rootDir) {
  FileFinder finder;
  FindData data;
  bool found = finder.FindFirst(DataUserFolder(drive, rootDir) + "\\*.*", &data);
  finder.Close();
  return found;
}

bool MakeDataDriveFolders(char drive, const std::string& rootDir, std::string* error) {
  const std::string root = DriveText(drive) + rootDir;
  for (const std::string& folder : {root, root + "\\USER", root + "\\USER\\PROD", root + "\\USER\\DESIGN"}) {
    if (!MakeFolder(folder, nullptr, error)) return false;
  }
  return true;
}

std::vector<std::string> ListDataDirectories(char drive, const std::string& rootDir, const std::string& kind) {
  std::vector<std::string> names;
  FileFinder finder;
  FindData data;
  for (bool more = finder.FindFirst(DataUserFolder(drive, rootDir) + "\\" + kind + "\\*.*", &data); more;
       more = finder.FindNext(&data)) {
    if (data.name == "." || data.name == "..") continue;
    names.push_back(LowerAnsi(TrimApiBuffer(data.name)));
  }
  finder.Close();
  return names;
}

bool IsValidDirectoryName(const std::string& name) {
  if (name.size() > kMaxDirectoryNameLength || name == "." || name == "..") return false;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) return false;
    if (ch == '*' || ch == '\\' || ch == ':' || ch == ',' || ch == '/' || ch == '?') return false;
  }
  return true;
}

CreateDirResult CreateDataDirectory(char drive, const std::string& rootDir, const std::string& kind,
                                    const std::string& name, const std::string& defaultMaterialList,
                                    std::string* error) {
  const std::string path = DataDirectoryPath(drive, rootDir, kind, name);
  bool existed = false;
  if (!MakeFolder(path, &existed, error)) return CreateDirResult::Failed;
  if (existed) return CreateDirResult::Exists;
  if (kind == kDesignKind) {
    return MakeFolder(path + "\\GEOMETRY", nullptr, error) ? CreateDirResult::Created : CreateDirResult::Failed;
  }
  for (const char* sub : {"\\COMP", "\\GROUP", "\\NEST", "\\TAPE"}) {
    if (!MakeFolder(path + sub, nullptr, error)) return CreateDirResult::Failed;
  }
  if (!CopyFileWhole(defaultMaterialList, path + "\\MATERIAL.DAT", error)) return CreateDirResult::Failed;
  return CreateDirResult::Created;
}

void DeleteDataDirectory(char drive, const std::string& rootDir, const std::string& kind, const std::string& name) {
  if (!IsValidDirectoryName(name) || name.empty()) return;
  const std::string path = DataDirectoryPath(drive, rootDir, kind, name);
  const std::filesystem::path host = HostPath(path);
  if (host.empty()) return;
  if (kind == kDesignKind) {
    EmptyAndRemove(HostPath(path + "\\GEOMETRY"));
  } else {
    for (const char* sub : {"\\COMP", "\\NEST", "\\TAPE", "\\GROUP"}) EmptyAndRemove(HostPath(path + sub));
  }
  EmptyAndRemove(host);
}

}  // namespace korv
