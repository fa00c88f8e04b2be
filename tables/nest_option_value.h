#pragma once
// The one reading of a stored nesting option. The system manager shows what
// the nesting program acts on only when both turn a stored text into a
// value the same way, so both call this, never a number reader of their own.
#include <string_view>

#include "tables/nest_option_keys.h"

namespace korv::tables {

// The value of `stored`, the text under the row's key (the row's default
// text when the key is missing; "Key=" stores an empty text), by the row's
// type: a switch gives 1 (on) or 0 (off), a number its value.
//
// The number a text starts with is read as the C runtime reads a decimal in
// the C locale: white space, a sign, digits with a point and a fraction, an
// exponent ("1E+07", which the system manager writes for a very large or a
// very small thickness); reading stops at the first character that cannot
// go on ("12mm" is 12). A text that does not start with one ("abc", "",
// the C runtime's "0x10", "inf" and "nan", which neither family writes)
// reads as 0.
double ReadNestOption(const NestOptionKey& row, std::string_view stored);

// What a missing key reads as. The fields that hold the options start from
// it, so a new option's default is written once, in its row.
inline double NestOptionDefault(const NestOptionKey& row) { return ReadNestOption(row, row.defaultValue); }

}  // namespace korv::tables
