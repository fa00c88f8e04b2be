/*
 * Makes the parity bit in software, for one character or, in place, for each character of a text.
 */
#include "common/device/software_parity.h"

#include <bit>

namespace korv {

unsigned char ApplyParity(unsigned char c, int mode) {
  const bool oddOnes = (std::popcount(static_cast<unsigned>(c)) & 1) != 0;
  // 'A' (0x41, two ones) becomes 0xC1 for odd parity and stays 0x41 for even.
  if ((mode == kTapeParityOdd && !oddOnes) || (mode == kTapeParityEven && oddOnes)) {
    return static_cast<unsigned char>(c | 0x80);
  }
  return c;
}

void ApplyParityToText(std::string& text, int mode) {
  if (mode == kTapeParityNone) return;
  for (char& c : text) c = static_cast<char>(ApplyParity(static_cast<unsigned char>(c), mode));
}

}  // namespace korv
