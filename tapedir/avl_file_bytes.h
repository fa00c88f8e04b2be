#pragma once
// The bytes of an open key file as one operation of the engine sees them.
// An operation that only reads works on the file itself. An update works on
// a copy of the whole file in memory, and the copy then replaces the file in
// one step (a temporary file beside it, synced and renamed over it): the
// several records an insert or a delete changes reach the disk together, so
// a crash or a failed write leaves the old tree or the new one, never a mix
// that the engine would refuse as damaged ever after.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace korv::avl {

class KeyFileBytes {
 public:
  // Reads and writes go straight to the file (writes flushed at once).
  static KeyFileBytes OfFile(std::FILE* file);
  // A copy of the whole file; throws AvlFault{kAvlDamaged} when it cannot be
  // read.
  static KeyFileBytes CopyOf(std::FILE* file);

  int64_t Size();
  bool Read(int64_t offset, char* out, size_t size);
  // A write past the end grows the file (or the copy), with zeros in a gap.
  bool Write(int64_t offset, std::string_view bytes);

  bool IsCopy() const { return file_ == nullptr; }
  // The copy differs from the file it was read from.
  bool CopyChanged() const { return copyChanged_; }
  const std::string& Copy() const { return copy_; }

 private:
  std::FILE* file_ = nullptr;
  std::string copy_;
  bool copyChanged_ = false;
};

}  // namespace korv::avl
