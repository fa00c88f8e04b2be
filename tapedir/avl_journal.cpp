#include "tapedir/avl_journal.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/binio/binio.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/write_faults.h"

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
  w.Bytes(kJournalMagic);
  w.U64(j.device);
  w.U64(j.inode);
  w.U64(static_cast<uint64_t>(j.update.sizeBefore));
  w.U64(static_cast<uint64_t>(j.update.sizeAfter));
  w.U32(static_cast<uint32_t>(j.update.changes.size()));
  for (const KeyFileChange& c : j.update.changes) {
    w.U64(static_cast<uint64_t>(c.offset));
    w.U32(static_cast<uint32_t>(c.after.size()));
    w.Bytes(c.before);
    w.Bytes(c.after);
  }
  w.U64(CheckSum(w.bytes()));
  return w.bytes();
}

// False for anything but a whole journal.
bool ParseJournal(std::string_view bytes, Journal& j) {
  if (bytes.size() < kJournalMagic.size() + kCheckSumBytes) return false;
  const std::string_view body = bytes.substr(0, bytes.size() - kCheckSumBytes);
  if (BinaryReader(bytes.substr(body.size())).U64() != CheckSum(body)) return false;
  BinaryReader r(body);
  if (r.Bytes(kJournalMagic.size()) != kJournalMagic) return false;
  j.device = r.U64();
  j.inode = r.U64();
  j.update.sizeBefore = static_cast<int64_t>(r.U64());
  j.update.sizeAfter = static_cast<int64_t>(r.U64());
  const uint32_t count = r.U32();
  for (uint32_t i = 0; r.ok() && i < count; ++i) {
    KeyFileChange c;
    c.offset = static_cast<int64_t>(r.U64());
    const uint32_t length = r.U32();
    if (length > r.remaining()) return false;
    c.before = std::string(r.Bytes(length));
    c.after = std::string(r.Bytes(length));
    j.update.changes.push_back(std::move(c));
  }
  return r.ok() && r.AtEnd() && j.update.sizeBefore >= 0 && j.update.sizeAfter >= 0;
}

// The journal, whole and on the disk under its name; false with errno.
bool WriteJournal(const std::filesystem::path& path, const std::string& bytes) {
  if (!WriteStepProceeds(WriteStep::kCreate)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAllToFile(fd, bytes) && WriteStepProceeds(WriteStep::kSync) && ::fsync(fd) == 0 &&
            WriteStepProceeds(WriteStep::kClose);
  // An injected close failure still closes the descriptor.
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok && SyncFolder(path.parent_path());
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
// journal an update wrote, and fails to parse); false with errno when it is
// there but cannot be read.
bool ReadJournal(const std::filesystem::path& path, std::string& bytes, bool& missing) {
  missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    return false;
  }
  char chunk[65536];
  ssize_t n;
  while (bytes.size() <= kMostJournalBytes && (n = ::read(fd, chunk, sizeof chunk)) != 0) {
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

std::filesystem::path JournalPathFor(const std::filesystem::path& keyFile) {
  return keyFile.parent_path() / ("." + keyFile.filename().string() + ".journal");
}

UpdateOutcome ApplyKeyFileUpdate(OpenKeyFile& file, const KeyFileUpdate& update, int* error) {
  const std::filesystem::path journalPath = JournalPathFor(file.path());
  Journal journal;
  journal.update = update;
  errno = 0;
  if (!file.Identity(&journal.device, &journal.inode) || !WriteJournal(journalPath, JournalBytes(journal))) {
    *error = ErrorNumber();
    ::unlink(journalPath.c_str());
    return UpdateOutcome::kFailed;
  }
  bool ok = true;
  for (const KeyFileChange& c : update.changes) {
    ok = ok && file.WriteAt(c.offset, c.after);
  }
  ok = ok && file.Sync();
  if (!ok) {
    *error = ErrorNumber();
    // Without the old bytes back the journal stays for the next open.
    if (!PutBack(file, update)) return UpdateOutcome::kFailedMidway;
    ::unlink(journalPath.c_str());
    return UpdateOutcome::kFailed;
  }
  // The update is complete on the disk: a journal that comes back after a
  // power loss finds the new runs and is only removed.
  ::unlink(journalPath.c_str());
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
  // A journal cut short was written before the key file was touched; one of
  // another file (replaced since) says nothing about this one.
  const bool applies = ParseJournal(bytes, journal) && journal.device == device && journal.inode == inode;
  // Kept or undone, the update is on the disk before its journal goes: a
  // writer killed before its flush left the new runs in memory only.
  if (applies && !(HoldsNewRuns(file, journal.update) ? file.RepairSync() : PutBack(file, journal.update))) {
    *error = ErrorNumber();
    return false;
  }
  ::unlink(journalPath.c_str());
  if (!file.Refresh()) {
    *error = ErrorNumber();
    return false;
  }
  return true;
}

}  // namespace korv::avl
