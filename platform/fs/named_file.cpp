#include "platform/fs/named_file.h"

#include <cctype>
#include <sys/stat.h>
#include <system_error>

#include "platform/fs/drive_place.h"
#include "platform/fs/path_name.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv {

std::optional<std::filesystem::path> ResolveDrivePath(std::string_view path) {
  const bool fromDriveRoot = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                             path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  if (!fromDriveRoot) return std::nullopt;
  return ResolveWinPath(path);
}

NamedFile::NamedFile(std::string_view drivePath) {
  const std::optional<std::filesystem::path> host = ResolveDrivePath(drivePath);
  if (!host) {
    key_ = UpperAscii(TrimBlanks(drivePath));
    return;
  }
  onDrives_ = true;
  struct stat st;
  if (StatBeneathDrive(*host, &st, LastLink::Follow) == 0) {
    exists_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return;
  }
  // The names past the last folder that is there are matched without regard
  // to case once they are made; the folder is the one its links lead to.
  std::filesystem::path folder = *host;
  std::filesystem::path rest;
  std::error_code ec;
  while (folder.has_relative_path() && !std::filesystem::exists(folder, ec)) {
    rest = rest.empty() ? folder.filename() : folder.filename() / rest;
    folder = folder.parent_path();
  }
  const std::filesystem::path real = std::filesystem::canonical(folder, ec);
  key_ = (ec ? folder : real).string() + "/" + UpperAscii(rest.string());
}

bool NamedFile::SameFileAs(const NamedFile& other) const {
  if (onDrives_ != other.onDrives_ || exists_ != other.exists_) return false;
  if (exists_) return device_ == other.device_ && inode_ == other.inode_;
  return key_ == other.key_;
}

bool NameSameFile(std::string_view a, std::string_view b) { return NamedFile(a).SameFileAs(NamedFile(b)); }

bool NamedFileMatcher::Names(std::string_view drivePath) {
  // A plain last name in a folder found before, there as spelt: the lookup
  // of the whole path would take that very entry, so the file is it.
  const std::size_t slash = drivePath.find_last_of("\\/");
  if (slash != std::string_view::npos && slash >= 2) {
    const std::string_view name = drivePath.substr(slash + 1);
    const bool plain = IsSafePathName(name) && name.back() != '.' && name.back() != ' ' &&
                       name.find(':') == std::string_view::npos;
    if (plain) {
      const std::string_view folderText = drivePath.substr(0, slash == 2 ? 3 : slash);
      auto found = folders_.find(folderText);
      if (found == folders_.end()) found = folders_.emplace(std::string(folderText), ResolveDrivePath(folderText)).first;
      struct stat st;
      if (found->second && StatBeneathDrive(*found->second / std::string(name), &st, LastLink::Keep) == 0 &&
          StatBeneathDrive(*found->second / std::string(name), &st, LastLink::Follow) == 0) {
        return file_.exists_ && st.st_dev == file_.device_ && st.st_ino == file_.inode_;
      }
    }
  }
  return NamedFile(drivePath).SameFileAs(file_);
}

}  // namespace korv
