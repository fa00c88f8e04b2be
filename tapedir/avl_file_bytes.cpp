#include "tapedir/avl_file_bytes.h"

#include <cstring>

#include "tapedir/avl_records.h"

namespace korv::avl {

KeyFileBytes KeyFileBytes::OfFile(std::FILE* file) {
  KeyFileBytes bytes;
  bytes.file_ = file;
  return bytes;
}

KeyFileBytes KeyFileBytes::CopyOf(std::FILE* file) {
  KeyFileBytes whole = OfFile(file);
  int64_t size = whole.Size();
  if (size < 0) throw AvlFault{kAvlDamaged};
  KeyFileBytes bytes;
  bytes.copy_.resize(static_cast<size_t>(size));
  if (!whole.Read(0, bytes.copy_.data(), bytes.copy_.size())) throw AvlFault{kAvlDamaged};
  return bytes;
}

int64_t KeyFileBytes::Size() {
  if (!file_) return static_cast<int64_t>(copy_.size());
  if (std::fseek(file_, 0, SEEK_END) != 0) return -1;
  return std::ftell(file_);
}

bool KeyFileBytes::Read(int64_t offset, char* out, size_t size) {
  if (offset < 0) return false;
  if (!file_) {
    if (static_cast<uint64_t>(offset) > copy_.size() || size > copy_.size() - static_cast<size_t>(offset)) {
      return false;
    }
    std::memcpy(out, copy_.data() + offset, size);
    return true;
  }
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, size, file_) == size;
}

bool KeyFileBytes::Write(int64_t offset, std::string_view bytes) {
  if (offset < 0) return false;
  if (!file_) {
    size_t at = static_cast<size_t>(offset);
    if (copy_.size() < at + bytes.size()) {
      copy_.resize(at + bytes.size(), '\0');
      copyChanged_ = true;
    }
    if (copy_.compare(at, bytes.size(), bytes) != 0) {
      copy_.replace(at, bytes.size(), bytes);
      copyChanged_ = true;
    }
    return true;
  }
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
  return std::fflush(file_) == 0;
}

}  // namespace korv::avl
