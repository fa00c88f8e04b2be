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

float BinaryReader::F32() { return std::bit_cast<float>(U32()); }
double BinaryReader::F64() { return std::bit_cast<double>(U64()); }

std::string BinaryReader::FixedText(size_t fieldSize) {
  std::string_view raw = Bytes(fieldSize);
  size_t nul = raw.find('\0');
  return std::string(nul == std::string_view::npos ? raw : raw.substr(0, nul));
}

}  // namespace korv
