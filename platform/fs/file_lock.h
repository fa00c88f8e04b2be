#pragma once
// One advisory lock around each read-modify-write of a shared file (job
// queue, counters, tables, settings). The lock is held on a hidden lock file
// beside the shared file, because the shared file itself is replaced by
// rename and a lock on its old inode would protect nothing.
#include <filesystem>
#include <functional>
#include <string>

namespace korv {

// What a try at the lock found. Busy passes when the holder lets go; a lock
// file that cannot be made, opened or locked (a missing or read-only
// folder, another user's lock file this user may not use, a folder in its
// place) does not come right by waiting. Only kAcquired lets the caller read
// the shared file for a change or write it: anything else is a refusal, and
// the error says which file and what to do.
enum class LockState { kAcquired, kBusy, kCannotCreate };

// How long a program waits for another program's update of a shared file
// (one program holding its lock all that time) before it reports the file
// as busy.
inline constexpr int kSharedFileLockWaitMs = 5000;

// The one wait for what another program holds: tries `attempt` until it
// answers other than busy or `timeoutMs` have passed (then busy), calling
// `whileWaiting` (when given) after each busy try. The `timeoutMs` count from
// the wait's start, whoever holds what meanwhile: a stream of programs
// taking it in turn keeps no waiter longer than one program holding it
// all that time. The time is the host's, which a test clock does not stop.
LockState WaitWhileBusy(int timeoutMs, const std::function<LockState()>& attempt,
                        const std::function<void()>& whileWaiting = {});

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // The lock file ("." + the shared file's name + ".lock") is made with the
  // rights its folder gives (platform/fs/new_file_rights.h), whatever the
  // umask: every user who may write the shared file may lock it. One that
  // is there keeps its rights, whoever made it; one this user may only
  // read is locked through a descriptor open for reading. A link, a folder
  // or anything else than a plain file at its name is refused, never
  // followed.
  //
  // Waits until the lock for `shared` is ours. False (with *error) when the
  // lock file cannot be made, opened or locked.
  [[nodiscard]] bool Acquire(const std::filesystem::path& shared, std::string* error = nullptr);
  // Takes the lock only when nobody holds it.
  [[nodiscard]] LockState TryAcquire(const std::filesystem::path& shared, std::string* error = nullptr);
  // Tries until the lock is ours or `timeoutMs` have passed since the
  // first try (kBusy, the error saying the file is in use), calling
  // `whileWaiting` (when given) between tries so a caller can keep its
  // windows alive; gives up at once when the lock file cannot be created.
  // A program that hangs while holding a lock must not hang every other
  // program on the site, so the shared files are locked this way: this is
  // the one lock every writer of a shared file takes, for
  // kSharedFileLockWaitMs, whether one program holds the lock all that time
  // or many take it in turn.
  [[nodiscard]] LockState AcquireWithin(const std::filesystem::path& shared, int timeoutMs,
                          const std::function<void()>& whileWaiting = {}, std::string* error = nullptr);
  void Release();
  bool held() const { return fd_ >= 0; }

  static std::filesystem::path LockPathFor(const std::filesystem::path& shared);

 private:
  LockState Take(const std::filesystem::path& shared, bool wait, std::string* error);
  int fd_ = -1;
};

}  // namespace korv
