#pragma once
// The dot letters a tape punch writes so that a person can read the tape's
// header on the paper: a cell 5 dots wide and 7 high, kept as five column
// bytes from left to right. Bit 0 of a column is the top row, bit 6 the
// bottom row; bit 7 is a dot below the cell (the tails of "," and ";").
#include <array>
#include <cstdint>

namespace korv {

using TapeGlyph = std::array<std::uint8_t, 5>;

// The glyph of a character, or null for one that has none (the blank, "#",
// control characters). Lower-case letters share the capitals' glyphs.
const TapeGlyph* FindTapeGlyph(unsigned char character);

}  // namespace korv
