#pragma once
// Numbers to text and back as the form programs' runtime does it: the
// number-to-text conversion with its leading blank, the short decimal form
// of single-precision values, picture formats such as "0.00" and "000",
// whole numbers that halve to even, and the number at the start of a text.
// Always the C locale: a point, never the user's decimal comma.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// The runtime's number-to-text form of a double: up to 15 significant
// digits, one blank in front of a number that is not negative, no digit
// before the point below 1 (" .5"), the exponent form beyond 15 digits
// (" 1E+20").
std::string Str(double value);
// The same without the blank (CStr).
std::string CStr(double value);
// The short decimal form of a single-precision value: at most seven
// significant digits, no trailing zeros, ".5" for one half, "-.75", the
// exponent form for very large or very small values ("1E+07", "1E-05").
std::string ShortDecimal(double value);
// ShortDecimal with the blank in front of a value that is not negative.
std::string StrSingle(double value);

// A picture format of zeros, "#" and one point: "0.00" gives exactly two
// decimals and at least one digit before the point, "000" a whole number of
// at least three digits. Rounds half away from zero on the decimal digits
// (2.675 gives "2.68"). A negative value keeps its minus sign in front.
std::string FormatNumber(double value, std::string_view picture);

// The whole number nearest to `value`, halves going to the even neighbour
// (2.5 gives 2, 3.5 gives 4, -2.5 gives -2).
double RoundHalfEven(double value);
// CInt and CLng: rounded half to even; nullopt (the runtime's overflow,
// error 6) when the result does not fit 16 or 32 bits.
std::optional<std::int16_t> CInt(double value);
std::optional<std::int32_t> CLng(double value);

// The number at the start of a text as Val reads it: blanks and tabs
// skipped, an optional sign, digits with an optional point and fraction,
// an optional exponent ("E" or "D"), or a radix prefix "&H" (hexadecimal)
// or "&O" (octal; "&" with digits alone is octal too). Reading stops at the
// first character that cannot continue the number; no number gives 0.
double Val(std::string_view text);
// The plain decimal number at the start of a text: blanks and tabs
// skipped, sign, digits, point and fraction; no exponent and no radix
// prefix ("1e5" gives 1, "&H10" gives 0).
double LeadingDecimal(std::string_view text);

}  // namespace korv
