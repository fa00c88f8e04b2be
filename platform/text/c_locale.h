#pragma once
// Numbers in files, tapes and settings are always written and read in the C
// locale, whatever the user's locale says: a decimal comma must never reach
// a tape or change what a settings file means.
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// printf-style formatting in the C locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A number with that many decimals ("%.*f"), never a negative zero: a value
// a hair below zero that rounds to nothing shows as "0.00", not "-0.00".
std::string FormatFixedC(double value, int decimals);

// Parses the whole text (leading and trailing blanks allowed) as a number.
std::optional<double> ParseDoubleC(std::string_view text);
std::optional<long> ParseLongC(std::string_view text);

// C-library style: reads the longest number at the start of the text
// (after blanks), like strtod/atof, 0 when there is none. *consumed, when
// given, receives the number of bytes used.
double StrToDoubleC(std::string_view text, size_t* consumed = nullptr);
// The same for a NUL-terminated text, read where it lies (readers that
// parse millions of numbers copy none of them).
double StrToDoubleC(const char* text, size_t* consumed = nullptr);
long AtoiC(std::string_view text);
// AtoiC held to an int, as the C runtime's atoi with its 32-bit long gave
// it: a number beyond int's range reads as the nearest limit, never as the
// low 32 bits of a larger one (2147483648 is no -2147483648).
int AtoiIntC(std::string_view text);

}  // namespace korv
