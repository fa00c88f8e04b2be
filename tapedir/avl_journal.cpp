#include "tapedir/avl_journal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/binio/binio.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/new_file_rights.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/write_faults.h"
#include "tapedir/avl_records.h"

namespace korv::avl {
namespace {

// The journal: a magic text, the key file's device and inode, its size
// before and after, the number of runs, each run (offset, length, old bytes,
// new bytes), and a check sum of everything before it, all little-endian.
constexpr std::string_view kJournalMagic = "KORVAVLJ";
// The check sum closes the journal.
constexpr std::size_t kCheckSumBytes = sizeof(uint64_t);
// A journal longer than this was never written by an update.
constexpr uint64_t kMostJournalBytes = 64u << 20;
// No key file is longer than its most records of the longest record size,
// so no update names a size or a run past this.
constexpr int64_t kMostKeyFileBytes = int64_t{kMaxRecord} * 32767;

uint64_t CheckSum(std::string_view bytes) {
  // FNV-1a, 64 bits: a journal cut short or torn by a crash does not pass.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

struct Journal {
  uint64_t device = 0, inode = 0;
  KeyFileUpdate update;
};

std::string JournalBytes(const Journal& j) {
  BinaryWriter w;
  w.U64(static_cast<uint64_t>(j.update.sizeBefore));
  w.U64(static_cast<uint64_t>(j.update.sizeAfter));
  w.U32(static_cast<uint32_t>(j.update.changes.size()));
  for (const KeyFileChange& c : j.update.changes) {
    w.U64(static_cast<uint64_t>(c.offset));
    w.U32(static_cast<uint32_t>(c.after.size()));
    w.Bytes(c.before);
    w.Bytes(c.after);
  }
  return StampedJournal(j.device, j.inode, w.bytes());
}

// False for anything but a whole journal at the start of `bytes`; what
// follows its check sum is ignored.
bool ParseJournal(std::string_view bytes, Journal& j) {
  BinaryReader r(bytes);
  if (r.Bytes(kJournalMagic.size()) != kJournalMagic) return false;
  j.device = r.U64();
  j.inode = r.U64();
  const uint64_t sizeBefore = r.U64();
  const uint64_t sizeAfter = r.U64();
  if (sizeBefore > kMostKeyFileBytes || sizeAfter > kMostKeyFileBytes) return false;
  j.update.sizeBefore = static_cast<int64_t>(sizeBefore);
  j.update.sizeAfter = static_cast<int64_t>(sizeAfter);
  // Every run an update writes lies inside the file before or after it.
  const uint64_t end = std::max(sizeBefore, sizeAfter);
  const uint32_t count = r.U32();
  for (uint32_t i = 0; r.ok() && i < count; ++i) {
    KeyFileChange c;
    const uint64_t offset = r.U64();
    const uint32_t length = r.U32();
    if (length > r.remaining() || offset > end || length > end - offset) return false;
    c.offset = static_cast<int64_t>(offset);
    c.before = std::string(r.Bytes(length));
    c.after = std::string(r.Bytes(length));
    j.update.changes.push_back(std::move(c));
  }
  if (!r.ok() || r.remaining() < kCheckSumBytes) return false;
  const std::string_view body = bytes.substr(0, bytes.size() - r.remaining());
  return r.U64() == CheckSum(body);
}

// The journal file, if there is one, for writing; -1 with errno (EINVAL
// for anything but a regular file: a FIFO or a link planted in its place
// neither blocks the open nor is followed; EACCES for one marked
// read-only).
int OpenExistingJournal(const std::filesystem::path& path) {
  const RegularDescriptorOpen opened = OpenRegularForWriting(path, O_WRONLY | O_NOFOLLOW);
  errno = opened.notRegular ? EINVAL : opened.error;
  return opened.fd;
}

// The journal file for writing, made when there is none. A journal made
// here stays for the next update, which may be another user's: it gets the
// rights its folder gives a new file, but never more than the key file's
// own read and write rights, as it holds the key file's bytes.
int OpenJournalForWriting(const std::filesystem::path& path, uint32_t keyFileRights, bool* created) {
  *created = false;
  int fd = OpenExistingJournal(path);
  if (fd >= 0 || errno != ENOENT) return fd;
  if (!WriteStepProceeds(WriteStep::kCreate)) return -1;
  fd = OpenBeneathDrive(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  *created = true;
  GiveNewFileItsRights(fd, path.parent_path(), static_cast<mode_t>(keyFileRights) | 0600);
  return fd;
}

// The journal, whole and on the disk under its name, from the file's start;
// false with errno.
bool WriteJournal(int fd, const std::string& bytes) {
  return WriteAllToFile(fd, bytes) && WriteStepProceeds(WriteStep::kSync) && ::fdatasync(fd) == 0;
}

// Clears the journal's opening bytes so that it holds no update. Not
// flushed: a journal that comes back after a power loss is dealt with by
// the next open as one that finds its update complete.
void ClearJournal(int fd) {
  static constexpr char kZeros[kJournalMagic.size()] = {};
  (void)!::pwrite(fd, kZeros, sizeof kZeros, 0);
}

void ClearJournalAt(const std::filesystem::path& path) {
  const int fd = OpenExistingJournal(path);
  if (fd < 0) return;
  ClearJournal(fd);
  ::close(fd);
}

// Puts the old runs back and the file at its old size, on the disk.
bool PutBack(OpenKeyFile& file, const KeyFileUpdate& update) {
  for (const KeyFileChange& c : update.changes) {
    if (!file.RepairAt(c.offset, c.before)) return false;
  }
  return file.RepairSize(update.sizeBefore) && file.RepairSync();
}

bool HoldsNewRuns(OpenKeyFile& file, const KeyFileUpdate& update) {
  if (!file.Refresh() || file.Size() != update.sizeAfter) return false;
  std::string now;
  for (const KeyFileChange& c : update.changes) {
    now.resize(c.after.size());
    if (!file.Read(c.offset, now.data(), now.size()) || now != c.after) return false;
  }
  return true;
}

// The journal's bytes, at most kMostJournalBytes of them (more is no
// journal an update wrote, and fails to parse), and no more than its opening
// bytes once they show that it holds no update; false with errno when it is
// there but cannot be read.
bool ReadJournal(const std::filesystem::path& path, std::string& bytes, bool& missing) {
  missing = false;
  const int fd = OpenBeneathDrive(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    return false;
  }
  char chunk[65536];
  ssize_t n;
  auto holdsNoUpdate = [&] {
    return bytes.size() >= kJournalMagic.size() && !std::string_view(bytes).starts_with(kJournalMagic);
  };
  while (bytes.size() <= kMostJournalBytes && !holdsNoUpdate() && (n = ::read(fd, chunk, sizeof chunk)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return false;
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

int ErrorNumber() { return errno != 0 ? errno : EIO; }

}  // namespace

std::string StampedJournal(uint64_t device, uint64_t inode, std::string_view fields) {
  BinaryWriter w;
  w.Bytes(kJournalMagic);
  w.U64(device);
  w.U64(inode);
  w.Bytes(fields);
  w.U64(CheckSum(w.bytes()));
  return w.bytes();
}

std::filesystem::path JournalPathFor(const std::filesystem::path& keyFile) {
  return keyFile.parent_path() / ("." + keyFile.filename().string() + ".journal");
}

UpdateOutcome ApplyKeyFileUpdate(OpenKeyFile& file, const KeyFileUpdate& update, int* error) {
  const std::filesystem::path journalPath = JournalPathFor(file.path());
  Journal journal;
  journal.update = update;
  errno = 0;
  bool created = false;
  uint32_t permissions = 0;
  const int fd = file.Identity(&journal.device, &journal.inode, &permissions)
                     ? OpenJournalForWriting(journalPath, permissions, &created)
                     : -1;
  if (fd < 0) {
    *error = ErrorNumber();
    return UpdateOutcome::kFailed;
  }
  // The journal's folder entry is flushed before the key file is touched:
  // once per open, as a journal made by a writer killed before its flush
  // may not be on the disk yet, and whenever the journal is made anew.
  const bool journalDown = WriteJournal(fd, JournalBytes(journal)) &&
                           ((file.JournalEntryFlushed() && !created) || SyncFolder(journalPath.parent_path()));
  if (!journalDown) {
    *error = ErrorNumber();
    // What the failed write left of the journal holds no update.
    ClearJournal(fd);
    ::close(fd);
    return UpdateOutcome::kFailed;
  }
  file.SetJournalEntryFlushed();
  bool ok = true;
  for (const KeyFileChange& c : update.changes) {
    ok = ok && file.WriteAt(c.offset, c.after);
  }
  ok = ok && file.Sync();
  if (!ok) {
    *error = ErrorNumber();
    // Without the old bytes back the journal stays for the next open.
    if (!PutBack(file, update)) {
      ::close(fd);
      return UpdateOutcome::kFailedMidway;
    }
    ClearJournal(fd);
    ::close(fd);
    return UpdateOutcome::kFailed;
  }
  // The update is complete on the disk: a journal that comes back after a
  // power loss finds the new runs and is only cleared.
  ClearJournal(fd);
  ::close(fd);
  return UpdateOutcome::kDone;
}

bool RecoverKeyFile(OpenKeyFile& file, int* error) {
  const std::filesystem::path journalPath = JournalPathFor(file.path());
  std::string bytes;
  bool missing = false;
  errno = 0;
  if (!ReadJournal(journalPath, bytes, missing)) {
    if (missing) return true;
    *error = ErrorNumber();
    return false;
  }
  Journal journal;
  uint64_t device = 0, inode = 0;
  if (!file.Identity(&device, &inode)) {
    *error = ErrorNumber();
    return false;
  }
  // A journal cut short or torn was written before the key file was
  // touched; one of another file (replaced since) says nothing about this
  // one.
  const bool applies = ParseJournal(bytes, journal) && journal.device == device && journal.inode == inode;
  // Kept or undone, the update is on the disk before its journal is
  // cleared: a writer killed before its flush left the new runs in memory
  // only.
  if (applies && !(HoldsNewRuns(file, journal.update) ? file.RepairSync() : PutBack(file, journal.update))) {
    *error = ErrorNumber();
    return false;
  }
  if (bytes.starts_with(kJournalMagic)) ClearJournalAt(journalPath);
  if (!file.Refresh()) {
    *error = ErrorNumber();
    return false;
  }
  return true;
}

}  // namespace korv::avl
