/*
 * Checks the byte layout that BinaryWriter produces and that BinaryReader takes the fields back in
 * the same order. Short input must leave the reader failed.
 */
#include "platform/binio/binio.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(BinaryWriter, WritesLittleEndianFieldByField) {
  BinaryWriter w;
  w.U8(0x01);
  w.I16(-2);
  w.U32(0x04030201u);
  w.F32(1.0f);
  w.FixedText("AB", 4);
  // -2 becomes FE FF and 1.0f is 0x3F800000, low byte first. The length 15 is given because the
  // text contains zero bytes.
  EXPECT_EQ(w.bytes(), std::string("\x01\xFE\xFF\x01\x02\x03\x04\x00\x00\x80\x3F"
                                   "AB\0\0", 15));
}

TEST(BinaryReader, ReadsBackWhatWasWritten) {
  BinaryWriter w;
  w.I32(-123456);
  w.U64(0x1122334455667788ull);
  w.F64(-2.5);
  w.FixedText("CUTTER", 8);
  BinaryReader r(w.bytes());
  EXPECT_EQ(r.I32(), -123456);
  EXPECT_EQ(r.U64(), 0x1122334455667788ull);
  EXPECT_EQ(r.F64(), -2.5);
  EXPECT_EQ(r.FixedText(8), "CUTTER");
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.AtEnd());
}

TEST(BinaryReader, ShortInputFailsWithoutReadingPastTheEnd) {
  std::string three("\x01\x02\x03", 3);
  BinaryReader r(three);
  EXPECT_EQ(r.U16(), 0x0201);
  EXPECT_EQ(r.U32(), 0u);  // only one byte left
  // U32 needs four bytes, so the position stays at 2 and even the remaining byte is refused to U8.
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.U8(), 0);  // stays failed
  EXPECT_EQ(r.position(), 2u);
}

TEST(BinaryWriter, FixedTextIsCutToItsField) {
  BinaryWriter w;
  w.FixedText("ABCDEFGH", 3);
  EXPECT_EQ(w.bytes(), "ABC");
}

}  // namespace
}  // namespace korv
