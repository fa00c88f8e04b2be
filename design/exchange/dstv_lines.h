#pragma once
// The lines of a DSTV NC file: their classes (comment, data line, block
// line) and the split of a data line into its flagged fields.
#include <string>
#include <string_view>

namespace korv {

enum class DstvLineClass {
  Empty,    // an empty line: a data line with nothing in it
  Comment,  // "**"
  Data,     // begins with a blank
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
  std::string rest;                // the line less its first two characters
};

ClassifiedDstvLine ClassifyDstvLine(std::string_view line);

inline constexpr int kDstvFieldCount = 7;
inline constexpr std::size_t kDstvTextLength = 40;

struct DstvFields {
  char flags[kDstvFieldCount] = {' ', ' ', ' ', ' ', ' ', ' ', ' '};
  double values[kDstvFieldCount] = {};
  int count = 0;
  std::string text;  // the SI block's fifth field
};

// Splits a data line (its first two characters already dropped). With
// `textBlock` the fifth field is the rest of the line, trimmed, at most 40
// characters.
DstvFields ParseDstvFields(std::string_view line, bool textBlock);

// A number as the file writes it: digits, "." and "-"; an empty run, or
// one that does not fit a double, reads as 0.
double ReadDstvNumber(std::string_view run);

}  // namespace korv
