#pragma once
// What the sweeps of absurd numbers through the programs look for: the
// texts a number leaves when it was converted to an integer that could not
// hold it (wrapped to the low end of 32 or 64 bits) or clipped to the top.
// The sweeps themselves run in the test build, which stops at the
// conversion itself; these catch what the C library converts without a
// word (std::lround of 1.7e38) and what a cast of a long to an int wraps.
#include <string_view>

namespace korv::testing {

inline bool ShowsWrappedNumber(std::string_view text) {
  for (std::string_view wrapped : {"-2147483648", "2147483647", "-9223372036854775808", "9223372036854775807"}) {
    if (text.find(wrapped) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace korv::testing
