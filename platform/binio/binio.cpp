#include "platform/binio/binio.h"

#include <bit>
#include <cstring>

namespace korv {

void BinaryWriter::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v));
  U8(static_cast<uint8_t>(v >> 8));
}

void BinaryWriter::U32(uint32_t v) {
  U16(static_cast<uint16_t>(v));
  U16(static_cast<uint16_t>(v >> 16));
}

void BinaryWriter::U64(uint64_t v) {
  U32(static_cast<uint32_t>(v));
  U32(static_cast<uint32_t>(v >> 32));
}

void BinaryWriter::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
void BinaryWriter::F64(double v) { U64(std::bit_cast<uint64_t>(v)); }

void BinaryWriter::FixedText(std::string_view text, size_t fieldSize) {
  size_t n = text.size() < fieldSize ? text.size() : fieldSize;
  bytes_.append(text.substr(0, n));
  Zeros(fieldSize - n);
}

bool BinaryReader::Take(size_t count) {
  if (!ok_ || count > bytes_.size() - pos_) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t BinaryReader::U8() {
  if (!Take(1)) return 0;
  return static_cast<uint8_t>(bytes_[pos_++]);
}

uint16_t BinaryReader::U16() {
  if (!Take(2)) return 0;
  uint16_t lo = U8();
  uint16_t hi = U8();
  return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t BinaryReader::U32() {
  if (!Take(4)) return 0;
  uint32_t lo = U16();
  uint32_t hi = U16();
  return lo | (hi << 16);
}

uint64_t BinaryReader::U64() {
  if (!Take(8)) return 0;
  uint64_t lo = U32();
  uint64_t hi = U32();
  return lo | (hi << 32);
}

float BinaryReader::F32() { return std::bit_cast<float>(U32()); }
double BinaryReader::F64() { return std::bit_cast<double>(U64()); }

std::string_view BinaryReader::Bytes(size_t count) {
  if (!Take(count)) return {};
  std::string_view out = bytes_.substr(pos_, count);
  pos_ += count;
  return out;
}

std::string BinaryReader::FixedText(size_t fieldSize) {
  std::string_view raw = Bytes(fieldSize);
  size_t nul = raw.find('\0');
  return std::string(nul == std::string_view::npos ? raw : raw.substr(0, nul));
}

}  // namespace korv
