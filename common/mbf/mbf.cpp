/*
 * Rewrites reals between IEEE and Microsoft Binary Format by moving the sign, exponent and
 * mantissa fields. Each conversion loads the whole value into an integer, rearranges the fields
 * and stores once, which is what lets the array functions pass one address as source and
 * destination. A return without a store leaves that value as it was, and the array loops carry on
 * with the next.
 */
#include "common/mbf/mbf.h"

#include <cstdint>
#include <cstring>

namespace korv {
namespace {

// Values are little-endian in memory and in files; assemble them byte by
// byte so the code does not depend on the host's byte order.
uint32_t Load32(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void Store32(void* p, uint32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::memcpy(p, b, sizeof b);
}

uint64_t Load64(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return uint64_t(Load32(b)) | uint64_t(Load32(b + 4)) << 32;
}

void Store64(void* p, uint64_t v) {
  auto* b = static_cast<unsigned char*>(p);
  Store32(b, static_cast<uint32_t>(v));
  Store32(b + 4, static_cast<uint32_t>(v >> 32));
}

constexpr uint32_t kMantissa23 = 0x007FFFFFu;
constexpr uint64_t kMantissa52 = 0x000FFFFFFFFFFFFFull;
constexpr uint64_t kMantissa55 = 0x007FFFFFFFFFFFFFull;

}  // namespace

void IeeeToMbfSingle(const void* source, void* destination) {
  const uint32_t v = Load32(source);
  const uint32_t exponent = (v >> 23) & 0xFFu;
  if (exponent == 0) {  // zero and denormals
    Store32(destination, 0);
    return;
  }
  if (exponent >= 254) return;  // too large for MBF, infinity, NaN
  const uint32_t sign = v >> 31;
  // MBF keeps the exponent in the top byte and the sign below it, at bit 23. 1.0 is 0x3F800000
  // with exponent 127, which becomes 129 and gives 0x81000000.
  Store32(destination, (v & kMantissa23) | sign << 23 | (exponent + 2) << 24);
}

void MbfToIeeeSingle(const void* source, void* destination) {
  const uint32_t v = Load32(source);
  const uint32_t exponent = v >> 24;
  // An exponent byte of 0 means zero whatever the other bits hold, so sign and mantissa are
  // dropped.
  if (exponent == 0) {
    Store32(destination, 0);
    return;
  }
  // Exponents 1 and 2 would become -1 and 0, which no normal IEEE single has.
  if (exponent <= 2) return;  // below the IEEE normal range
  const uint32_t sign = (v >> 23) & 1u;
  Store32(destination, (v & kMantissa23) | (exponent - 2) << 23 | sign << 31);
}

void IeeeToMbfDouble(const void* source, void* destination) {
  const uint64_t v = Load64(source);
  const uint64_t exponent = (v >> 52) & 0x7FFu;
  if (exponent <= 894) {  // too small for MBF, zero included
    Store64(destination, 0);
    return;
  }
  // 1149 - 894 is 255, the largest exponent that fits the one byte.
  if (exponent > 1149) return;
  const uint64_t sign = v >> 63;
  // The mantissa widens from 52 to 55 bits, so it moves up by 3 with zeros below. 1.0 has exponent
  // 1023, stored as 129.
  Store64(destination, (v & kMantissa52) << 3 | sign << 55 | (exponent - 894) << 56);
}

void MbfToIeeeDouble(const void* source, void* destination) {
  const uint64_t v = Load64(source);
  const uint64_t exponent = v >> 56;
  if (exponent == 0) {
    Store64(destination, 0);
    return;
  }
  const uint64_t sign = (v >> 55) & 1u;
  // No range check is needed: exponents 1 to 255 become 895 to 1149, all normal IEEE doubles.
  Store64(destination, (v & kMantissa55) >> 3 | (exponent + 894) << 52 | sign << 63);
}

void ConvertArrayToMbf(void* array, char type, size_t count) {
  auto* p = static_cast<unsigned char*>(array);
  if (type == 'f') {
    for (size_t i = 0; i < count; ++i) IeeeToMbfSingle(p + 4 * i, p + 4 * i);
  } else if (type == 'd') {
    for (size_t i = 0; i < count; ++i) IeeeToMbfDouble(p + 8 * i, p + 8 * i);
  }
}

void ConvertArrayFromMbf(void* array, char type, size_t count) {
  auto* p = static_cast<unsigned char*>(array);
  if (type == 'f') {
    for (size_t i = 0; i < count; ++i) MbfToIeeeSingle(p + 4 * i, p + 4 * i);
  } else if (type == 'd') {
    for (size_t i = 0; i < count; ++i) MbfToIeeeDouble(p + 8 * i, p + 8 * i);
  }
}

}  // namespace korv
