#pragma once
// File opens with share modes, kept across processes: an open names what it
// will do with the file (read, write) and what it lets other opens of the
// same file do at the same time. An open that conflicts with one already
// held (in this or any other process) fails with a sharing violation, told
// apart from a missing file. The modes are held as open-file-description
// locks on bytes far beyond any real file size, so they bind every open made
// through this class and are released with the descriptor. Two conflicting
// opens made at the same instant may both be refused (never both granted);
// callers retry a sharing violation, as they must for any other holder.
// An open that writes or makes the file is an open of a file that is
// written (platform/fs/regular_file.h): a link at its name is refused
// (AccessDenied), and a file it makes gets its folder's rights.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace korv {

enum class FileAccess { Read = 1, Write = 2, ReadWrite = 3 };
enum class FileShare { None = 0, Read = 1, Write = 2, ReadWrite = 3 };
enum class FileDisposition {
  OpenExisting,      // fails when missing
  CreateNew,         // fails when it exists
  CreateAlways,      // created, or emptied once the open is granted
  OpenAlways,        // opened, created when missing
  TruncateExisting,  // fails when missing, emptied once the open is granted
};

enum class OpenError {
  None,
  NotFound,          // the file is missing
  PathNotFound,      // its folder is missing, or the path could not be resolved
  SharingViolation,  // another open holds the file in a conflicting mode
  AccessDenied,      // read-only file opened for writing, a folder, no permission
  AlreadyExists,     // CreateNew on an existing file
  Other,
};

class SharedFile {
 public:
  SharedFile() = default;
  ~SharedFile() { Close(); }
  SharedFile(SharedFile&& other) noexcept;
  SharedFile& operator=(SharedFile&& other) noexcept;
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // Opens a host path. The descriptor is always readable, also for write-only
  // access, because the share locks need it.
  bool Open(const std::filesystem::path& hostPath, FileAccess access, FileShare share,
            FileDisposition disposition);
  // Open, tried again while another open holds the file in a conflicting
  // mode, until `timeoutMs` have passed (the one wait of
  // platform/fs/file_lock.h, `whileWaiting` called between tries); any
  // other failure is told at once.
  bool OpenWithin(const std::filesystem::path& hostPath, FileAccess access, FileShare share,
                  FileDisposition disposition, int timeoutMs, const std::function<void()>& whileWaiting = {});
  // Resolves a Windows-style path first (platform/fs/win_path.h).
  bool OpenWin(std::string_view winPath, FileAccess access, FileShare share, FileDisposition disposition);
  void Close();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  OpenError error() const { return error_; }
  const std::string& errorText() const { return errorText_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  bool Fail(OpenError error, const std::string& text);
  int fd_ = -1;
  OpenError error_ = OpenError::None;
  std::string errorText_;
  std::filesystem::path path_;
};

}  // namespace korv
