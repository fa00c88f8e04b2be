#pragma once
// Helpers of the word-address to ESSI converter that are worth reaching on
// their own (ConvertWordAddressToEssi is in filter_job.h).
#include <string>
#include <string_view>

#include "tapetools/tape/text_lines.h"
#include "tapetools/tape/word_scanner.h"

namespace korv {

// One ESSI coordinate: the value in whole tenths of a millimetre with its
// sign, "+" for zero and above (12.34 gives +123, -5.06 gives -51). A value
// that rounds to zero is "+0", so it never runs into the number before it.
std::string FormatEssiValue(double millimetres);

// The program number of a P word under the -P option: at least n digits,
// zero-padded, n being the number the option begins with; plain decimal form
// when n is 0; rounded to a whole number when the option is empty.
std::string FormatProgramNumber(double p, const std::string& digitsOption);

// The converter's word scanner is the viewer's; letters are compared in upper case.
inline bool GetNextFilterWord(std::string_view& line, char& letter, double& value) {
  return GetNextAddressWord(line, letter, value);
}
inline void RemoveFilterBlanks(std::string& line) { RemoveBlanks(line); }

// The next line that does not begin with "*"; false at the end of the input.
bool ReadFilterLine(TextLineReader& input, std::string& line);

}  // namespace korv
