#include "tapetools/tape/word_scanner.h"

namespace korv {

bool IsNumericChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

bool IsNumericChar(std::string_view c) { return c.size() == 1 && IsNumericChar(c[0]); }

bool GetNextAddressWord(std::string_view& line, char& letter, double& value) {
  letter = '\0';
  value = 0;
  if (line.empty()) return false;
  std::size_t pos = 0;
  bool haveLetter = false;
  if (!IsNumericChar(line[0])) {
    letter = line[0];
    haveLetter = true;
    pos = 1;
  }
  std::size_t runStart = pos;
  while (pos < line.size() && IsNumericChar(line[pos])) ++pos;
  if (pos > runStart) value = LeadingNumber(line.substr(runStart, pos - runStart));
  line.remove_prefix(pos);
  return haveLetter;
}

}  // namespace korv
