// Fixed-size records built and read by field offset, through the one
// little-endian reader and writer. Used by the part file formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/model/point_io.h"
#include "platform/binio/binio.h"

namespace korv {

// A record of a fixed size, filled with a fill byte, written at offsets that
// only move forward.
class RecordBuilder {
 public:
  explicit RecordBuilder(std::size_t size, char fill = '\0') : size_(size), fill_(fill) {}
  // The writer placed at `offset` (the gap before it filled).
  BinaryWriter& At(std::size_t offset) {
    if (writer_.size() < offset) writer_.Bytes(std::string(offset - writer_.size(), fill_));
    return writer_;
  }
  // The whole record, the rest filled.
  std::string Finish() {
    At(size_);
    std::string bytes = writer_.bytes();
    bytes.resize(size_, fill_);
    return bytes;
  }

 private:
  std::size_t size_;
  char fill_;
  BinaryWriter writer_;
};

// Reads fields of one record by offset. Reads beyond the record give zeros.
class RecordFields {
 public:
  explicit RecordFields(std::string_view record) : record_(record) {}
  BinaryReader At(std::size_t offset) const {
    return BinaryReader(offset <= record_.size() ? record_.substr(offset) : std::string_view());
  }
  std::uint8_t U8(std::size_t offset) const { return At(offset).U8(); }
  std::int8_t I8(std::size_t offset) const { return At(offset).I8(); }
  std::uint16_t U16(std::size_t offset) const { return At(offset).U16(); }
  std::int16_t I16(std::size_t offset) const { return At(offset).I16(); }
  std::int32_t I32(std::size_t offset) const { return At(offset).I32(); }
  std::uint32_t U32(std::size_t offset) const { return At(offset).U32(); }
  float F32(std::size_t offset) const { return At(offset).F32(); }
  double F64(std::size_t offset) const { return At(offset).F64(); }
  std::string Text(std::size_t offset, std::size_t size) const { return At(offset).FixedText(size); }
  std::string_view Raw(std::size_t offset, std::size_t size) const {
    return offset + size <= record_.size() ? record_.substr(offset, size) : std::string_view();
  }

 private:
  std::string_view record_;
};

// A block's fields are listed once, in record order, in a function template
// that names each field through one of these two: the same list then writes
// the block and reads it, and the two cannot drift apart.
class FieldWriter {
 public:
  explicit FieldWriter(BinaryWriter& writer) : w_(writer) {}
  template <typename T>
  void U8(const T& v) { w_.U8(static_cast<std::uint8_t>(v)); }
  template <typename T>
  void I8(const T& v) { w_.I8(static_cast<std::int8_t>(v)); }
  template <typename T>
  void I16(const T& v) { w_.I16(static_cast<std::int16_t>(v)); }
  template <typename T>
  void I32(const T& v) { w_.I32(static_cast<std::int32_t>(v)); }
  void F32(float v) { w_.F32(v); }
  void F64(double v) { w_.F64(v); }
  void XY(const Point& p) { WritePoint(w_, p); }

 private:
  BinaryWriter& w_;
};

class FieldReader {
 public:
  explicit FieldReader(BinaryReader reader) : r_(reader) {}
  template <typename T>
  void U8(T& v) { v = static_cast<T>(r_.U8()); }
  template <typename T>
  void I8(T& v) { v = static_cast<T>(r_.I8()); }
  template <typename T>
  void I16(T& v) { v = static_cast<T>(r_.I16()); }
  template <typename T>
  void I32(T& v) { v = static_cast<T>(r_.I32()); }
  void F32(float& v) { v = r_.F32(); }
  void F64(double& v) { v = r_.F64(); }
  void XY(Point& p) { p = ReadPoint(r_); }

 private:
  BinaryReader r_;
};

// The same for blocks whose fields lie at fixed offsets of a record.
class RecordFieldWriter {
 public:
  explicit RecordFieldWriter(RecordBuilder& record) : record_(record) {}
  FieldWriter At(std::size_t offset) { return FieldWriter(record_.At(offset)); }

 private:
  RecordBuilder& record_;
};

class RecordFieldReader {
 public:
  explicit RecordFieldReader(const RecordFields& record) : record_(record) {}
  FieldReader At(std::size_t offset) const { return FieldReader(record_.At(offset)); }

 private:
  const RecordFields& record_;
};

}  // namespace korv
