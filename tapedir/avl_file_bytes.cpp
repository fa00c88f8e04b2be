#include "tapedir/avl_file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/regular_file.h"
#include "platform/fs/write_faults.h"

namespace korv::avl {
namespace {

// An update's writes go through the fault layer onto its drive; putting
// old bytes back and the last-key slot overwrite bytes the file has already.
bool PwriteAll(int fd, int64_t offset, std::string_view bytes, bool updateStep) {
  while (!bytes.empty()) {
    ssize_t n = -1;
    if (!updateStep) {
      n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    } else if (WriteStepProceeds(WriteStep::kWrite)) {
      n = PwriteToDrive(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return true;
}

}  // namespace

bool OpenKeyFile::Open(const std::string& path) {
  Close();
  // A key file is opened for reading and writing: one marked read-only is
  // refused as access denied, to the superuser as well, and only a regular
  // file is a key file (a FIFO or a device would block or run on without
  // end).
  const RegularDescriptorOpen opened = OpenRegularForWriting(path, O_RDWR);
  if (!opened) {
    errno = opened.notRegular ? EINVAL : opened.error;
    return false;
  }
  fd_ = opened.fd;
  path_ = path;
  return true;
}

void OpenKeyFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
  size_ = 0;
  journalEntryFlushed_ = false;
}

bool OpenKeyFile::Refresh() {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
  size_ = st.st_size;
  return true;
}

bool OpenKeyFile::Read(int64_t offset, char* out, size_t size) const {
  if (offset < 0 || offset > size_ || static_cast<int64_t>(size) > size_ - offset) return false;
  while (size > 0) {
    const ssize_t n = ::pread(fd_, out, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // A file cut short since its size was taken reads as one that ends.
    if (n <= 0) return false;
    out += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool OpenKeyFile::Store(int64_t offset, std::string_view bytes) {
  if (offset < 0 || offset > size_ || static_cast<int64_t>(bytes.size()) > size_ - offset) {
    errno = EINVAL;
    return false;
  }
  return PwriteAll(fd_, offset, bytes, false);
}

bool OpenKeyFile::WriteAt(int64_t offset, std::string_view bytes) { return PwriteAll(fd_, offset, bytes, true); }

// A data flush: besides the bytes it carries the file's size, the only
// metadata a reader of the records needs; times stay unflushed.
bool OpenKeyFile::Sync() { return WriteStepProceeds(WriteStep::kSync) && ::fdatasync(fd_) == 0; }

bool OpenKeyFile::RepairAt(int64_t offset, std::string_view bytes) { return PwriteAll(fd_, offset, bytes, false); }

bool OpenKeyFile::RepairSize(int64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

bool OpenKeyFile::RepairSync() { return ::fdatasync(fd_) == 0; }

bool OpenKeyFile::Identity(uint64_t* device, uint64_t* inode, uint32_t* permissions) const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  if (permissions) *permissions = static_cast<uint32_t>(st.st_mode & 0666);
  return true;
}

KeyFileBytes KeyFileBytes::Direct(OpenKeyFile& file) { return KeyFileBytes(file, false); }

KeyFileBytes KeyFileBytes::Whole(OpenKeyFile& file, bool* read) {
  KeyFileBytes bytes(file, false);
  bytes.whole_ = true;
  const size_t size = static_cast<size_t>(file.Size());
  *read = bytes.copy_.Resize(size) && (size == 0 || file.Read(0, bytes.copy_.data(), size));
  return bytes;
}

bool KeyFileBytes::ReadWhole(int64_t offset, char* out, size_t size) const {
  if (offset < 0 || static_cast<uint64_t>(offset) > copy_.size() || size > copy_.size() - static_cast<size_t>(offset)) {
    return false;
  }
  std::memcpy(out, copy_.data() + offset, size);
  return true;
}

KeyFileBytes KeyFileBytes::Pending(OpenKeyFile& file) {
  KeyFileBytes bytes(file, true);
  bytes.size_ = file.Size();
  return bytes;
}

int64_t KeyFileBytes::Size() const {
  if (whole_) return static_cast<int64_t>(copy_.size());
  return pending_ ? size_ : file_->Size();
}

void KeyFileBytes::ReadBase(int64_t offset, char* out, size_t size) const {
  const int64_t fileSize = file_->Size();
  const size_t inFile = offset >= fileSize ? 0 : static_cast<size_t>(std::min<int64_t>(fileSize - offset, size));
  if (inFile > 0) file_->Read(offset, out, inFile);
  std::memset(out + inFile, 0, size - inFile);
}

bool KeyFileBytes::Read(int64_t offset, char* out, size_t size) const {
  if (whole_) return ReadWhole(offset, out, size);
  if (!pending_) return file_->Read(offset, out, size);
  if (offset < 0 || offset > size_ || static_cast<int64_t>(size) > size_ - offset) return false;
  ReadBase(offset, out, size);
  const int64_t end = offset + static_cast<int64_t>(size);
  auto it = runs_.upper_bound(offset);
  if (it != runs_.begin()) --it;
  for (; it != runs_.end() && it->first < end; ++it) {
    const int64_t runEnd = it->first + static_cast<int64_t>(it->second.size());
    const int64_t from = std::max(offset, it->first);
    const int64_t to = std::min(end, runEnd);
    if (from < to) std::memcpy(out + (from - offset), it->second.data() + (from - it->first), static_cast<size_t>(to - from));
  }
  return true;
}

bool KeyFileBytes::Write(int64_t offset, std::string_view bytes) {
  if (offset < 0) return false;
  if (whole_) {
    if (static_cast<uint64_t>(offset) > copy_.size() || bytes.size() > copy_.size() - static_cast<size_t>(offset)) {
      errno = EINVAL;
      return false;
    }
    if (!file_->Store(offset, bytes)) return false;
    std::memcpy(copy_.data() + offset, bytes.data(), bytes.size());
    return true;
  }
  if (!pending_) return file_->Store(offset, bytes);
  if (bytes.empty()) return true;
  // The new run takes in every run it overlaps or touches, so the runs stay
  // apart.
  int64_t from = offset;
  int64_t to = offset + static_cast<int64_t>(bytes.size());
  auto first = runs_.upper_bound(offset);
  if (first != runs_.begin()) {
    auto before = std::prev(first);
    if (before->first + static_cast<int64_t>(before->second.size()) >= offset) first = before;
  }
  auto last = first;
  while (last != runs_.end() && last->first <= to) {
    from = std::min(from, last->first);
    to = std::max(to, last->first + static_cast<int64_t>(last->second.size()));
    ++last;
  }
  // Each run taken in starts inside or at the end of what is gathered so
  // far, so the old runs and the new bytes cover the whole new run: none of
  // it is read from the file again.
  std::string run(static_cast<size_t>(to - from), '\0');
  for (auto it = first; it != last; ++it) std::memcpy(run.data() + (it->first - from), it->second.data(), it->second.size());
  std::memcpy(run.data() + (offset - from), bytes.data(), bytes.size());
  runs_.erase(first, last);
  runs_.emplace(from, std::move(run));
  size_ = std::max(size_, to);
  return true;
}

KeyFileUpdate KeyFileBytes::Update() const {
  KeyFileUpdate update;
  update.sizeBefore = file_->Size();
  update.sizeAfter = size_;
  for (const auto& [offset, after] : runs_) {
    std::string before(after.size(), '\0');
    ReadBase(offset, before.data(), before.size());
    if (before != after || offset + static_cast<int64_t>(after.size()) > update.sizeBefore) {
      update.changes.push_back({offset, std::move(before), after});
    }
  }
  return update;
}

}  // namespace korv::avl
