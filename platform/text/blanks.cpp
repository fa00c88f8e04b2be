#include "platform/text/blanks.h"

#include <algorithm>

namespace korv {

std::string_view TrimLeadingBlanks(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  return first == std::string_view::npos ? text.substr(text.size()) : text.substr(first);
}

std::string_view TrimTrailingBlanks(std::string_view text, std::string_view blanks) {
  const std::size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
  return TrimLeadingBlanks(TrimTrailingBlanks(text, blanks), blanks);
}

void RemoveBlanks(std::string& line) { line.erase(std::remove(line.begin(), line.end(), ' '), line.end()); }

}  // namespace korv
