/*
 * Checks how text becomes punched frames: the glyph table gives five columns for a character,
 * OutputTapeString sends them with a blank through a TapeFrameWriter, and WriteBlankFrames sends
 * empty tape. A recording writer stands in for the device, so both the bytes and their grouping
 * into writes can be compared. Software parity is tested by itself, on single bytes and on whole
 * text.
 */
#include "common/device/tape_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/device/software_parity.h"
#include "common/device/tape_glyphs.h"

namespace korv {
namespace {

// Keeps every write, so a test sees how the frames were grouped too.
class RecordingWriter : public TapeFrameWriter {
 public:
  // The count sets the length of the copy, because blank frames are zero bytes. Returning 1 lets
  // the sender go on.
  int WriteTapeBytes(const char* bytes, int count) override {
    writes.emplace_back(bytes, static_cast<std::size_t>(count));
    return 1;
  }
  std::string Frames() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }
  std::vector<std::string> writes;
};

// Takes ints so that values above 0x7F can be listed without a narrowing error where char is
// signed.
std::string Frames(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

TEST(TapeGlyphTest, TellingGlyphsHaveTheirColumns) {
  struct Case {
    unsigned char character;
    // Each byte is one column with bit 0 at the top: the stem of 'P' is 0x7F, seven holes. The
    // comma is the full stop with bit 7 added in its third column, 0x60 to 0xE0.
    TapeGlyph columns;
  } cases[] = {
      {'0', {0x3E, 0x51, 0x49, 0x45, 0x3E}}, {'1', {0x44, 0x42, 0x7F, 0x40, 0x40}},
      {'A', {0x7E, 0x09, 0x09, 0x09, 0x7E}}, {'P', {0x7F, 0x09, 0x09, 0x09, 0x06}},
      {'-', {0x10, 0x10, 0x10, 0x10, 0x10}}, {'.', {0x00, 0x60, 0x60, 0x00, 0x00}},
      {',', {0x00, 0x60, 0xE0, 0x00, 0x00}}, {0x9C, {0x00, 0x48, 0x7E, 0x49, 0x42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.character));
    const TapeGlyph* glyph = FindTapeGlyph(c.character);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(*glyph, c.columns);
  }
}

TEST(TapeGlyphTest, EveryPrintableFromDollarToZHasADistinctGlyphAndNothingElseDoes) {
  std::vector<TapeGlyph> seen;
  // The counter is an int because an unsigned char would never reach 256 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) {
    const bool expected = c == '!' || c == '"' || (c >= '$' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x9C;
    const TapeGlyph* glyph = FindTapeGlyph(static_cast<unsigned char>(c));
    EXPECT_EQ(glyph != nullptr, expected) << c;
    // Small letters must have a glyph but are left out of the comparison, since they are punched
    // as capitals and would count as duplicates.
    if (glyph == nullptr || (c >= 'a' && c <= 'z')) continue;
    EXPECT_NE(*glyph, TapeGlyph{}) << c;
    for (const TapeGlyph& other : seen) EXPECT_NE(*glyph, other) << c;
    seen.push_back(*glyph);
  }
}

TEST(OutputTapeStringTest, EachCharacterIsFiveColumnsAndABlankInOneWrite) {
  RecordingWriter writer;
  OutputTapeString(writer, "-P12");
  ASSERT_EQ(writer.writes.size(), 4u);
  EXPECT_EQ(writer.Frames(), Frames({0x10, 0x10, 0x10, 0x10, 0x10, 0,  //
                                     0x7F, 0x09, 0x09, 0x09, 0x06, 0,  //
                                     0x44, 0x42, 0x7F, 0x40, 0x40, 0,  //
                                     0x42, 0x61, 0x51, 0x49, 0x46, 0}));
}

TEST(OutputTapeStringTest, LowerCaseIsPunchedAsCapitalsAndUnknownCharactersAsBlankTape) {
  RecordingWriter lower, upper;
  OutputTapeString(lower, "plate.tap");
  OutputTapeString(upper, "PLATE.TAP");
  EXPECT_EQ(lower.Frames(), upper.Frames());

  RecordingWriter blanks;
  // None of these four has a glyph; '#' lies just below '$', where the range begins. Each still
  // takes six blank frames, 24 in all.
  OutputTapeString(blanks, std::string("# \x01\x7F", 4));
  EXPECT_EQ(blanks.Frames(), std::string(24, '\0'));
}

TEST(OutputTapeStringTest, TheTextEndsAtItsTerminator) {
  RecordingWriter writer;
  // The explicit length keeps the zero byte and the second 'P' in the string; one write shows that
  // output stopped before them.
  OutputTapeString(writer, std::string("P\0P", 3));
  EXPECT_EQ(writer.writes.size(), 1u);
}

TEST(WriteBlankFramesTest, OneWriteAFrameAndNothingBelowOne) {
  // A count below one must write nothing, so a negative length must not turn into a huge unsigned
  // one.
  for (int count : {-3, 0, 1, 20}) {
    RecordingWriter writer;
    WriteBlankFrames(writer, count);
    const std::size_t expected = count > 0 ? static_cast<std::size_t>(count) : 0;
    EXPECT_EQ(writer.writes.size(), expected) << count;
    EXPECT_EQ(writer.Frames(), std::string(expected, '\0')) << count;
  }
}

// Bit 7 is set when the count of ones needs it and is never cleared: 0x81 has two ones, yet stays
// 0x81 in odd mode.
TEST(SoftwareParityTest, Bit7CarriesTheParityOfTheMode) {
  struct Case {
    unsigned char in;
    int mode;
    unsigned char out;
  } cases[] = {
      {0x41, kTapeParityEven, 0x41}, {0x41, kTapeParityOdd, 0xC1},  // two ones
      {0x43, kTapeParityEven, 0xC3}, {0x43, kTapeParityOdd, 0x43},  // three ones
      {0x0D, kTapeParityEven, 0x8D}, {0x0A, kTapeParityEven, 0x0A},
      {0x00, kTapeParityOdd, 0x80},  {0x00, kTapeParityEven, 0x00},
      {0xC1, kTapeParityOdd, 0xC1},  {0x81, kTapeParityOdd, 0x81},  // a set bit 7 stays
      {0x43, kTapeParityNone, 0x43}, {0xFF, kTapeParityNone, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyParity(c.in, c.mode), c.out) << std::hex << int(c.in) << " mode " << c.mode;
  }
  std::string text = "AC\r\n";
  // The text is changed in place, line ending included: 'C' and CR have three ones and gain bit 7,
  // while 'A' and LF have two and stay.
  ApplyParityToText(text, kTapeParityEven);
  EXPECT_EQ(text, Frames({0x41, 0xC3, 0x8D, 0x0A}));
  std::string unchanged = "AC\r\n";
  ApplyParityToText(unchanged, kTapeParityNone);
  EXPECT_EQ(unchanged, "AC\r\n");
}

}  // namespace
}  // namespace korv
