#pragma once
// The one little-endian reader and writer for fixed binary records. Records
// are always read and written field by field through these, never by copying
// a struct, so the bytes on disk do not depend on the compiler's layout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

class BinaryWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void U16(uint16_t v);
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v);
  void F32(float v);   // IEEE single, little-endian
  void F64(double v);  // IEEE double, little-endian
  // Raw bytes as they are (already-converted reals, texts).
  void Bytes(std::string_view raw) { bytes_.append(raw); }
  // A text in a fixed-size field: cut to the field, the rest filled with NUL.
  void FixedText(std::string_view text, size_t fieldSize);
  void Zeros(size_t count) { bytes_.append(count, '\0'); }

  const std::string& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

// Reads from a byte buffer it does not own. Reading past the end does not
// touch memory: it sets the failed flag and yields zeros, so a caller checks
// ok() once after a whole record.
class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}

  uint8_t U8();
  int8_t I8() { return static_cast<int8_t>(U8()); }
  uint16_t U16();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64();
  float F32();
  double F64();
  std::string_view Bytes(size_t count);
  // A fixed-size text field, cut at its first NUL.
  std::string FixedText(size_t fieldSize);

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  bool Take(size_t count);
  std::string_view bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// The readers of whole numbers are here, inline: a record of a dozen fields
// read for every step through a key file or a design costs a call per byte
// otherwise.
inline bool BinaryReader::Take(size_t count) {
  if (!ok_ || count > bytes_.size() - pos_) {
    ok_ = false;
    return false;
  }
  return true;
}

inline uint8_t BinaryReader::U8() {
  if (!Take(1)) return 0;
  return static_cast<uint8_t>(bytes_[pos_++]);
}

inline uint16_t BinaryReader::U16() {
  if (!Take(2)) return 0;
  const uint16_t lo = static_cast<uint8_t>(bytes_[pos_]);
  const uint16_t hi = static_cast<uint8_t>(bytes_[pos_ + 1]);
  pos_ += 2;
  return static_cast<uint16_t>(lo | (hi << 8));
}

inline uint32_t BinaryReader::U32() {
  if (!Take(4)) return 0;
  const uint32_t lo = U16();
  const uint32_t hi = U16();
  return lo | (hi << 16);
}

inline uint64_t BinaryReader::U64() {
  if (!Take(8)) return 0;
  const uint64_t lo = U32();
  const uint64_t hi = U32();
  return lo | (hi << 32);
}

inline std::string_view BinaryReader::Bytes(size_t count) {
  if (!Take(count)) return {};
  std::string_view out = bytes_.substr(pos_, count);
  pos_ += count;
  return out;
}

}  // namespace korv
