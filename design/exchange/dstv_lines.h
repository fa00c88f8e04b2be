#pragma once
// The lines of a DSTV NC file: their classes (comment, data line, block
// line) and the split of a data line into its flagged fields.
#include <string>
#include <string_view>

namespace korv {

enum class DstvLineClass {
  Empty,    // an empty line: a data line with nothing in it
  Comment,  // "**"
  Data,     // the fields of the current block
  Block,    // ST, EN, BO, SI, AK, IK, PU, KO or SC
  Unknown,  // any other block code
};

enum DstvBlock : int {
  kDstvNoBlock = 0,
  kDstvStart = 3,   // ST
  kDstvEnd = 4,     // EN
  kDstvHoles = 5,   // BO
  kDstvText = 6,    // SI
  kDstvOuter = 7,   // AK
  kDstvInner = 8,   // IK
  kDstvPowder = 9,  // PU
  kDstvMark = 10,   // KO
  kDstvSaw = 11,    // SC
};

struct ClassifiedDstvLine {
  DstvLineClass lineClass = DstvLineClass::Empty;
  DstvBlock block = kDstvNoBlock;  // the block a block line opens
  std::string rest;                // a data line's fields
};

// A line that starts with two blanks is a data line whose fields follow
// them, as the format lays them out. Detailing programs also write fields
// flush left or after blanks or tabs, so otherwise: a block code alone on
// its line (blanks and tabs around it do not count) opens its block, any
// other pair of capitals alone is an unknown block, and a line after a
// blank or a tab is a data line whose fields start at its first character
// that is no blank or tab. A line flush left is a data line when it starts
// like one (a small letter, a sign, a digit or a point); else it opens the
// block its first two characters name, or is an unknown block.
// `inHeader`: the header's fields are still being read, so every line but
// a block code alone is one of them, and so is a block code after two
// blanks ("  EN").
ClassifiedDstvLine ClassifyDstvLine(std::string_view line, bool inHeader = false);

inline constexpr int kDstvFieldCount = 7;
inline constexpr std::size_t kDstvTextLength = 40;

struct DstvFields {
  char flags[kDstvFieldCount] = {' ', ' ', ' ', ' ', ' ', ' ', ' '};
  double values[kDstvFieldCount] = {};
  int count = 0;
  std::string text;  // the SI block's fifth field
};

// Splits a data line (its leading blanks already dropped); tabs count as
// blanks, and a line that starts with a number has no view letter. With
// `textBlock` the fifth field is the rest of the line, trimmed, at most 40
// characters.
DstvFields ParseDstvFields(std::string_view line, bool textBlock);

// A number as the file writes it: digits, "." and "-"; an empty run, or
// one that does not fit a double, reads as 0.
double ReadDstvNumber(std::string_view run);

}  // namespace korv
