#pragma once
// MBF singles in fixed blocks: every real of the nest and group files goes
// through the shared conversions here, written and read at a block offset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korv::nestfile {

// A fixed block being filled: space- or zero-filled, fields put at any
// offset.
class Block {
 public:
  Block(std::size_t size, char fill) : bytes_(size, fill) {}
  void Mbf(std::size_t offset, double value);
  void U8(std::size_t offset, std::uint8_t value) { bytes_[offset] = static_cast<char>(value); }
  void I16(std::size_t offset, std::int16_t value);
  void I32(std::size_t offset, std::int32_t value);
  void Raw(std::size_t offset, std::string_view raw) { bytes_.replace(offset, raw.size(), raw); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Fields of a block read back; reads beyond the block give zeros.
double MbfAt(std::string_view block, std::size_t offset);
std::uint8_t U8At(std::string_view block, std::size_t offset);
std::int16_t I16At(std::string_view block, std::size_t offset);
std::uint16_t U16At(std::string_view block, std::size_t offset);
std::int32_t I32At(std::string_view block, std::size_t offset);

}  // namespace korv::nestfile
