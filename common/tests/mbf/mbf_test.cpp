#include "common/mbf/mbf.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace korv {
namespace {

using Bytes4 = std::array<unsigned char, 4>;
using Bytes8 = std::array<unsigned char, 8>;

Bytes4 SingleBytes(float value) {
  Bytes4 out;
  std::memcpy(out.data(), &value, 4);
  return out;
}

// The value an MBF single stands for, computed from its fields by arithmetic
// rather than by moving bits, so the conversions are checked against the
// format's meaning.
double MbfSingleValue(const Bytes4& b) {
  int exponent = b[3];
  if (exponent == 0) return 0.0;
  uint32_t mantissa = b[0] | b[1] << 8 | (b[2] & 0x7F) << 16;
  double value = std::ldexp(1.0 + mantissa / 8388608.0, exponent - 129);
  return (b[2] & 0x80) ? -value : value;
}

TEST(MbfSingle, KnownVectors) {
  struct Case {
    float ieee;
    Bytes4 mbf;
  };
  const Case cases[] = {
      {1.0f, {0x00, 0x00, 0x00, 0x81}},
      {-1.0f, {0x00, 0x00, 0x80, 0x81}},
      {0.5f, {0x00, 0x00, 0x00, 0x80}},
      {10.0f, {0x00, 0x00, 0x20, 0x84}},
      {-0.0f, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ieee);
    Bytes4 src = SingleBytes(c.ieee);
    Bytes4 dst{};
    IeeeToMbfSingle(src.data(), dst.data());
    EXPECT_EQ(dst, c.mbf);
    EXPECT_EQ(MbfSingleValue(dst), double(c.ieee));
  }
  Bytes4 mbfOne{0x00, 0x00, 0x00, 0x81};
  float back = 0;
  MbfToIeeeSingle(mbfOne.data(), &back);
  EXPECT_EQ(back, 1.0f);
}

TEST(MbfSingle, ValuesOutsideTheTargetRangeLeaveTheDestination) {
  const Bytes4 sentinel{0x11, 0x22, 0x33, 0x44};
  const float unconvertible[] = {3.0e38f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
  for (float f : unconvertible) {
    SCOPED_TRACE(f);
    Bytes4 dst = sentinel;
    IeeeToMbfSingle(&f, dst.data());
    EXPECT_EQ(dst, sentinel);
  }
  // Denormals are below MBF's range and become zero.
  float denormal = std::numeric_limits<float>::denorm_min();
  Bytes4 dst = sentinel;
  IeeeToMbfSingle(&denormal, dst.data());
  EXPECT_EQ(dst, (Bytes4{0, 0, 0, 0}));

  // MBF exponents 1 and 2 are below IEEE's normal range; exponent 0 is zero
  // whatever the other bytes hold.
  for (unsigned char exponent : {1, 2}) {
    Bytes4 mbf{0x12, 0x34, 0x56, exponent};
    Bytes4 out = sentinel;
    MbfToIeeeSingle(mbf.data(), out.data());
    EXPECT_EQ(out, sentinel);
  }
  Bytes4 mbfZero{0xFF, 0xFF, 0xFF, 0x00};
  float zero = 123.0f;
  MbfToIeeeSingle(mbfZero.data(), &zero);
  EXPECT_EQ(std::bit_cast<uint32_t>(zero), 0u);
}

TEST(MbfSingle, EverySampledFiniteSingleRoundTrips) {
  // Every bit pattern with exponent 1..253 is a finite single MBF can hold.
  // Walk them with an odd stride so all mantissa bits and both signs are
  // exercised, plus every pattern near 1.0.
  auto check = [](uint32_t bits) {
    float f = std::bit_cast<float>(bits);
    Bytes4 mbf{};
    IeeeToMbfSingle(&f, mbf.data());
    ASSERT_EQ(MbfSingleValue(mbf), double(f)) << std::hex << bits;
    float back = 0;
    MbfToIeeeSingle(mbf.data(), &back);
    ASSERT_EQ(std::bit_cast<uint32_t>(back), bits) << std::hex << bits;
  };
  for (uint32_t sign : {0u, 0x80000000u}) {
    for (uint64_t bits = 0x00800000u; bits < 0x7F000000u; bits += 4099) check(sign | uint32_t(bits));
    for (uint32_t bits = 0x3F7F0000u; bits < 0x3F810000u; ++bits) check(sign | bits);
  }
}

TEST(MbfDouble, KnownVectors) {
  Bytes8 dst{};
  double one = 1.0;
  IeeeToMbfDouble(&one, dst.data());
  EXPECT_EQ(dst, (Bytes8{0, 0, 0, 0, 0, 0, 0, 0x81}));
  double minusHalf = -0.5;
  IeeeToMbfDouble(&minusHalf, dst.data());
  EXPECT_EQ(dst, (Bytes8{0, 0, 0, 0, 0, 0, 0x80, 0x80}));

  double big = 999999.0;
  Bytes8 mbf{};
  IeeeToMbfDouble(&big, mbf.data());
  double back = 0;
  MbfToIeeeDouble(mbf.data(), &back);
  EXPECT_EQ(back, 999999.0);

  const Bytes8 sentinel{1, 2, 3, 4, 5, 6, 7, 8};
  double tiny = 1e-300;
  dst = sentinel;
  IeeeToMbfDouble(&tiny, dst.data());
  EXPECT_EQ(dst, (Bytes8{}));
  double huge = 1e300;
  dst = sentinel;
  IeeeToMbfDouble(&huge, dst.data());
  EXPECT_EQ(dst, sentinel);

  // The three lowest MBF mantissa bits have no room in IEEE form.
  Bytes8 low{0x07, 0, 0, 0, 0, 0, 0, 0x81};
  MbfToIeeeDouble(low.data(), &back);
  EXPECT_EQ(back, 1.0);
  // Exponent 0 is zero whatever the other bytes hold.
  Bytes8 zeroExp{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  back = 5.0;
  MbfToIeeeDouble(zeroExp.data(), &back);
  EXPECT_EQ(std::bit_cast<uint64_t>(back), 0u);
}

TEST(MbfDouble, RandomDoublesWithinRangeRoundTrip) {
  std::mt19937_64 random(20261212);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    uint64_t exponent = 895 + random() % (1149 - 895 + 1);
    bits = (bits & ~(uint64_t(0x7FF) << 52)) | exponent << 52;
    double d = std::bit_cast<double>(bits);
    Bytes8 mbf{};
    IeeeToMbfDouble(&d, mbf.data());
    ASSERT_EQ(mbf[7], exponent - 894);
    double back = 0;
    MbfToIeeeDouble(mbf.data(), &back);
    ASSERT_EQ(std::bit_cast<uint64_t>(back), bits) << std::hex << bits;
  }
  // In place: source and destination the same address.
  double v = -1234.5678;
  IeeeToMbfDouble(&v, &v);
  MbfToIeeeDouble(&v, &v);
  EXPECT_EQ(v, -1234.5678);
}

TEST(MbfArrays, ConvertInPlaceSkippingUnconvertibleValues) {
  float singles[4] = {1.0f, std::numeric_limits<float>::infinity(), -2.5f, 0.0f};
  const uint32_t infBits = std::bit_cast<uint32_t>(singles[1]);
  ConvertArrayToMbf(singles, 'f', 4);
  EXPECT_EQ(SingleBytes(singles[0]), (Bytes4{0, 0, 0, 0x81}));
  EXPECT_EQ(std::bit_cast<uint32_t>(singles[1]), infBits);
  ConvertArrayFromMbf(singles, 'f', 4);
  EXPECT_EQ(singles[0], 1.0f);
  EXPECT_EQ(singles[2], -2.5f);
  EXPECT_EQ(singles[3], 0.0f);

  double doubles[3] = {1.0, 1e300, -0.125};
  ConvertArrayToMbf(doubles, 'd', 3);
  EXPECT_EQ(doubles[1], 1e300);
  ConvertArrayFromMbf(doubles, 'd', 3);
  EXPECT_EQ(doubles[0], 1.0);
  EXPECT_EQ(doubles[2], -0.125);

  // Unknown letters and a zero count touch nothing.
  double untouched[1] = {1.0};
  ConvertArrayToMbf(untouched, 'x', 1);
  ConvertArrayToMbf(untouched, 'd', 0);
  EXPECT_EQ(untouched[0], 1.0);
}

}  // namespace
}  // namespace korv
