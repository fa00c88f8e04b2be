#pragma once
// Parity made by the program: a serial device that should check parity is
// opened with one more data bit and no parity, and every byte carries its
// parity bit in bit 7 as a data bit. The punch image always uses even
// parity.
#include <string>

namespace korv {

enum TapeParityMode : int { kTapeParityNone = 0, kTapeParityOdd = 1, kTapeParityEven = 2 };

// The character with the parity bit of `mode` in bit 7: odd parity sets it
// when the eight bits hold an even number of ones, even parity when they
// hold an odd number. A set bit 7 is never cleared; mode 0 changes nothing.
unsigned char ApplyParity(unsigned char character, int mode);
// ApplyParity on every character of the text.
void ApplyParityToText(std::string& text, int mode);

}  // namespace korv
