#pragma once
// One advisory lock around each read-modify-write of a shared file (job
// queue, counters, tables, settings). The lock is held on a hidden lock file
// beside the shared file, because the shared file itself is replaced by
// rename and a lock on its old inode would protect nothing.
#include <filesystem>
#include <string>

namespace korv {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Waits until the lock for `shared` is ours. False (with *error) when the
  // lock file cannot be made, e.g. the folder is missing or read-only.
  bool Acquire(const std::filesystem::path& shared, std::string* error = nullptr);
  // Takes the lock only when nobody holds it.
  bool TryAcquire(const std::filesystem::path& shared, std::string* error = nullptr);
  void Release();
  bool held() const { return fd_ >= 0; }

  static std::filesystem::path LockPathFor(const std::filesystem::path& shared);

 private:
  bool Take(const std::filesystem::path& shared, bool wait, std::string* error);
  int fd_ = -1;
};

}  // namespace korv
