#pragma once
// Job names that together hold every byte from 0x80 to 0xFF a job line
// takes in a name: all of them but the no-break space (0xA0), which
// brackets a name in the job queue manager's list. The bytes go in order,
// `length` to a name, the last name taking what is left; so as few names as
// that length allows carry them all.
#include <cstddef>
#include <string>
#include <vector>

namespace korv::testing {

inline std::vector<std::string> HighByteJobNames(std::size_t length) {
  std::vector<std::string> names(1);
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (b == 0xA0) continue;
    if (names.back().size() == length) names.emplace_back();
    names.back() += static_cast<char>(b);
  }
  return names;
}

}  // namespace korv::testing
