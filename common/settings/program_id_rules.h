#pragma once
// What the options dialogs of the cutting and the drilling post-processors
// say of a program ID the chosen machine does not take. The refusal names
// the machine's rule (how many characters, digits only or not), so a nest
// or a tape whose ID was made for another machine can be given one that
// fits without guessing.
#include <string>
#include <string_view>

namespace korv {

inline constexpr const char kInvalidProgIdText[] = "Invalid Program ID";

// "Invalid Program ID", then the machine's rule on a line of its own:
// "NUM1060 takes a program ID of 1 to 4 digits." `machine` is the name the
// configuration gives the machine; an empty one reads "This machine".
std::string InvalidProgIdMessage(std::string_view machine, int maxLength, bool digitsOnly);

}  // namespace korv
