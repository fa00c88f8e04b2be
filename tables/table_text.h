#pragma once
// Texts and numbers as the material, material-type and process tables hold
// them. The system manager writes these files and the CAD programs read
// them, so both sides share one set of rules.
#include <string>
#include <string_view>

namespace korv::tables {

// The decimal number at the start of a text (leading blanks skipped; an
// optional sign, digits, an optional point and fraction); 0 when there is
// none. "10mm" gives 10.
double LeadingNumber(std::string_view text);

// Trims blanks, then cuts before the first character whose code is not 32
// to 126 or 160 to 255.
std::string CleanInputText(std::string_view text);

// A number text whose value lies strictly between 0 and 1 gets "0" in front;
// a negative value becomes "0"; any other text is returned unchanged.
std::string AddLeadingZero(std::string_view numberText);

// At most seven significant digits, no trailing zeros, no digit before the
// point when the value lies strictly between -1 and 1 (0.5 gives ".5"), the
// exponent form for very large or very small values.
std::string ShortDecimal(double value);
// The same with one blank in front of a value that is not negative.
std::string ShortDecimalRaw(double value);

// A text cut to `width` characters or padded with blanks to it.
std::string FixedWidth(std::string_view text, size_t width);

// True when a process or material name reads back as it is once written: it
// holds no control character (writing cleans a name up to the first one) and
// no "]" (it would end the name's section header).
bool IsStorableName(std::string_view name);

}  // namespace korv::tables
