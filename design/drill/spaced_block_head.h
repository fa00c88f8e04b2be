// The head of a block as the spaced word-address drilling dialects (Anilam,
// Geka, NUM) write it: the block number N twice (the second for blocks that
// repeat a number), G, and X and Y with two decimals, each word followed by
// a space.
#pragma once

#include "design/drill/number_format_field.h"

namespace korv {

// The indexes of those words among a driver's fields.
namespace spaced_head {
inline constexpr int kBlockNumber = 0;
inline constexpr int kSecondBlockNumber = 1;
inline constexpr int kG = 7;
inline constexpr int kX = 9;
inline constexpr int kY = 10;
}  // namespace spaced_head

inline void ConfigureSpacedBlockHead(NumberFormatField (&fields)[kFieldCount]) {
  using namespace spaced_head;
  constexpr FieldFormat kNumber{.order = 1, .letter = "N", .sign = kSignNone, .suffix = " "};
  fields[kBlockNumber].Configure(kNumber);
  fields[kSecondBlockNumber].Configure(kNumber);
  fields[kG].Configure({.order = 2, .letter = "G", .sign = kSignNone, .suffix = " ", .listingColumn = 6});
  fields[kX].Configure(
      {.order = 3, .letter = "X", .sign = kSignMinusOnly, .decimals = 2, .suffix = " ", .listingColumn = 11});
  fields[kY].Configure(
      {.order = 4, .letter = "Y", .sign = kSignMinusOnly, .decimals = 2, .suffix = " ", .listingColumn = 19});
}

}  // namespace korv
