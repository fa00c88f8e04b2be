/*
 * Pins the byte layout of packed lead-in and lead-out records, which are 67 and 74 bytes long. The
 * layout tests give the fields distinct values, compare the bytes at fixed offsets, then unpack
 * and pack again. Comparing the repacked bytes covers the fields that are not checked one by one.
 */
#include "common/component/lead_records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korv {
namespace {

// Builds the eight bytes with the lowest first by shifting, so the expected text is the same
// whatever the byte order of the machine running the test.
std::string DoubleBytes(double v) {
  std::string s(8, '\0');
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return s;
}

TEST(LeadRecordsTest, LeadInLayout) {
  LeadInRecord in{};
  in.entry = {1.0, 2.0};
  in.pierce = {-3.5, 4.25};
  in.arcCentre = {0.0, 100.0};
  in.type = 0x0100 | 124;
  in.length = 10.0;
  in.angle = 0.5;
  in.side = -1;
  std::string bytes = PackLeadIn(in);
  // Three points take 48 bytes, the type 2, length and angle 16 and the side 1, which makes 67
  // without padding. The type 0x017c is stored low byte first, as 7c 01.
  ASSERT_EQ(bytes.size(), 67u);
  struct Field {
    std::size_t offset;
    std::string expected;
  };
  const Field fields[] = {
      {0, DoubleBytes(1.0)},     {8, DoubleBytes(2.0)},   {16, DoubleBytes(-3.5)},
      {24, DoubleBytes(4.25)},   {32, DoubleBytes(0.0)},  {40, DoubleBytes(100.0)},
      {48, std::string("\x7c\x01", 2)},                   {50, DoubleBytes(10.0)},
      {58, DoubleBytes(0.5)},    {66, std::string("\xff", 1)},
  };
  for (const Field& f : fields) EXPECT_EQ(bytes.substr(f.offset, f.expected.size()), f.expected) << f.offset;
  LeadInRecord back{};
  ASSERT_TRUE(UnpackLeadIn(bytes, back));
  EXPECT_EQ(PackLeadIn(back), bytes);
  // The side takes a single byte, ff for -1, and must be read back as signed; otherwise it would
  // return as 255.
  EXPECT_EQ(back.side, -1);
  EXPECT_EQ(back.type, 0x017c);
}

TEST(LeadRecordsTest, LeadOutLayout) {
  LeadOutRecord out{};
  out.end = {7.0, 8.0};
  out.arcCentre = {9.0, 10.0};
  out.type = 133;
  out.extension = 1;
  out.length = 5.0;
  out.angle = 0.25;
  out.exit = {11.0, 12.0};
  out.overrun = -2.0;
  std::string bytes = PackLeadOut(out);
  ASSERT_EQ(bytes.size(), 74u);
  struct Field {
    std::size_t offset;
    std::string expected;
  };
  // 133 is 0x85, and the extension's 1 follows it at offset 33. The doubles after that start at
  // 34, so they are not aligned.
  const Field fields[] = {
      {0, DoubleBytes(7.0)},  {8, DoubleBytes(8.0)},   {16, DoubleBytes(9.0)}, {24, DoubleBytes(10.0)},
      {32, std::string("\x85\x01", 2)},               {34, DoubleBytes(5.0)}, {42, DoubleBytes(0.25)},
      {50, DoubleBytes(11.0)}, {58, DoubleBytes(12.0)}, {66, DoubleBytes(-2.0)},
  };
  for (const Field& f : fields) EXPECT_EQ(bytes.substr(f.offset, f.expected.size()), f.expected) << f.offset;
  LeadOutRecord back{};
  ASSERT_TRUE(UnpackLeadOut(bytes, back));
  EXPECT_EQ(PackLeadOut(back), bytes);
}

TEST(LeadRecordsTest, WrongSizesAreRefused) {
  LeadInRecord in{};
  in.side = 7;
  LeadOutRecord out{};
  out.type = 9;
  // Sizes one short and one too long are tried besides the empty text. The filler bytes of 1
  // differ from the preset 7 and 9, so a partial write into the records would show.
  for (std::size_t size : {0u, 66u, 68u}) EXPECT_FALSE(UnpackLeadIn(std::string(size, '\1'), in)) << size;
  for (std::size_t size : {0u, 73u, 75u}) EXPECT_FALSE(UnpackLeadOut(std::string(size, '\1'), out)) << size;
  EXPECT_EQ(in.side, 7);
  EXPECT_EQ(out.type, 9);
}

}  // namespace
}  // namespace korv
