#pragma once
// The access key of a caption: the character after its '&' ("&Edit..." is
// reached with Alt+E); "&&" shows a literal '&' and marks nothing.
#include <string_view>

namespace korv {

// The marked character, or '\0' when the caption marks none.
char MnemonicOf(std::string_view caption);
// Whether the caption marks `ch`, without regard to case.
bool MarksMnemonic(std::string_view caption, unsigned ch);

}  // namespace korv
