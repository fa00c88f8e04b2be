#pragma once
// The bytes of an open key file, as the engine's operations see them.
//
// OpenKeyFile is the file while the engine holds it open: its descriptor,
// read and written at the offsets of its records. Nothing of the file is
// kept between operations but its size, asked again before every one.
//
// KeyFileBytes is what one operation reads and writes. An operation that
// only reads works on the file itself (its one write, the caller's last-key
// slot, goes straight in); a walk over every record reads the whole file
// once. An update keeps its writes aside, reading them back over the file,
// and hands them over as one KeyFileUpdate when it is complete;
// avl_journal.h puts them into the file so that a crash or a failed write
// leaves the old tree or the new one.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/prefaulted_bytes.h"

namespace korv::avl {

class OpenKeyFile {
 public:
  OpenKeyFile() = default;
  ~OpenKeyFile() { Close(); }
  OpenKeyFile(const OpenKeyFile&) = delete;
  OpenKeyFile& operator=(const OpenKeyFile&) = delete;

  // Opens `path`, a regular file, for reading and writing; false with errno
  // set (EINVAL for anything but a regular file).
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Takes the file's present size; false (errno set) when it cannot.
  bool Refresh();
  // The size seen by the last Refresh.
  int64_t Size() const { return size_; }
  // Bytes inside the file as of the last Refresh; false past its end or
  // when the file cannot be read.
  bool Read(int64_t offset, char* out, size_t size) const;
  // Overwrites bytes inside the file.
  bool Store(int64_t offset, std::string_view bytes);

  // The steps of an update (avl_journal.h), through the descriptor and the
  // fault layer: a write (that may grow the file) and the flush to disk.
  bool WriteAt(int64_t offset, std::string_view bytes);
  bool Sync();
  // The same without the fault layer, for repairs: putting old bytes back
  // after a failed write, flushing what a killed writer left.
  bool RepairAt(int64_t offset, std::string_view bytes);
  bool RepairSize(int64_t size);
  bool RepairSync();
  // The file's identity on its disk, which a rename over it changes, and
  // its read and write permission bits.
  bool Identity(uint64_t* device, uint64_t* inode, uint32_t* permissions = nullptr) const;

  // Whether this open has flushed the folder entry of the file's journal
  // (avl_journal.h); an open forgets it.
  bool JournalEntryFlushed() const { return journalEntryFlushed_; }
  void SetJournalEntryFlushed() { journalEntryFlushed_ = true; }

 private:
  int fd_ = -1;
  std::string path_;
  int64_t size_ = 0;
  bool journalEntryFlushed_ = false;
};

// One changed run of bytes of an update, with the bytes it replaces (zeros
// where the file was shorter).
struct KeyFileChange {
  int64_t offset = 0;
  std::string before;
  std::string after;
};

struct KeyFileUpdate {
  int64_t sizeBefore = 0;
  int64_t sizeAfter = 0;
  std::vector<KeyFileChange> changes;
  bool Empty() const { return changes.empty() && sizeBefore == sizeAfter; }
};

class KeyFileBytes {
 public:
  // Reads from the file; writes go straight in.
  static KeyFileBytes Direct(OpenKeyFile& file);
  // Reads from a copy of the whole file taken now; writes go straight into
  // the file and the copy. False in *read when the file cannot be read.
  static KeyFileBytes Whole(OpenKeyFile& file, bool* read);
  // Reads from the file with the writes so far laid over it; writes are
  // kept aside until Update.
  static KeyFileBytes Pending(OpenKeyFile& file);

  int64_t Size() const;
  bool Read(int64_t offset, char* out, size_t size) const;
  // A write past the end grows the file, with zeros in a gap.
  bool Write(int64_t offset, std::string_view bytes);

  bool IsPending() const { return pending_; }
  // The writes kept aside, as the runs of bytes that differ from the file.
  KeyFileUpdate Update() const;

 private:
  explicit KeyFileBytes(OpenKeyFile& file, bool pending) : file_(&file), pending_(pending) {}
  bool ReadWhole(int64_t offset, char* out, size_t size) const;
  // The file's bytes, zeros past its end.
  void ReadBase(int64_t offset, char* out, size_t size) const;
  OpenKeyFile* file_;
  bool pending_;
  bool whole_ = false;
  PrefaultedBytes copy_;  // Whole: the file's bytes, read in one go
  int64_t size_ = 0;
  // Pending writes by offset; the runs never overlap.
  std::map<int64_t, std::string> runs_;
};

}  // namespace korv::avl
