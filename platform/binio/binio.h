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

}  // namespace korv
